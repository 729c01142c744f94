// A NaN or infinity from the host must not poison the chain: it counts as silence.
#include "dsp/NonFiniteGuard.h"
#include "robustness/RobustnessHelpers.h"
#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
float fromBits (juce::uint32 bits)
{
    float value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

juce::uint32 toBits (float value)
{
    juce::uint32 bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

TEST (NonFiniteGuardTest, replacesNaNAndInfinityByZeroAndKeepsEveryFiniteBitPattern)
{
    struct Case
    {
        juce::uint32 bits;
        juce::uint32 expected;
    };

    constexpr juce::uint32 positiveZero = 0x00000000;
    const Case cases[] {
        { 0x00000000, 0x00000000 }, // +0
        { 0x80000000, 0x80000000 }, // -0 stays negative zero
        { 0x00000001, 0x00000001 }, // smallest subnormal
        { 0x807fffff, 0x807fffff }, // largest negative subnormal
        { 0x00800000, 0x00800000 }, // smallest normal
        { 0x3f800000, 0x3f800000 }, // 1
        { 0xbf000000, 0xbf000000 }, // -0.5
        { 0x7f7fffff, 0x7f7fffff }, // largest finite
        { 0xff7fffff, 0xff7fffff }, // lowest finite
        { 0x7f800000, positiveZero }, // +infinity
        { 0xff800000, positiveZero }, // -infinity
        { 0x7fc00000, positiveZero }, // quiet NaN
        { 0xffc00000, positiveZero }, // negative quiet NaN
        { 0x7f800001, positiveZero }, // signalling NaN
        { 0x7fffffff, positiveZero }, // NaN with a full payload
    };

    constexpr auto numCases = std::size (cases);
    juce::AudioBuffer<float> buffer (2, static_cast<int> (numCases));

    // Each value on channel 0, reversed on channel 1, so position within a channel plays no part.
    for (size_t i = 0; i < numCases; ++i)
    {
        buffer.setSample (0, static_cast<int> (i), fromBits (cases[i].bits));
        buffer.setSample (1, static_cast<int> (numCases - 1 - i), fromBits (cases[i].bits));
    }

    stm::NonFiniteGuard::process (juce::dsp::AudioBlock<float> (buffer));

    for (size_t i = 0; i < numCases; ++i)
    {
        EXPECT_EQ (toBits (buffer.getSample (0, static_cast<int> (i))), cases[i].expected) << "case " << i;
        EXPECT_EQ (toBits (buffer.getSample (1, static_cast<int> (numCases - 1 - i))), cases[i].expected) << "case " << i;
    }
}

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int totalSamples = 48000;

struct BadInput
{
    const char* name;
    float value;
};

const BadInput badInputs[] {
    { "NaN", std::numeric_limits<float>::quiet_NaN() },
    { "plusInfinity", std::numeric_limits<float>::infinity() },
    { "minusInfinity", -std::numeric_limits<float>::infinity() },
};

class NonFiniteInputTest : public testing::TestWithParam<BadInput>
{
};

// The bad samples: a single one on the left, a burst on the right, both early in the run.
void overwriteBadSamples (juce::AudioBuffer<float>& buffer, float value)
{
    buffer.setSample (0, 3 * blockSize + 17, value);

    for (int i = 0; i < 40; ++i)
        buffer.setSample (1, 5 * blockSize + 200 + i, value);
}

TEST_P (NonFiniteInputTest, badSamplesSoundAsSilenceAndTheOutputRecovers)
{
    TindleSaturatorAudioProcessor withBadSamples, withSilence;

    for (auto* processor : { &withBadSamples, &withSilence })
    {
        robustness::setColouredSound (*processor);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    auto bad = robustness::makeStereoSignal (totalSamples, sampleRate);
    auto silenced = bad;
    overwriteBadSamples (bad, GetParam().value);
    overwriteBadSamples (silenced, 0.0f);

    testing_support::processInBlocks (withBadSamples, bad, blockSize);
    testing_support::processInBlocks (withSilence, silenced, blockSize);

    EXPECT_TRUE (robustness::allFinite (bad));
    EXPECT_TRUE (robustness::bitIdentical (bad, silenced));

    // Still sounding at the end: the filters and envelopes came back.
    const auto tailStart = totalSamples - 4800;
    EXPECT_GT (bad.getRMSLevel (0, tailStart, 4800), 0.05f);
    EXPECT_GT (bad.getRMSLevel (1, tailStart, 4800), 0.05f);
}

INSTANTIATE_TEST_SUITE_P (Values, NonFiniteInputTest, testing::ValuesIn (badInputs),
                          [] (const testing::TestParamInfo<BadInput>& testInfo) { return std::string (testInfo.param.name); });
} // namespace
