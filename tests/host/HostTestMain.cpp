#include "support/TestDisplay.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The framework's plug-in hosting runs on the message thread: this main thread.
int main (int argc, char** argv)
{
    useOnlyTheTestDisplay();
    testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
