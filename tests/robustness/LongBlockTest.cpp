// Hosts may send blocks longer than the size they prepared with (offline bounces, some drivers).
#include "robustness/RobustnessHelpers.h"
#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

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

INSTANTIATE_TEST_SUITE_P (HostBlockSizes, LongBlockTest, testing::ValuesIn (cases));
} // namespace
