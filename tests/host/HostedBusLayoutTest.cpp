/*
 * Checks which channel layouts the hosted plug-in accepts, and that a refused request leaves the
 * current layout in force and working. One table holds the layouts with the expected answer per
 * format, and expectedFor() picks the column for the format under test. The first test asks about
 * every row; the second pairs each accepted row with each refused one.
 */
#include "BuiltPlugin.h"

#include <gtest/gtest.h>

using namespace host_testing;

namespace
{
using Set = juce::AudioChannelSet;

struct LayoutCase
{
    const char* description;
    Set input;
    Set output;
    bool acceptedByVst3;
    // The framework's LV2 client declares fixed ports: the default stereo layout only.
    bool acceptedByLv2;
};

const LayoutCase layoutCases[] = {
    { "stereo in, stereo out", Set::stereo(), Set::stereo(), true, true },
    { "mono in, mono out", Set::mono(), Set::mono(), true, false },
    { "mono in, stereo out", Set::mono(), Set::stereo(), false, false },
    { "stereo in, mono out", Set::stereo(), Set::mono(), false, false },
    { "5.1 in, 5.1 out", Set::create5point1(), Set::create5point1(), false, false },
    { "stereo in, 5.1 out", Set::stereo(), Set::create5point1(), false, false },
};

juce::AudioProcessor::BusesLayout layoutOf (const LayoutCase& testCase)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (testCase.input);
    layout.outputBuses.add (testCase.output);
    return layout;
}

class HostedBusLayoutTest : public testing::TestWithParam<PluginFormatKind>
{
protected:
    bool expectedFor (const LayoutCase& testCase) const
    {
        return GetParam() == PluginFormatKind::vst3 ? testCase.acceptedByVst3 : testCase.acceptedByLv2;
    }

    // GoogleTest builds a new fixture for each test and sets the parameter first, so GetParam() is
    // valid in this initialiser.
    BuiltPlugin plugin { GetParam() };
};
} // namespace

TEST_P (HostedBusLayoutTest, acceptsOnlyMatchingMonoOrStereoLayouts)
{
    auto instance = plugin.create();
    ASSERT_NE (instance, nullptr);

    for (const auto& testCase : layoutCases)
        EXPECT_EQ (instance->checkBusesLayoutSupported (layoutOf (testCase)), expectedFor (testCase))
            << testCase.description;
}

TEST_P (HostedBusLayoutTest, keepsItsLayoutWhenARequestIsRefused)
{
    for (const auto& accepted : layoutCases)
    {
        if (! expectedFor (accepted))
            continue;

        // With this table VST3 runs 2 accepted times 4 refused rows, 8 pairs, and LV2 runs 1 times
        // 5.
        for (const auto& refused : layoutCases)
        {
            if (expectedFor (refused))
                continue;

            SCOPED_TRACE (juce::String (accepted.description) + " then " + refused.description);
            // A new instance per pair keeps an earlier refusal from influencing the next one.
            auto instance = plugin.create();
            ASSERT_NE (instance, nullptr);
            ASSERT_TRUE (instance->setBusesLayout (layoutOf (accepted)));

            EXPECT_FALSE (instance->setBusesLayout (layoutOf (refused)));
            EXPECT_EQ (instance->getBusesLayout(), layoutOf (accepted));

            // It still runs in the layout it kept.
            instance->prepareToPlay (48000.0, 512);
            // The accepted rows have equal input and output sets, so the output's channel count
            // fits the in-place buffer for both.
            auto buffer = makeSine (accepted.output.size(), 512, 1000.0, 48000.0, 0.5f);
            juce::MidiBuffer midi;
            instance->processBlock (buffer, midi);
            // The sine goes in with a peak of 0.5; a peak above 0.1 shows that the signal still
            // gets through, without fixing the exact gain.
            EXPECT_GT (buffer.getMagnitude (0, 512), 0.1f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (BuiltModules,
                          HostedBusLayoutTest,
                          testing::Values (PluginFormatKind::vst3, PluginFormatKind::lv2),
                          testName);
