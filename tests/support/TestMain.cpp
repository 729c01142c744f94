#include "support/TestDisplay.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    useOnlyTheTestDisplay();
    testing::InitGoogleTest (&argc, argv);

    // Parameter states, timers and components need the framework's message manager.
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
