/*
 * Feeds the same noise to stm::BiquadFilter and to the JUCE IIR filter, block by block, and
 * requires their outputs to stay within a rounding error of each other. Both receive the same new
 * coefficients before every block and are reset at the same point, so their states should evolve
 * alike. The largest difference is gathered over the whole run and checked once per layout.
 */
#include "dsp/BiquadFilter.h"

#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
// Both paths round the same operations; this only leaves room for a compiler that fuses them.
constexpr float roundingTolerance = 1.0e-6f;

using FrameworkFilter = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;
using Design = juce::dsp::IIR::ArrayCoefficients<float>;
} // namespace

TEST (BiquadFilterTest, matchesTheFrameworksFilterSampleBySampleWhileTheCoefficientsChange)
{
    struct Case
    {
        int numChannels;
        int blockSize;
    };

    const Case cases[] { { 1, 64 }, { 2, 512 }, { 2, 33 }, { 3, 100 } };
    constexpr double sampleRate = 48000.0;
    constexpr int numBlocks = 80;
    constexpr int firstSilentBlock = 50;

    // A flat shelf from rest; a shelf whose gain moves every block, flat again halfway while its
    // states still ring; resonant low-passes whose cutoff moves; then a flat shelf again, through
    // silence until its states have died away.
    const auto design = [] (int blockIndex)
    {
        const auto shelf = [] (float db) { return Design::makeHighShelf (sampleRate, 2000.0f, 0.7f, juce::Decibels::decibelsToGain (db)); };

        if (blockIndex < 3)
            return shelf (0.0f);

        // The gain climbs by 1 dB a block: -12 dB at block 3, 0 dB at block 15 and +9 dB at block
        // 24.
        if (blockIndex < 25)
            return shelf (-15.0f + static_cast<float> (blockIndex));

        // The cutoff goes from 2500 Hz at block 25 to 3900 Hz at block 39.
        if (blockIndex < 40)
            return Design::makeLowPass (sampleRate, 100.0f * static_cast<float> (blockIndex), 2.0f);

        return shelf (0.0f);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.numChannels << " channels, blocks of " << c.blockSize);

        const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (c.blockSize), static_cast<juce::uint32> (c.numChannels) };
        stm::BiquadFilter filter;
        filter.prepare (spec);
        FrameworkFilter reference (new juce::dsp::IIR::Coefficients<float>());
        reference.prepare (spec);

        juce::Random random (11);
        juce::AudioBuffer<float> ours (c.numChannels, c.blockSize), theirs (c.numChannels, c.blockSize);
        float largestDifference = 0.0f;

        for (int blockIndex = 0; blockIndex < numBlocks; ++blockIndex)
        {
            filter.setCoefficients (design (blockIndex));
            *reference.state = design (blockIndex);

            for (int channel = 0; channel < c.numChannels; ++channel)
                for (int i = 0; i < c.blockSize; ++i)
                    ours.setSample (channel, i, blockIndex < firstSilentBlock ? random.nextFloat() - 0.5f : 0.0f);

            // Both filters work in place, so the input has to be copied before either of them
            // runs.
            theirs.makeCopyOf (ours, true);

            // 80 / 3 gives block 26, the second low-pass block, so the states are cleared while a
            // resonant filter is in use.
            if (blockIndex == numBlocks / 3)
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
