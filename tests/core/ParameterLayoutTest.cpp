#include "core/TindleSaturatorAudioProcessor.h"
#include <gtest/gtest.h>
TEST (Smoke, builds) { TindleSaturatorAudioProcessor p; EXPECT_EQ (p.getName(), "VELMOR"); }
