#include "dsp/OutputDCBlocker.h"

#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::dsp::ProcessSpec specFor (double sampleRate, int blockSize, int numChannels)
{
    return { sampleRate, static_cast<juce::uint32> (blockSize), static_cast<juce::uint32> (numChannels) };
}

void runInBlocks (stm::OutputDCBlocker& blocker, juce::AudioBuffer<float>& buffer, int blockSize)
{
    juce::dsp::AudioBlock<float> whole (buffer);

    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        auto block = whole.getSubBlock (static_cast<size_t> (start), static_cast<size_t> (juce::jmin (blockSize, buffer.getNumSamples() - start)));
        blocker.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
}
} // namespace

TEST (OutputDCBlockerTest, matchesTheFrameworksFirstOrderFiveHertzHighPassInDoublePrecision)
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 100, numSamples = 20000;

    stm::OutputDCBlocker blocker;
    blocker.prepare (specFor (sampleRate, blockSize, 2));
    juce::dsp::IIR::Filter<double> reference[2];

    auto buffer = testing_support::makeNoise (2, numSamples, 0.5f);
    buffer.applyGain (1, 0, numSamples, -0.7f);
    auto expected = buffer;

    for (int channel = 0; channel < 2; ++channel)
    {
        reference[channel].coefficients = juce::dsp::IIR::Coefficients<double>::makeFirstOrderHighPass (sampleRate, 5.0);
        reference[channel].reset();

        for (int i = 0; i < numSamples; ++i)
            expected.setSample (channel, i, static_cast<float> (reference[channel].processSample (static_cast<double> (buffer.getSample (channel, i)) + 0.1)));

        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, buffer.getSample (channel, i) + 0.1f);
    }

    runInBlocks (blocker, buffer, blockSize);
    EXPECT_LT (testing_support::largestDifference (buffer, expected), 1.0e-6f);
}

TEST (OutputDCBlockerTest, takesAtMostAThirdOfADecibelFromTwentyHertzToTwentyKilohertz)
{
    struct Case
    {
        double sampleRate, frequency, lowestDb;
    };

    // A 5 Hz first-order high-pass: 0.26 dB down at 20 Hz, less above.
    const Case cases[] = { { 48000.0, 20.0, -0.3 }, { 48000.0, 40.0, -0.07 }, { 48000.0, 1000.0, -0.001 },
                           { 48000.0, 20000.0, -0.001 }, { 44100.0, 20.0, -0.3 }, { 96000.0, 20.0, -0.3 },
                           { 192000.0, 20.0, -0.3 }, { 192000.0, 20000.0, -0.001 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.frequency << " Hz at " << c.sampleRate << " Hz");
        stm::OutputDCBlocker blocker;
        blocker.prepare (specFor (c.sampleRate, 512, 1));
        const auto gainDb = testing_support::steadyGainDb (blocker, c.frequency, c.sampleRate, static_cast<int> (c.sampleRate), 512);
        EXPECT_GE (gainDb, c.lowestDb);
        EXPECT_LE (gainDb, 0.001);
    }
}

TEST (OutputDCBlockerTest, aSteadyOffsetIsGoneWithinASecondAndSilenceDecaysToZero)
{
    for (const auto sampleRate : { 44100.0, 48000.0, 192000.0 })
    {
        SCOPED_TRACE (sampleRate);
        const auto oneSecond = static_cast<int> (sampleRate);
        stm::OutputDCBlocker blocker;
        blocker.prepare (specFor (sampleRate, 256, 2));

        // A loud offset under a sine, for one second and then for another.
        juce::AudioBuffer<float> buffer (2, 2 * oneSecond);
        const auto sine = testing_support::makeSine (1000.0, sampleRate, 2 * oneSecond, 0.5f);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 2 * oneSecond; ++i)
                buffer.setSample (channel, i, sine[static_cast<size_t> (i)] + (channel == 0 ? 0.1f : -0.3f));

        runInBlocks (blocker, buffer, 256);

        for (int channel = 0; channel < 2; ++channel)
        {
            double sum = 0.0;

            for (int i = oneSecond; i < 2 * oneSecond; ++i)
                sum += buffer.getSample (channel, i);

            EXPECT_LT (std::abs (sum / oneSecond), std::pow (10.0, -100.0 / 20.0)) << "channel " << channel;
        }

        juce::AudioBuffer<float> silence (2, 4 * oneSecond);
        silence.clear();
        runInBlocks (blocker, silence, 256);
        EXPECT_EQ (silence.getMagnitude (0, 3 * oneSecond, oneSecond), 0.0f);
    }
}

TEST (OutputDCBlockerTest, resetClearsTheStates)
{
    stm::OutputDCBlocker blocker;
    blocker.prepare (specFor (48000.0, 64, 2));

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, -1.0f);
    runInBlocks (blocker, buffer, 64);

    blocker.reset();
    buffer.clear();
    runInBlocks (blocker, buffer, 64);
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
}

// Channels run two at a time in one loop; each must still come out bit for bit as it does alone,
// with its own state, whatever the channel count.
TEST (OutputDCBlockerTest, everyChannelOfABlockComesOutAsItDoesAlone)
{
    constexpr int blockSize = 37, numSamples = 4000;

    for (const auto numChannels : { 2, 3, 4 })
    {
        SCOPED_TRACE (testing::Message() << numChannels << " channels");
        stm::OutputDCBlocker together;
        together.prepare (specFor (48000.0, blockSize, numChannels));

        auto buffer = testing_support::makeNoise (numChannels, numSamples, 0.5f);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i, buffer.getSample (channel, i) + 0.2f * static_cast<float> (channel + 1));

        auto alone = buffer;
        runInBlocks (together, buffer, blockSize);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            stm::OutputDCBlocker single;
            single.prepare (specFor (48000.0, blockSize, 1));
            juce::AudioBuffer<float> one (alone.getArrayOfWritePointers() + channel, 1, numSamples);
            runInBlocks (single, one, blockSize);

            for (int i = 0; i < numSamples; ++i)
                ASSERT_EQ (buffer.getSample (channel, i), alone.getSample (channel, i)) << "channel " << channel << ", sample " << i;
        }
    }
}
