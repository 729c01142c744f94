#include "dsp/DCFilter.h"

#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
// The responses are measured on a steady sine through blocks of this size.
constexpr double responseSampleRate = 48000.0;
constexpr int responseBlockSize = 480;

double gainDb (juce::dsp::ProcessorBase& processor, double frequency, int numSamples)
{
    return testing_support::steadyGainDb (processor, frequency, responseSampleRate, numSamples, responseBlockSize);
}

const juce::dsp::ProcessSpec monoSpec { responseSampleRate, static_cast<juce::uint32> (responseBlockSize), 1 };

// Both paths round the same operations; this only leaves room for a compiler that fuses them.
constexpr float roundingTolerance = 1.0e-6f;

using FrameworkFilter = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;
} // namespace

TEST (DCFilterTest, matchesTheFrameworksFirstOrderTwentyHertzHighPassSampleBySample)
{
    struct Case
    {
        double sampleRate;
        int numChannels;
        int blockSize;
    };

    const Case cases[] { { 48000.0, 1, 64 }, { 48000.0, 2, 512 }, { 44100.0, 2, 37 }, { 192000.0, 2, 256 }, { 48000.0, 3, 100 } };
    constexpr int numBlocks = 40;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, " << c.numChannels << " channels, blocks of " << c.blockSize);

        const juce::dsp::ProcessSpec spec { c.sampleRate, static_cast<juce::uint32> (c.blockSize), static_cast<juce::uint32> (c.numChannels) };
        stm::DCFilter filter;
        filter.prepare (spec);
        FrameworkFilter reference (juce::dsp::IIR::Coefficients<float>::makeFirstOrderHighPass (c.sampleRate, 20.0f));
        reference.prepare (spec);

        juce::Random random (5);
        juce::AudioBuffer<float> ours (c.numChannels, c.blockSize), theirs (c.numChannels, c.blockSize);
        float largestDifference = 0.0f;

        for (int blockIndex = 0; blockIndex < numBlocks; ++blockIndex)
        {
            // Noise on a different offset in each channel, then silence for the decaying state.
            for (int channel = 0; channel < c.numChannels; ++channel)
                for (int i = 0; i < c.blockSize; ++i)
                    ours.setSample (channel, i, blockIndex < numBlocks - 8 ? 0.2f * static_cast<float> (channel + 1) + random.nextFloat() - 0.5f : 0.0f);

            theirs.makeCopyOf (ours, true);

            if (blockIndex == numBlocks / 2)
            {
                filter.reset();
                reference.reset();
            }

            juce::dsp::AudioBlock<float> block (ours), referenceBlock (theirs);
            filter.process (juce::dsp::ProcessContextReplacing<float> (block));
            reference.process (juce::dsp::ProcessContextReplacing<float> (referenceBlock));

            largestDifference = juce::jmax (largestDifference, testing_support::largestDifference (ours, theirs));
        }

        EXPECT_LE (largestDifference, roundingTolerance);
    }
}

TEST (DCFilterTest, matchesTheFrameworkThroughBlocksOfEveryShortLengthAndChannelCount)
{
    // Prepared for three channels, then handed one, two or three of them, changing every block,
    // in every length from empty to a few samples past sixteen: each channel is run sometimes in
    // a pair, sometimes alone.
    constexpr int maxChannels = 3, maxBlockSize = 19, numBlocks = 3 * maxChannels * (maxBlockSize + 1);
    const juce::dsp::ProcessSpec spec { 48000.0, maxBlockSize, maxChannels };

    stm::DCFilter filter;
    filter.prepare (spec);
    FrameworkFilter reference (juce::dsp::IIR::Coefficients<float>::makeFirstOrderHighPass (spec.sampleRate, 20.0f));
    reference.prepare (spec);

    juce::Random random (17);
    juce::AudioBuffer<float> ours (maxChannels, maxBlockSize), theirs (maxChannels, maxBlockSize);
    float largestDifference = 0.0f;

    for (int blockIndex = 0; blockIndex < numBlocks; ++blockIndex)
    {
        const auto numChannels = static_cast<size_t> (1 + blockIndex % maxChannels);
        const auto numSamples = static_cast<size_t> (blockIndex % (maxBlockSize + 1));

        // An offset that differs by channel, so that a state handed to the wrong channel shows.
        for (int channel = 0; channel < maxChannels; ++channel)
            for (int i = 0; i < maxBlockSize; ++i)
                ours.setSample (channel, i, 0.3f * static_cast<float> (channel + 1) + random.nextFloat() - 0.5f);

        theirs.makeCopyOf (ours, true);

        auto block = juce::dsp::AudioBlock<float> (ours).getSubsetChannelBlock (0, numChannels).getSubBlock (0, numSamples);
        auto referenceBlock = juce::dsp::AudioBlock<float> (theirs).getSubsetChannelBlock (0, numChannels).getSubBlock (0, numSamples);
        filter.process (juce::dsp::ProcessContextReplacing<float> (block));
        reference.process (juce::dsp::ProcessContextReplacing<float> (referenceBlock));

        largestDifference = juce::jmax (largestDifference, testing_support::largestDifference (ours, theirs));
    }

    EXPECT_LE (largestDifference, roundingTolerance);
}

TEST (DCFilterTest, aGainBeforeTheFilterScalesEachSampleByItsOwnValueOrTheBlocksOne)
{
    // One, two and three channels; blocks of several lengths, the gain ramping through some and
    // settled in others; an offset, so that the filter has something to remove.
    constexpr int maxBlockSize = 64;
    const int lengths[] { 1, 7, 16, 17, 64 };

    for (const auto numChannels : { 1, 2, 3 })
    {
        SCOPED_TRACE (numChannels);
        const juce::dsp::ProcessSpec spec { 48000.0, maxBlockSize, static_cast<juce::uint32> (numChannels) };

        stm::DCFilter filter;
        filter.prepare (spec);
        FrameworkFilter reference (juce::dsp::IIR::Coefficients<float>::makeFirstOrderHighPass (spec.sampleRate, 20.0f));
        reference.prepare (spec);

        juce::Random random (23);
        juce::AudioBuffer<float> ours (numChannels, maxBlockSize), theirs (numChannels, maxBlockSize);
        float gains[maxBlockSize];
        float largestDifference = 0.0f;

        for (int blockIndex = 0; blockIndex < 20; ++blockIndex)
        {
            const auto numSamples = lengths[blockIndex % 5];
            const auto ramps = blockIndex % 2 == 0;

            for (int i = 0; i < numSamples; ++i)
                gains[i] = ramps ? 0.5f + 0.04f * static_cast<float> (i) : 1.3f;

            for (int channel = 0; channel < numChannels; ++channel)
                for (int i = 0; i < numSamples; ++i)
                    ours.setSample (channel, i, 0.3f * static_cast<float> (channel + 1) + random.nextFloat() - 0.5f);

            theirs.makeCopyOf (ours, true);

            for (int channel = 0; channel < numChannels; ++channel)
                for (int i = 0; i < numSamples; ++i)
                    theirs.setSample (channel, i, theirs.getSample (channel, i) * gains[i]);

            auto block = juce::dsp::AudioBlock<float> (ours).getSubBlock (0, static_cast<size_t> (numSamples));
            auto referenceBlock = juce::dsp::AudioBlock<float> (theirs).getSubBlock (0, static_cast<size_t> (numSamples));

            if (ramps)
                filter.afterGains (gains).process (juce::dsp::ProcessContextReplacing<float> (block));
            else
                filter.afterGain (gains[0]).process (juce::dsp::ProcessContextReplacing<float> (block));

            reference.process (juce::dsp::ProcessContextReplacing<float> (referenceBlock));
            largestDifference = juce::jmax (largestDifference, testing_support::largestDifference (ours, theirs));
        }

        EXPECT_LE (largestDifference, roundingTolerance);
    }
}

TEST (DCFilterTest, removesOffsetAndHasItsCornerAtTwentyHertz)
{
    stm::DCFilter filter;
    filter.prepare (monoSpec);

    juce::AudioBuffer<float> offset (1, 48000);
    offset.clear();
    for (int i = 0; i < offset.getNumSamples(); ++i)
        offset.setSample (0, i, 0.5f);
    juce::dsp::AudioBlock<float> block (offset);
    filter.process (juce::dsp::ProcessContextReplacing<float> (block));
    EXPECT_LT (std::abs (offset.getSample (0, 47999)), 1.0e-4f);

    filter.reset();
    EXPECT_NEAR (gainDb (filter, 20.0, 96000), -3.01, 0.15);
    filter.reset();
    EXPECT_NEAR (gainDb (filter, 1000.0, 48000), 0.0, 0.05);
}

TEST (DCFilterTest, resetClearsEveryChannel)
{
    stm::DCFilter filter;
    filter.prepare ({ responseSampleRate, 64, 2 });

    juce::AudioBuffer<float> buffer (2, 64);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (channel, i, 0.9f);
    juce::dsp::AudioBlock<float> block (buffer);
    filter.process (juce::dsp::ProcessContextReplacing<float> (block));

    filter.reset();
    buffer.clear();
    filter.process (juce::dsp::ProcessContextReplacing<float> (block));
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
}
