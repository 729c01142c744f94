#include "dsp/DryPathFilter.h"
#include "dsp/StereoHalfBandOversampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace
{
// A few float roundings; a missing section, a wrong branch or a stale state gives far more.
constexpr float tolerance = 1.0e-6f;

juce::AudioBuffer<float> noise (int numChannels, int numSamples, int seed)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random (seed);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

// Runs every block of the given sizes (cycled) through the step, in place.
void inBlocks (juce::AudioBuffer<float>& buffer, const std::vector<int>& sizes,
               const std::function<void (juce::dsp::AudioBlock<float>&, int blockIndex)>& step)
{
    for (int start = 0, index = 0; start < buffer.getNumSamples(); ++index)
    {
        // Cuts the last block to what remains. With 3000 samples and sizes 256 and 5, eleven pairs
        // cover 2871 and the 23rd block shrinks from 256 to 129. Sizes must be positive, or start
        // would never advance.
        const auto length = std::min (sizes[static_cast<size_t> (index) % sizes.size()], buffer.getNumSamples() - start);
        // A view into the buffer, not a copy, so whatever the step writes lands in the buffer.
        auto block = juce::dsp::AudioBlock<float> (buffer).getSubBlock (static_cast<size_t> (start), static_cast<size_t> (length));
        step (block, index);
        start += length;
    }
}

// The framework's own 4x oversampler, up and then straight down again.
juce::AudioBuffer<float> throughFrameworkUpAndDown (juce::AudioBuffer<float> buffer, int maxBlock)
{
    // The second argument is an exponent: 2 gives 2 to the power of 2, a factor of 4.
    juce::dsp::Oversampling<float> oversampling (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampling.initProcessing (static_cast<size_t> (maxBlock));

    inBlocks (buffer, { maxBlock }, [&] (juce::dsp::AudioBlock<float>& block, int)
    {
        oversampling.processSamplesUp (block);
        oversampling.processSamplesDown (block);
    });
    return buffer;
}

// The saturation stage's oversampler, up and then straight down again, in blocks of the given sizes.
juce::AudioBuffer<float> throughOversamplerUpAndDown (juce::AudioBuffer<float> buffer, const std::vector<int>& sizes)
{
    StereoHalfBandOversampler oversampler;
    oversampler.initProcessing (static_cast<size_t> (*std::max_element (sizes.begin(), sizes.end())));

    inBlocks (buffer, sizes, [&] (juce::dsp::AudioBlock<float>& block, int)
    { oversampler.processSamplesUpAndDown (block, block); });
    return buffer;
}

// Sines at the given fractions of the sample rate, each for a stretch of the buffer, at full scale.
juce::AudioBuffer<float> sinesNearNyquist (int numChannels, int numSamples)
{
    const double fractions[] { 0.45, 0.49, 0.4999, 0.5 };
    const auto stretch = numSamples / static_cast<int> (std::size (fractions));
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, static_cast<float> (std::cos (juce::MathConstants<double>::twoPi * fractions[std::min<size_t> (static_cast<size_t> (i / stretch), std::size (fractions) - 1)] * i + channel)));

    return buffer;
}

// Unit impulses of either sign, spaced further apart than the response lasts and closer.
juce::AudioBuffer<float> impulses (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = channel, gap = 1; i < numSamples; i += gap, gap = gap * 3 % 701 + 1)
            buffer.setSample (channel, i, gap % 2 == 0 ? 1.0f : -1.0f);

    return buffer;
}

std::vector<VectorKernels::InstructionSet> availableInstructionSets()
{
    std::vector<VectorKernels::InstructionSet> sets { VectorKernels::InstructionSet::baseline };

    for (const auto set : { VectorKernels::InstructionSet::avx2, VectorKernels::InstructionSet::avx512 })
        if (VectorKernels::isAvailable (set))
            sets.push_back (set);

    return sets;
}

// The sizes come from a, so b needs at least as many channels and samples.
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
    return largest;
}
} // namespace

TEST (DryPathFilterTest, equalsTheFrameworksOversamplingUpAndStraightDown)
{
    struct Case
    {
        int numChannels;
        std::vector<int> blockSizes;
    };
    const Case cases[] { { 2, { 512 } }, { 2, { 1, 7, 64, 3 } }, { 1, { 256, 5 } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.numChannels);
        const auto maxBlock = *std::max_element (c.blockSizes.begin(), c.blockSizes.end());
        const auto input = noise (c.numChannels, 3000, 7);

        DryPathFilter filter;
        filter.prepare ({ 48000.0, static_cast<juce::uint32> (maxBlock), static_cast<juce::uint32> (c.numChannels) });
        auto actual = input;
        inBlocks (actual, c.blockSizes, [&] (juce::dsp::AudioBlock<float>& block, int)
        { filter.process (juce::dsp::ProcessContextReplacing<float> (block)); });

        // The reference runs in blocks of the largest size, the filter in the listed ones, so a
        // match also shows that the result doesn't depend on how the audio is cut up.
        EXPECT_LT (largestDifference (actual, throughFrameworkUpAndDown (input, maxBlock)), tolerance);
    }
}

TEST (DryPathFilterTest, everyInstructionSetGivesTheOversamplersUpAndDownPassesForEverySignalAndBlockSize)
{
    struct Signal
    {
        const char* name;
        juce::AudioBuffer<float> (*make) (int numChannels, int numSamples);
    };
    const Signal signals[] { { "noise", [] (int channels, int length) { return noise (channels, length, 5); } },
                             { "sines near half the sample rate", sinesNearNyquist },
                             { "impulses", impulses } };
    const std::vector<int> blockSizes[] { { 1 }, { 4096 }, { 512 }, { 7, 64, 3, 1, 250 }, { 13, 4096, 2, 100, 31, 9 } };

    for (const auto set : availableInstructionSets())
    {
        for (const auto& signal : signals)
        {
            for (const auto numChannels : { 1, 2 })
            {
                for (const auto& sizes : blockSizes)
                {
                    SCOPED_TRACE (testing::Message() << "instruction set " << static_cast<int> (set) << ", " << signal.name
                                                     << ", " << numChannels << " channels, blocks from " << sizes.front());
                    const auto input = signal.make (numChannels, 12000);
                    const auto maxBlock = *std::max_element (sizes.begin(), sizes.end());

                    DryPathFilter filter (set);
                    filter.prepare ({ 48000.0, static_cast<juce::uint32> (maxBlock), static_cast<juce::uint32> (numChannels) });
                    auto actual = input;
                    inBlocks (actual, sizes, [&] (juce::dsp::AudioBlock<float>& block, int)
                    { filter.process (juce::dsp::ProcessContextReplacing<float> (block)); });

                    EXPECT_LT (largestDifference (actual, throughOversamplerUpAndDown (input, sizes)), tolerance);
                }
            }
        }
    }
}

TEST (DryPathFilterTest, catchesUpAfterSkippedBlocksAsIfItHadRunThroughout)
{
    // Skipped stretches shorter and longer than the kept input, and a block longer than it.
    for (const auto blockSize : { 64, 1000 })
    {
        SCOPED_TRACE (blockSize);
        const auto input = noise (2, 24 * blockSize, 11);
        const juce::dsp::ProcessSpec spec { 48000.0, static_cast<juce::uint32> (blockSize), 2 };

        DryPathFilter continuous;
        continuous.prepare (spec);
        auto expected = input;
        inBlocks (expected, { blockSize }, [&] (juce::dsp::AudioBlock<float>& block, int)
        { continuous.process (juce::dsp::ProcessContextReplacing<float> (block)); });

        DryPathFilter skipping;
        skipping.prepare (spec);
        auto actual = input;
        // Skips blocks 2 and 3, then 8 to 18: 128 and 704 samples with blocks of 64, 2000 and
        // 11000 with blocks of 1000.
        const auto skipped = [] (int index) { return (index >= 2 && index < 4) || (index >= 8 && index < 19); };
        inBlocks (actual, { blockSize }, [&] (juce::dsp::AudioBlock<float>& block, int index)
        {
            if (skipped (index))
                skipping.skip (block);
            else
                skipping.process (juce::dsp::ProcessContextReplacing<float> (block));
        });

        for (int channel = 0; channel < 2; ++channel)
        {
            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                // Blocks have one size, so i / blockSize is the block index; with blocks of 64,
                // sample 130 lies in block 2, a skipped one. Skipped samples must equal the input
                // exactly, filtered ones only to within the tolerance.
                if (skipped (i / blockSize))
                    ASSERT_EQ (actual.getSample (channel, i), input.getSample (channel, i)) << i;
                else
                    ASSERT_NEAR (actual.getSample (channel, i), expected.getSample (channel, i), tolerance) << i;
            }
        }
    }
}

TEST (DryPathFilterTest, prepareAtANewRateForgetsEverything)
{
    DryPathFilter filter;
    filter.prepare ({ 44100.0, 128, 2 });
    auto loud = noise (2, 128, 3);
    juce::dsp::AudioBlock<float> loudBlock (loud);
    filter.process (juce::dsp::ProcessContextReplacing<float> (loudBlock));
    // Skipping after filtering leaves both filter states and skipped input behind, and prepare has
    // to discard the two of them: otherwise the silence below would not stay exactly zero.
    filter.skip (loudBlock);

    filter.prepare ({ 96000.0, 128, 2 });
    juce::AudioBuffer<float> silence (2, 128);
    silence.clear();
    juce::dsp::AudioBlock<float> silentBlock (silence);
    filter.process (juce::dsp::ProcessContextReplacing<float> (silentBlock));

    EXPECT_EQ (silence.getMagnitude (0, 128), 0.0f);
}

TEST (DryPathFilterTest, aMonoTrackGivesExactlyTheFirstChannelOfAStereoOneThroughSkipsAndCatchUps)
{
    constexpr int blockSize = 64;
    const auto stereoInput = noise (2, 24 * blockSize, 13);
    juce::AudioBuffer<float> monoInput (1, stereoInput.getNumSamples());
    monoInput.copyFrom (0, 0, stereoInput, 0, 0, stereoInput.getNumSamples());

    const auto skipped = [] (int index) { return (index >= 2 && index < 4) || (index >= 8 && index < 19); };
    // Takes the buffer by value, so each run filters its own copy, and prepares the filter for
    // that buffer's channel count.
    const auto run = [&] (juce::AudioBuffer<float> buffer)
    {
        DryPathFilter filter;
        filter.prepare ({ 48000.0, static_cast<juce::uint32> (blockSize), static_cast<juce::uint32> (buffer.getNumChannels()) });
        inBlocks (buffer, { blockSize }, [&] (juce::dsp::AudioBlock<float>& block, int index)
        {
            if (skipped (index))
                filter.skip (block);
            else
                filter.process (juce::dsp::ProcessContextReplacing<float> (block));
        });
        return buffer;
    };

    const auto mono = run (monoInput);
    const auto stereo = run (stereoInput);

    // Equality is exact, with no tolerance: the second channel must not alter the first by even
    // one rounding.
    for (int i = 0; i < mono.getNumSamples(); ++i)
        ASSERT_EQ (mono.getSample (0, i), stereo.getSample (0, i)) << i;
}

TEST (DryPathFilterTest, catchesUpAfterSkippedBlocksThatWrapAroundTheKeptInput)
{
    // Block sizes that do not divide the kept input, so that the newest samples wrap around it at
    // every place, and a run of skipped blocks that ends at each of them.
    const std::vector<int> blockSizes { 100, 7, 250, 1, 33 };
    const auto input = noise (2, 6000, 17);
    const juce::dsp::ProcessSpec spec { 48000.0, 250, 2 };

    DryPathFilter continuous;
    continuous.prepare (spec);
    auto expected = input;
    inBlocks (expected, blockSizes, [&] (juce::dsp::AudioBlock<float>& block, int)
    { continuous.process (juce::dsp::ProcessContextReplacing<float> (block)); });

    DryPathFilter skipping;
    skipping.prepare (spec);
    auto actual = input;
    std::vector<bool> wasSkipped;
    inBlocks (actual, blockSizes, [&] (juce::dsp::AudioBlock<float>& block, int index)
    {
        // Eleven skipped blocks (at least 391 samples, more than is kept), then six filtered ones.
        const auto skipped = index % 17 < 11;
        // Marks single samples, since with mixed block sizes the block index can't simply be
        // divided out of a sample's position.
        wasSkipped.insert (wasSkipped.end(), block.getNumSamples(), skipped);

        // The run opens with eleven skipped blocks, 882 samples, before anything has been
        // filtered. Filtering then resumes at blocks 11, 28, 45 and 62, whose sizes are 7, 1, 100
        // and 250.
        if (skipped)
            skipping.skip (block);
        else
            skipping.process (juce::dsp::ProcessContextReplacing<float> (block));
    });

    for (int channel = 0; channel < 2; ++channel)
    {
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            if (! wasSkipped[static_cast<size_t> (i)])
            {
                ASSERT_NEAR (actual.getSample (channel, i), expected.getSample (channel, i), tolerance) << i;
            }
        }
    }
}
