// --delta: what the effect adds, the output less the input sample for sample, so that the
// input and the delta together are the render.

#include "RenderToolRunner.h"

#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "support/TemporaryFolderTest.h"

#include <gtest/gtest.h>

namespace
{
class RenderDeltaTest : public testing_support::TemporaryFolderTest
{
protected:
    RenderDeltaTest() : TemporaryFolderTest ("render-delta") {}
};
} // namespace

TEST_F (RenderDeltaTest, inputPlusDeltaIsTheRenderWithinFloatRounding)
{
    struct Case
    {
        const char* name;
        int channels;
        double sampleRate;
        juce::StringArray options;
        bool hostTiming = false;
    };

    const Case cases[] {
        { "stereo, driven", 2, 48000.0, { "--set", ParamIDs::saturation + "=0.8", "--set", ParamIDs::saturationMode + "=WARM" } },
        { "mono, small blocks, half wet", 1, 44100.0, { "--block-size", "37", "--set", ParamIDs::mix + "=0.5" } },
        { "host timing", 2, 48000.0, { "--keep-latency", "--set", ParamIDs::saturation + "=0.5" }, true },
        { "loudness matched", 2, 96000.0, { "--match-loudness", "--set", ParamIDs::saturationMode + "=BLOOM" } },
        { "high quality", 2, 48000.0, { "--quality", "high", "--set", ParamIDs::saturation + "=1" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto signal = render_tool::makeSignal (c.channels, 9000, 4);
        const auto input = folder.getChildFile ("in.wav");
        render_tool::writeAudio (input, signal, c.sampleRate, 32);

        const auto rendered = folder.getChildFile ("rendered.wav"), delta = folder.getChildFile ("delta.wav");
        auto arguments = juce::StringArray { input.getFullPathName(), "--force", "--quiet", "-o" };
        arguments.addArray (c.options);

        auto renderArguments = arguments, deltaArguments = arguments;
        renderArguments.insert (4, rendered.getFullPathName());
        deltaArguments.insert (4, delta.getFullPathName());
        deltaArguments.add ("--delta");
        ASSERT_EQ (render_tool::run (renderArguments).exitCode, 0);
        ASSERT_EQ (render_tool::run (deltaArguments).exitCode, 0);

        const auto expected = render_tool::readAudio (rendered).buffer;
        const auto difference = render_tool::readAudio (delta).buffer;
        ASSERT_EQ (difference.getNumSamples(), expected.getNumSamples());
        ASSERT_EQ (difference.getNumChannels(), c.channels);

        // With --keep-latency the output, and so the delta, is late by the effect's delay.
        TindleSaturatorAudioProcessor processor;
        processor.prepareToPlay (c.sampleRate, 512);
        const auto late = c.hostTiming ? processor.getOutputDelaySamples() : 0;
        float largestError = 0.0f, largestDelta = 0.0f;

        for (int channel = 0; channel < c.channels; ++channel)
            for (int i = 0; i < expected.getNumSamples(); ++i)
            {
                const auto in = i >= late && i - late < signal.getNumSamples() ? signal.getSample (channel, i - late) : 0.0f;
                largestError = std::max (largestError, std::abs (in + difference.getSample (channel, i) - expected.getSample (channel, i)));
                largestDelta = std::max (largestDelta, std::abs (difference.getSample (channel, i)));
            }

        EXPECT_LT (largestError, 1.0e-6f);
        EXPECT_GT (largestDelta, 1.0e-3f) << "the effect adds something";
    }
}
