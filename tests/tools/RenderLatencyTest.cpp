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

// Noise smoothed to below a kilohertz or so, where the dry path's filter delays by the effect's
// delay (above, its phase turns further): its correlation with the input peaks at that delay.
juce::AudioBuffer<float> makeLowNoise (int numSamples)
{
    constexpr float smoothing = 0.1f;
    juce::AudioBuffer<float> buffer (2, numSamples);
    juce::Random random (23);

    for (int channel = 0; channel < 2; ++channel)
    {
        float once = 0.0f, twice = 0.0f;

        for (int i = 0; i < numSamples; ++i)
        {
            once += smoothing * (2.0f * random.nextFloat() - 1.0f - once);
            twice += smoothing * (once - twice);
            buffer.setSample (channel, i, 4.0f * twice);
        }
    }

    return buffer;
}

// The lag, from -searchMargin to maxLag + searchMargin, at which the output best matches the input.
int bestLag (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int channel, int maxLag)
{
    constexpr int searchMargin = 8;
    auto best = 0;
    auto bestCorrelation = -1.0;

    for (int lag = -searchMargin; lag <= maxLag + searchMargin; ++lag)
    {
        auto correlation = 0.0;

        for (int i = juce::jmax (0, lag); i < juce::jmin (output.getNumSamples(), input.getNumSamples() + lag); ++i)
            correlation += static_cast<double> (output.getSample (channel, i)) * input.getSample (channel, i - lag);

        if (correlation > bestCorrelation)
        {
            bestCorrelation = correlation;
            best = lag;
        }
    }

    return best;
}

double energy (const juce::AudioBuffer<float>& buffer, int channel, int start, int numSamples)
{
    auto sum = 0.0;

    for (int i = start; i < start + numSamples; ++i)
        sum += juce::square (static_cast<double> (buffer.getSample (channel, i)));

    return sum;
}

TEST (RenderLatency, dryOutputLinesUpWithTheInputUnlessTheHostsTimingIsAsked)
{
    const auto folder = juce::File::createTempFile ("render-latency");
    ASSERT_TRUE (folder.createDirectory());

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);

        // All dry: the chain's only effect on the sound is then the dry path's filter, whose
        // delay is the effect's delay.
        const auto input = makeLowNoise (5001);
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

        // Aligned, the input's last samples come out too; in the host's timing they stay inside.
        const auto tail = input.getNumSamples() - effectDelay;

        for (int channel = 0; channel < 2; ++channel)
        {
            EXPECT_EQ (bestLag (input, output, channel, effectDelay), lag) << "channel " << channel;

            if (! testCase.keepLatency)
            {
                EXPECT_GT (energy (output, channel, tail, effectDelay), 0.5 * energy (input, channel, tail, effectDelay))
                    << "channel " << channel;
            }
        }
    }

    folder.deleteRecursively();
}
} // namespace
