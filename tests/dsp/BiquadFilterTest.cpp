#include "dsp/BiquadFilter.h"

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
    constexpr int numBlocks = 50;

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
            // A shelf whose gain moves every block, then resonant low-passes whose cutoff moves.
            const auto design = blockIndex < numBlocks / 2
                                    ? Design::makeHighShelf (sampleRate, 2000.0f, 0.7f, juce::Decibels::decibelsToGain (-12.0f + static_cast<float> (blockIndex)))
                                    : Design::makeLowPass (sampleRate, 100.0f * static_cast<float> (blockIndex), 2.0f);
            filter.setCoefficients (design);
            *reference.state = design;

            for (int channel = 0; channel < c.numChannels; ++channel)
                for (int i = 0; i < c.blockSize; ++i)
                    ours.setSample (channel, i, blockIndex < numBlocks - 8 ? random.nextFloat() - 0.5f : 0.0f);

            theirs.makeCopyOf (ours, true);

            if (blockIndex == numBlocks / 3)
            {
                filter.reset();
                reference.reset();
            }

            juce::dsp::AudioBlock<float> block (ours), referenceBlock (theirs);
            filter.process (juce::dsp::ProcessContextReplacing<float> (block));
            reference.process (juce::dsp::ProcessContextReplacing<float> (referenceBlock));

            for (int channel = 0; channel < c.numChannels; ++channel)
                for (int i = 0; i < c.blockSize; ++i)
                    largestDifference = juce::jmax (largestDifference, std::abs (ours.getSample (channel, i) - theirs.getSample (channel, i)));
        }

        EXPECT_LE (largestDifference, roundingTolerance);
    }
}
