#include "dsp/StereoHalfBandOversampler.h"

#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "dsp/DCFilter.h"
#include "dsp/InputFilterVariable.h"
#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <vector>

namespace
{
using FrameworkOversampling = juce::dsp::Oversampling<float>;

// Differences of a few float roundings at most; a wrong coefficient, lane or branch gives far more.
constexpr float tolerance = 1.0e-6f;

FrameworkOversampling makeFrameworkOversampling()
{
    // Two channels and two doublings, so 4x, at maximum quality and with the fractional latency
    // left as it is. Returning a temporary builds the object directly in the caller's variable,
    // which is needed because the framework's class cannot be copied.
    return FrameworkOversampling (2, 2, FrameworkOversampling::filterHalfBandPolyphaseIIR, true, false);
}

// Kept apart so that a failure tells which direction is off: the down filters get identical input
// on both sides, so an error on the way up does not leak into the second value.
struct Difference
{
    float upsampled = 0.0f;
    float downsampled = 0.0f;
};

/** Runs the same signal through both oversamplers in blocks of the given sizes (cycled), with the
    same curve on the oversampled signal, and returns the largest differences seen. */
Difference runBoth (int numChannels, const std::vector<int>& blockSizes, int totalSamples,
                    const std::function<float (int channel, int index)>& signal,
                    VectorKernels::InstructionSet instructionSet = VectorKernels().getInstructionSet())
{
    // The list must not be empty: max_element would return the end iterator, which cannot be read.
    const auto maxBlock = static_cast<size_t> (*std::max_element (blockSizes.begin(), blockSizes.end()));

    auto framework = makeFrameworkOversampling();
    framework.initProcessing (maxBlock);
    StereoHalfBandOversampler oversampler (instructionSet);
    oversampler.initProcessing (maxBlock);

    juce::AudioBuffer<float> expected (numChannels, static_cast<int> (maxBlock));
    juce::AudioBuffer<float> actual (numChannels, static_cast<int> (maxBlock));
    Difference difference;

    for (int start = 0, blockIndex = 0; start < totalSamples; ++blockIndex)
    {
        // The last block is cut to end exactly at the total. With blocks of 512 and 6000 samples,
        // eleven full blocks cover 5632 and the twelfth has 368.
        const auto length = std::min (blockSizes[static_cast<size_t> (blockIndex) % blockSizes.size()], totalSamples - start);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < length; ++i)
                expected.setSample (channel, i, signal (channel, start + i));

        actual.makeCopyOf (expected, true);

        // Views of the first samples only. Both oversamplers write their output through them, so
        // the results are read from the buffers afterwards.
        auto expectedBlock = juce::dsp::AudioBlock<float> (expected).getSubBlock (0, static_cast<size_t> (length));
        auto actualBlock = juce::dsp::AudioBlock<float> (actual).getSubBlock (0, static_cast<size_t> (length));

        auto expectedUp = framework.processSamplesUp (expectedBlock);
        auto actualUp = oversampler.processSamplesUp (actualBlock);
        EXPECT_EQ (actualUp.getNumSamples(), 4 * static_cast<size_t> (length));

        for (size_t channel = 0; channel < static_cast<size_t> (numChannels); ++channel)
        {
            for (size_t i = 0; i < actualUp.getNumSamples(); ++i)
            {
                // Measured before the curve below overwrites both sides.
                difference.upsampled = std::max (difference.upsampled,
                                                 std::abs (actualUp.getSample ((int) channel, (int) i) - expectedUp.getSample ((int) channel, (int) i)));

                // The same curve on both, from the framework's samples: only the down filters differ.
                const auto shaped = std::tanh (2.0f * expectedUp.getSample ((int) channel, (int) i));
                // These blocks refer to the oversamplers' internal buffers, so what is written
                // here is what processSamplesDown filters.
                expectedUp.setSample ((int) channel, (int) i, shaped);
                actualUp.setSample ((int) channel, (int) i, shaped);
            }
        }

        framework.processSamplesDown (expectedBlock);
        oversampler.processSamplesDown (actualBlock);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < length; ++i)
                difference.downsampled = std::max (difference.downsampled,
                                                   std::abs (actual.getSample (channel, i) - expected.getSample (channel, i)));

        start += length;
    }

    return difference;
}

std::vector<VectorKernels::InstructionSet> availableInstructionSets()
{
    // The baseline is always tested; AVX2 joins only where it is available, since running its
    // instructions on another processor would crash the test.
    std::vector<VectorKernels::InstructionSet> sets { VectorKernels::InstructionSet::baseline };

    if (VectorKernels::isAvailable (VectorKernels::InstructionSet::avx2))
        sets.push_back (VectorKernels::InstructionSet::avx2);

    return sets;
}

// Depends on nothing but channel and index, so the signal is the same however it is cut into
// blocks, and two runs can ask for the same sample independently.
float noise (int channel, int index)
{
    // A fixed pseudo-random signal per channel at about -6 dBFS.
    auto random = juce::Random (static_cast<juce::int64> (index) * 2 + channel + 1);
    // Neighbouring samples have seeds only 2 apart, and a linear congruential generator gives
    // similar first draws for close seeds, so the first draw is dropped.
    random.nextInt();
    return 0.5f * (2.0f * random.nextFloat() - 1.0f);
}
} // namespace

TEST (StereoHalfBandOversamplerTest, reportsTheFrameworksLatency)
{
    StereoHalfBandOversampler oversampler;
    // Both values are available before initProcessing. The latency is compared exactly, fraction
    // included.
    EXPECT_EQ (oversampler.getLatencyInSamples(), makeFrameworkOversampling().getLatencyInSamples());
    EXPECT_EQ (oversampler.getOversamplingFactor(), makeFrameworkOversampling().getOversamplingFactor());
}

TEST (StereoHalfBandOversamplerTest, matchesTheFrameworkSampleBySample)
{
    struct Case
    {
        const char* name;
        int numChannels;
        std::vector<int> blockSizes;
        std::function<float (int, int)> signal;
    };

    // The block sizes change how the filters are split, the signals what goes through them. In the
    // square wave the half periods are 20 and 21 samples, so the channels drift apart and swapped
    // lanes would show.
    const Case cases[] {
        { "stereo noise, 512-sample blocks", 2, { 512 }, noise },
        { "stereo noise, odd and single-sample blocks", 2, { 1, 7, 333, 2, 512, 3 }, noise },
        { "mono noise", 1, { 64, 5 }, noise },
        { "different sines per channel",
          2,
          { 100 },
          [] (int channel, int index) { return 0.9f * std::sin (0.05f * (float) (channel + 1) * (float) index); } },
        // Decays into the range where the filter states are flushed to zero between blocks.
        { "a burst, then silence",
          2,
          { 128 },
          [] (int channel, int index) { return index < 300 ? noise (channel, index) : 0.0f; } },
        { "full-scale square",
          2,
          { 256 },
          [] (int channel, int index) { return ((index / (20 + channel)) % 2 == 0) ? 1.0f : -1.0f; } },
    };

    for (const auto& c : cases)
    {
        // 6000 samples run through each list of sizes several times. The odd sizes add up to 858
        // per round, so after six rounds the seventh ends inside its 512-sample block, cut to 509.
        const auto difference = runBoth (c.numChannels, c.blockSizes, 6000, c.signal);
        EXPECT_LE (difference.upsampled, tolerance) << c.name;
        EXPECT_LE (difference.downsampled, tolerance) << c.name;
    }
}

TEST (StereoHalfBandOversamplerTest, resetClearsTheFilters)
{
    StereoHalfBandOversampler oversampler;
    oversampler.initProcessing (64);

    juce::AudioBuffer<float> buffer (2, 64);
    // Sends an impulse of opposite sign into each channel and returns the first channel's output.
    // Without a reset, each run starts from the states the run before has left.
    const auto runImpulse = [&]
    {
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        buffer.setSample (1, 0, -1.0f);
        juce::dsp::AudioBlock<float> block (buffer);
        oversampler.processSamplesUp (block);
        oversampler.processSamplesDown (block);
        return std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + 64);
    };

    const auto first = runImpulse();
    // The result is not needed: this run only leaves more of the impulse's tail in the filters,
    // which would show in the next output if reset missed a state.
    runImpulse();
    oversampler.reset();
    EXPECT_EQ (runImpulse(), first);
}

TEST (StereoHalfBandOversamplerTest, leavesTheBlockAloneBeforeItIsPrepared)
{
    StereoHalfBandOversampler oversampler;
    juce::AudioBuffer<float> buffer (2, 16);

    for (int i = 0; i < 16; ++i)
        buffer.setSample (0, i, noise (0, i));

    // Taken before the calls, because the block refers to the buffer itself.
    const auto before = std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + 16);
    juce::dsp::AudioBlock<float> block (buffer);

    // Without initProcessing there is nothing to hold the oversampled signal, so an empty block
    // comes back and the down call must not write over the input. Callers therefore have to cope
    // with a block of zero samples.
    EXPECT_EQ (oversampler.processSamplesUp (block).getNumSamples(), 0u);
    oversampler.processSamplesDown (block);
    EXPECT_EQ (std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + 16), before);
}

TEST (StereoHalfBandOversamplerTest, aBlockWithoutChannelsIsLeftAlone)
{
    StereoHalfBandOversampler oversampler;
    oversampler.initProcessing (16);

    // A default block has no channels and no samples, even though the oversampler itself is ready
    // for 16.
    juce::dsp::AudioBlock<float> empty;
    EXPECT_EQ (oversampler.processSamplesUp (empty).getNumChannels(), 0u);
    oversampler.processSamplesDown (empty);
}

namespace
{
struct MonoStereoDifference
{
    float upsampled = 0.0f, downsampled = 0.0f;
};

/** Runs the same noise through a mono oversampler and through the first channel of a stereo
    one, with other noise in the second channel and the same curve between up and down, and
    returns the largest differences. Single samples, odd and even lengths and the largest block,
    so that every edge of a pass is crossed with the states carried over. */
MonoStereoDifference runMonoAgainstStereo (StereoHalfBandOversampler& mono, StereoHalfBandOversampler& stereo)
{
    const std::vector<int> blockSizes { 1, 7, 333, 2, 512, 3, 64 };
    constexpr int totalSamples = 6000;

    // Both are prepared for 512, the largest size in the list. The caller chooses the instruction
    // set when it constructs them.
    mono.initProcessing (512);
    stereo.initProcessing (512);

    juce::AudioBuffer<float> monoBuffer (1, 512), stereoBuffer (2, 512);
    MonoStereoDifference largest;

    for (int start = 0, blockIndex = 0; start < totalSamples; ++blockIndex)
    {
        const auto length = std::min (blockSizes[static_cast<size_t> (blockIndex) % blockSizes.size()], totalSamples - start);

        // The second channel carries other noise: the first must not depend on it.
        for (int i = 0; i < length; ++i)
        {
            monoBuffer.setSample (0, i, noise (0, start + i));
            stereoBuffer.setSample (0, i, noise (0, start + i));
            stereoBuffer.setSample (1, i, noise (1, start + i));
        }

        auto monoBlock = juce::dsp::AudioBlock<float> (monoBuffer).getSubBlock (0, static_cast<size_t> (length));
        auto stereoBlock = juce::dsp::AudioBlock<float> (stereoBuffer).getSubBlock (0, static_cast<size_t> (length));

        auto monoUp = mono.processSamplesUp (monoBlock);
        auto stereoUp = stereo.processSamplesUp (stereoBlock);
        EXPECT_EQ (monoUp.getNumChannels(), 1u);
        EXPECT_EQ (monoUp.getNumSamples(), stereoUp.getNumSamples());

        // The checks above do not stop the run, so the shorter length keeps this loop inside both
        // blocks if they ever disagree.
        for (size_t i = 0; i < std::min (monoUp.getNumSamples(), stereoUp.getNumSamples()); ++i)
        {
            largest.upsampled = std::max (largest.upsampled, std::abs (monoUp.getSample (0, (int) i) - stereoUp.getSample (0, (int) i)));

            // The same curve on both, so that the down filters see a saturated signal.
            const auto shaped = std::tanh (2.0f * stereoUp.getSample (0, (int) i));
            // Both sides get the value computed from the stereo signal, so a difference from the
            // way up cannot reappear in the result of the down filters.
            monoUp.setSample (0, (int) i, shaped);
            stereoUp.setSample (0, (int) i, shaped);
        }

        mono.processSamplesDown (monoBlock);
        stereo.processSamplesDown (stereoBlock);

        for (int i = 0; i < length; ++i)
            largest.downsampled = std::max (largest.downsampled, std::abs (monoBuffer.getSample (0, i) - stereoBuffer.getSample (0, i)));

        start += length;
    }

    return largest;
}
} // namespace

TEST (StereoHalfBandOversamplerTest, aMonoBlockGivesExactlyTheFirstChannelOfAStereoBlock)
{
    StereoHalfBandOversampler mono, stereo;
    const auto difference = runMonoAgainstStereo (mono, stereo);

    // Exact on purpose: the first lane must go through the same operations whether or not a second
    // channel is present, so not even a rounding may differ.
    EXPECT_EQ (difference.upsampled, 0.0f);
    EXPECT_EQ (difference.downsampled, 0.0f);
}

TEST (StereoHalfBandOversamplerTest, everyInstructionSetMatchesTheFrameworkAndRunsMonoAsTheFirstChannelOfStereo)
{
    for (const auto set : availableInstructionSets())
    {
        SCOPED_TRACE (set == VectorKernels::InstructionSet::avx2 ? "AVX2" : "baseline");

        for (const auto numChannels : { 1, 2 })
        {
            const auto difference = runBoth (numChannels, { 1, 7, 333, 2, 512, 3 }, 6000, noise, set);
            EXPECT_LE (difference.upsampled, tolerance) << numChannels;
            EXPECT_LE (difference.downsampled, tolerance) << numChannels;
        }

        // Mono and stereo use the same set here; the comparison is between channel layouts, not
        // between instruction sets.
        StereoHalfBandOversampler mono (set), stereo (set);
        const auto monoDifference = runMonoAgainstStereo (mono, stereo);
        EXPECT_EQ (monoDifference.upsampled, 0.0f);
        EXPECT_EQ (monoDifference.downsampled, 0.0f);
    }
}

TEST (StereoHalfBandOversamplerTest, upAndDownInOnePassGivesWhatTheTwoPassesGive)
{
    const auto sets = availableInstructionSets();
    using InstructionSet = VectorKernels::InstructionSet;

    // Blocks shorter than the one pass's internal lags, odd ones and the largest, with a few
    // blocks through the two passes between, so that the states carry over both ways.
    const std::vector<int> blockSizes { 1, 2, 3, 5, 7, 333, 16, 512, 4, 64 };
    constexpr int totalSamples = 6000;

    for (const auto set : sets)
    {
        for (const auto numChannels : { 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << (set == InstructionSet::avx2 ? "AVX2, " : "baseline, ") << numChannels << " channels");

            StereoHalfBandOversampler onePass (set), twoPasses (set);
            onePass.initProcessing (512);
            twoPasses.initProcessing (512);

            juce::AudioBuffer<float> input (numChannels, 512), actual (numChannels, 512), expected (numChannels, 512);
            float largest = 0.0f;

            for (int start = 0, blockIndex = 0; start < totalSamples; ++blockIndex)
            {
                const auto length = std::min (blockSizes[static_cast<size_t> (blockIndex) % blockSizes.size()], totalSamples - start);

                for (int channel = 0; channel < numChannels; ++channel)
                    for (int i = 0; i < length; ++i)
                        input.setSample (channel, i, noise (channel, start + i));

                const auto inputBlock = juce::dsp::AudioBlock<const float> (input).getSubBlock (0, static_cast<size_t> (length));
                auto actualBlock = juce::dsp::AudioBlock<float> (actual).getSubBlock (0, static_cast<size_t> (length));
                auto expectedBlock = juce::dsp::AudioBlock<float> (expected).getSubBlock (0, static_cast<size_t> (length));

                twoPasses.processSamplesUp (inputBlock);
                twoPasses.processSamplesDown (expectedBlock);

                if (blockIndex % 4 == 3)
                {
                    onePass.processSamplesUp (inputBlock);
                    onePass.processSamplesDown (actualBlock);
                }
                else
                {
                    onePass.processSamplesUpAndDown (inputBlock, actualBlock);
                }

                for (int channel = 0; channel < numChannels; ++channel)
                {
                    for (int i = 0; i < length; ++i)
                        largest = std::max (largest, std::abs (actual.getSample (channel, i) - expected.getSample (channel, i)));
                }

                start += length;
            }

            // Each build's one pass does per lane exactly the arithmetic of its two passes.
            EXPECT_EQ (largest, 0.0f);
        }
    }
}

namespace
{
// The index picks the settings that change per block, while the start is the position in the test
// signal.
struct ScheduledBlock
{
    int index, start, length;
};

// Every short length from empty up, odd ones and the largest, around the one-pass steps' lead and
// lag, so that each edge of a pass meets states carried over from the block before.
std::vector<ScheduledBlock> blocksOfEveryShortLength()
{
    // One round covers 953 samples in twelve blocks. After six rounds 282 samples are left, so the
    // schedule ends in the seventh with the 333-sample block cut to 244.
    const int lengths[] { 0, 1, 2, 3, 4, 5, 7, 16, 333, 512, 6, 64 };
    constexpr int totalSamples = 6000;
    std::vector<ScheduledBlock> blocks;

    for (int start = 0, index = 0; start < totalSamples; ++index)
    {
        // An empty block leaves the start where it is, but the index still moves on, so the loop
        // reaches the end.
        const auto length = std::min (lengths[static_cast<size_t> (index) % std::size (lengths)], totalSamples - start);
        blocks.push_back ({ index, start, length });
        start += length;
    }

    return blocks;
}

testing::Message describeLayout (VectorKernels::InstructionSet set, int numChannels)
{
    return testing::Message() << (set == VectorKernels::InstructionSet::avx2 ? "AVX2, " : "baseline, ") << numChannels << " channels";
}
} // namespace

TEST (StereoHalfBandOversamplerTest, filteringOnTheWayInGivesWhatTheInputFiltersThenUpsamplingGive)
{
    // The cutoffs move every block; three channels take the two steps.
    for (const auto set : availableInstructionSets())
    {
        for (const auto numChannels : { 1, 2, 3 })
        {
            SCOPED_TRACE (describeLayout (set, numChannels));

            const juce::dsp::ProcessSpec spec { 48000.0, 512, static_cast<juce::uint32> (numChannels) };
            // Both filters read their cutoffs from this one parameter state, so a change reaches
            // the two routes alike.
            TindleSaturatorAudioProcessor processor;
            InputFilterVariable onePassFilters (processor.apvts), twoPassFilters (processor.apvts);
            onePassFilters.prepare (spec);
            twoPassFilters.prepare (spec);
            StereoHalfBandOversampler onePass (set), twoPasses (set);
            onePass.initProcessing (512);
            twoPasses.initProcessing (512);

            juce::AudioBuffer<float> actual (numChannels, 512), expected (numChannels, 512);
            float largestFiltered = 0.0f, largestUpsampled = 0.0f;

            for (const auto& [blockIndex, start, length] : blocksOfEveryShortLength())
            {
                // The high-pass climbs from 20 to 293 Hz in steps of 7 and the low-pass falls from
                // 19000 to 4300 Hz in steps of 300. Their periods of 40 and 50 blocks differ, so
                // they jump back at different times.
                testing_support::setParameter (processor, ParamIDs::hiPassFreq, 20.0f + 7.0f * static_cast<float> (blockIndex % 40));
                testing_support::setParameter (processor, ParamIDs::lowPassFreq, 19000.0f - 300.0f * static_cast<float> (blockIndex % 50));

                for (int channel = 0; channel < numChannels; ++channel)
                    for (int i = 0; i < length; ++i)
                        expected.setSample (channel, i, noise (channel, start + i));

                actual.makeCopyOf (expected, true);
                auto actualBlock = juce::dsp::AudioBlock<float> (actual).getSubBlock (0, static_cast<size_t> (length));
                auto expectedBlock = juce::dsp::AudioBlock<float> (expected).getSubBlock (0, static_cast<size_t> (length));

                // This overload filters and upsamples in one call. It also has to leave the
                // filtered input in the block, as the separate filter step does, which the buffer
                // comparison below checks.
                const auto actualUp = onePass.processSamplesUp (actualBlock, onePassFilters);
                twoPassFilters.process (juce::dsp::ProcessContextReplacing<float> (expectedBlock));
                const auto expectedUp = twoPasses.processSamplesUp (expectedBlock);

                // Stops the test here if the shapes differ, because the loops below index both
                // blocks by the sizes of the first.
                ASSERT_EQ (actualUp.getNumChannels(), expectedUp.getNumChannels());
                ASSERT_EQ (actualUp.getNumSamples(), expectedUp.getNumSamples());
                // Has to come before the down calls, which overwrite both buffers with their
                // output.
                largestFiltered = std::max (largestFiltered, testing_support::largestDifference (actual, expected));

                for (size_t channel = 0; channel < actualUp.getNumChannels(); ++channel)
                    for (size_t i = 0; i < actualUp.getNumSamples(); ++i)
                        largestUpsampled = std::max (largestUpsampled,
                                                     std::abs (actualUp.getSample ((int) channel, (int) i) - expectedUp.getSample ((int) channel, (int) i)));

                // Down again, so that both keep the same states in every filter.
                onePass.processSamplesDown (actualBlock);
                twoPasses.processSamplesDown (expectedBlock);
            }

            // The same operations on the same values, only in another order between the filters.
            EXPECT_EQ (largestFiltered, 0.0f);
            EXPECT_EQ (largestUpsampled, 0.0f);
        }
    }
}

TEST (StereoHalfBandOversamplerTest, gainAndDcFilterOnTheWayOutGiveWhatTheThreeStepsGive)
{
    // A gain of 1 among the gains, settled or ramping; an offset in the input, so that the DC
    // blocker has something to remove.
    const float gains[] { 1.05f, 1.0f, 0.7f };

    for (const auto set : availableInstructionSets())
    {
        for (const auto numChannels : { 1, 2, 3 })
        {
            SCOPED_TRACE (describeLayout (set, numChannels));

            const juce::dsp::ProcessSpec spec { 48000.0, 512, static_cast<juce::uint32> (numChannels) };
            stm::DCFilter onePassFilter, threeStepFilter;
            onePassFilter.prepare (spec);
            threeStepFilter.prepare (spec);
            StereoHalfBandOversampler onePass (set), threeSteps (set);
            onePass.initProcessing (512);
            threeSteps.initProcessing (512);

            juce::AudioBuffer<float> actual (numChannels, 512), expected (numChannels, 512);
            float rampingGains[512];
            float largest = 0.0f;

            for (const auto& [blockIndex, start, length] : blocksOfEveryShortLength())
            {
                const auto gain = gains[blockIndex % 3];

                for (int channel = 0; channel < numChannels; ++channel)
                    for (int i = 0; i < length; ++i)
                        expected.setSample (channel, i, 0.2f + noise (channel, start + i));

                actual.makeCopyOf (expected, true);
                auto actualBlock = juce::dsp::AudioBlock<float> (actual).getSubBlock (0, static_cast<size_t> (length));
                auto expectedBlock = juce::dsp::AudioBlock<float> (expected).getSubBlock (0, static_cast<size_t> (length));

                // Every other block the gain ramps, a value for each sample.
                const auto ramps = blockIndex % 2 == 1;

                for (int i = 0; i < length; ++i)
                    rampingGains[i] = gain + 0.01f * static_cast<float> (i);

                onePass.processSamplesUp (actualBlock);

                if (ramps)
                {
                    auto gainsThenFilter = onePassFilter.afterGains (rampingGains);
                    onePass.processSamplesDown (actualBlock, gainsThenFilter);
                }
                else
                {
                    auto gainThenFilter = onePassFilter.afterGain (gain);
                    onePass.processSamplesDown (actualBlock, gainThenFilter);
                }

                threeSteps.processSamplesUp (expectedBlock);
                threeSteps.processSamplesDown (expectedBlock);

                for (int channel = 0; channel < numChannels; ++channel)
                    for (int i = 0; i < length; ++i)
                        expected.setSample (channel, i, expected.getSample (channel, i) * (ramps ? rampingGains[i] : gain));

                threeStepFilter.process (juce::dsp::ProcessContextReplacing<float> (expectedBlock));

                largest = std::max (largest, testing_support::largestDifference (actual, expected));
            }

            EXPECT_EQ (largest, 0.0f);
        }
    }
}
