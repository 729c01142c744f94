#include "support/TestDisplay.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    useOnlyTheTestDisplay();

#ifdef _WIN32
    // The user's preferences are out of reach already: Windows test programs run in a Wine prefix
    // of the build's own, whose application data folder is the build's.
#else
    // The user's preferences stay out of reach: a private configuration folder, or the one a
    // test hands the programs it starts.
    const auto handedDown = juce::SystemStats::getEnvironmentVariable ("VELMOR_TEST_CONFIG_HOME", {});
    const auto configHome = handedDown.isNotEmpty() ? juce::File (handedDown)
                                                    : juce::File::createTempFile ("velmor-test-config");
    setenv ("XDG_CONFIG_HOME", configHome.getFullPathName().toRawUTF8(), 1);
#endif

    testing::InitGoogleTest (&argc, argv);

    // Parameter states, timers and components need the framework's message manager.
    juce::ScopedJuceInitialiser_GUI framework;
    const auto result = RUN_ALL_TESTS();

#ifndef _WIN32
    if (handedDown.isEmpty())
        configHome.deleteRecursively();
#endif

    return result;
}
