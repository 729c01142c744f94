// Rendered output lines up with its input, from the first sample to the last: sample n out is
// sample n in. --keep-latency gives a host's timing instead, late by the effect's own delay.

#include "RenderToolRunner.h"

#include "core/TindleSaturatorAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct Case
{
    const char* name;
    double sampleRate;
    int blockSize;
    bool keepLatency;
};

const Case cases[] = {
    { "alignedAt48k", 48000.0, 512, false },
    { "alignedInBlocksShorterThanTheDelay", 44100.0, 3, false },
    { "alignedAt96kInOddBlocks", 96000.0, 300, false },
    { "hostTimingAt48k", 48000.0, 512, true },
    { "hostTimingAt44k1InTinyBlocks", 44100.0, 3, true },
};

int delayOfTheEffect (double sampleRate, int blockSize)
{
    TindleSaturatorAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    return processor.getOutputDelaySamples();
}

TEST (RenderLatency, dryOutputIsTheInputItselfUnlessTheHostsTimingIsAsked)
{
    const auto folder = juce::File::createTempFile ("render-latency");
    ASSERT_TRUE (folder.createDirectory());

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);

        // All dry: the chain's only effect on the sound is then its delay.
        const auto input = render_tool::makeSignal (2, 5001, 17);
        const auto inFile = folder.getChildFile (juce::String (testCase.name) + ".wav");
        const auto outFile = folder.getChildFile (juce::String (testCase.name) + "-out.wav");
        render_tool::writeAudio (inFile, input, testCase.sampleRate, 32);

        juce::StringArray arguments { inFile.getFullPathName(), "-o", outFile.getFullPathName(), "--set", "mix=0",
                                      "--block-size", juce::String (testCase.blockSize) };

        if (testCase.keepLatency)
            arguments.add ("--keep-latency");

        const auto result = render_tool::run (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto effectDelay = delayOfTheEffect (testCase.sampleRate, testCase.blockSize);
        ASSERT_GT (effectDelay, 0) << "without a delay there is nothing to align";

        const auto lag = testCase.keepLatency ? effectDelay : 0;
        const auto output = render_tool::readAudio (outFile).buffer;
        ASSERT_EQ (output.getNumSamples(), input.getNumSamples());

        for (int channel = 0; channel < 2; ++channel)
        {
            int misplaced = 0, first = -1;

            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                const auto expected = i >= lag ? input.getSample (channel, i - lag) : 0.0f;

                if (std::abs (output.getSample (channel, i) - expected) > 1.0e-6f)
                {
                    first = first < 0 ? i : first;
                    ++misplaced;
                }
            }

            EXPECT_EQ (misplaced, 0) << "channel " << channel << ", first at sample " << first;
        }
    }

    folder.deleteRecursively();
}
} // namespace
