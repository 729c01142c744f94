// Hosts may send blocks longer than the size they prepared with (offline bounces, some drivers).
#include "core/ChainModel.h"
#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "robustness/RobustnessHelpers.h"
#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;

struct Case
{
    int preparedSize;
    int hostBlockSize;
    int totalSamples;
};

// Whole multiples, remainders, and a block size of 0 announced by the host (run one sample at a time).
const Case cases[] {
    { 64, 1000, 4000 },
    { 64, 128, 1024 },
    { 512, 4096, 8192 },
    { 100, 333, 2000 },
    { 1, 37, 370 },
    { 0, 19, 190 },
};

// A coloured sound: every stage busy, every ramp moving from the defaults after prepare.
ChainModel::Settings colouredSound()
{
    ChainModel::Settings s;
    s.mode = 4;
    s.saturation = 0.7;
    s.oddEvenMix = 0.6;
    s.tone = 4.0;
    s.analog = 0.5;
    s.mix = 0.6;
    s.width = 1.4;
    s.output = -3.0;
    return s;
}

float testSignal (int channel, int i)
{
    const auto t = static_cast<double> (i) / sampleRate;
    constexpr auto twoPi = 2.0 * juce::MathConstants<double>::pi;
    return static_cast<float> (0.6 * std::sin (twoPi * (channel == 0 ? 220.0 : 330.0) * t) + 0.2 * std::sin (twoPi * 5100.0 * t));
}

// The effect in float against the model in double; a dropped or repeated piece of a block gives
// differences of the signal's size.
constexpr double tolerance = 5.0e-5;

class LongBlockTest : public testing::TestWithParam<Case>
{
};

TEST_P (LongBlockTest, longBlockSoundsAsTheHostSendingPreparedSizedBlocks)
{
    const auto& c = GetParam();
    TindleSaturatorAudioProcessor longBlocks, preparedBlocks;

    for (auto* processor : { &longBlocks, &preparedBlocks })
    {
        processor->prepareToPlay (sampleRate, c.preparedSize);
        // Set after prepare, so the smoothers ramp across several blocks.
        robustness::setColouredSound (*processor);
    }

    const auto input = robustness::makeStereoSignal (c.totalSamples, sampleRate);
    auto viaLongBlocks = input;
    auto viaPreparedBlocks = input;

    testing_support::processInBlocks (longBlocks, viaLongBlocks, c.hostBlockSize);

    // The same cut as a host would make: each long block split from its own start.
    const auto chunkSize = juce::jmax (1, c.preparedSize);
    for (int start = 0; start < c.totalSamples; start += c.hostBlockSize)
    {
        juce::AudioBuffer<float> hostBlock (viaPreparedBlocks.getArrayOfWritePointers(), 2, start,
                                            juce::jmin (c.hostBlockSize, c.totalSamples - start));
        testing_support::processInBlocks (preparedBlocks, hostBlock, chunkSize);
    }

    EXPECT_TRUE (robustness::allFinite (viaLongBlocks));
    EXPECT_TRUE (robustness::bitIdentical (viaLongBlocks, viaPreparedBlocks));
    EXPECT_GT (viaLongBlocks.getMagnitude (0, c.totalSamples), 0.05f);
}

TEST_P (LongBlockTest, longBlockSoundsAsTheModelRunThroughPreparedSizedPieces)
{
    const auto& c = GetParam();
    const auto chunkSize = juce::jmax (1, c.preparedSize);

    const ChainModel::Settings initial;
    TindleSaturatorAudioProcessor processor;
    applyChainSettings (processor, initial);
    processor.prepareToPlay (sampleRate, c.preparedSize);
    // Set after prepare, so the ramps run across several blocks.
    applyChainSettings (processor, colouredSound());
    ChainModel model (sampleRate, chunkSize, initial);

    juce::AudioBuffer<float> actual (2, c.totalSamples);
    juce::AudioBuffer<double> expected (2, c.totalSamples);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < c.totalSamples; ++i)
        {
            actual.setSample (channel, i, testSignal (channel, i));
            expected.setSample (channel, i, static_cast<double> (actual.getSample (channel, i)));
        }

    testing_support::processInBlocks (processor, actual, c.hostBlockSize);

    // The model in the pieces a host's long block is cut into: each from its own start.
    for (int start = 0; start < c.totalSamples; start += c.hostBlockSize)
    {
        const auto hostEnd = juce::jmin (start + c.hostBlockSize, c.totalSamples);

        for (int piece = start; piece < hostEnd; piece += chunkSize)
        {
            juce::AudioBuffer<double> part (expected.getArrayOfWritePointers(), 2, piece, juce::jmin (chunkSize, hostEnd - piece));
            model.process (part, colouredSound());
        }
    }

    auto largest = 0.0;
    auto where = 0;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < c.totalSamples; ++i)
        {
            const auto difference = std::abs (static_cast<double> (actual.getSample (channel, i)) - expected.getSample (channel, i));

            if (! (difference <= largest))
            {
                largest = difference;
                where = i;
            }
        }

    EXPECT_LT (largest, tolerance) << "at sample " << where;
    EXPECT_GT (actual.getMagnitude (0, c.totalSamples), 0.05f);
}

INSTANTIATE_TEST_SUITE_P (HostBlockSizes, LongBlockTest, testing::ValuesIn (cases));
} // namespace
