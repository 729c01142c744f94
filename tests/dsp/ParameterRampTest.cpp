#include "dsp/ParameterRamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using PlainRamp = juce::SmoothedValue<float>;

// The distance between neighbouring floats at value: the unit of its binade.
float unitAt (float value)
{
    return std::nextafter (value, std::numeric_limits<float>::infinity()) - value;
}

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

struct Ramps
{
    Ramps (int numSteps, float start)
    {
        for (auto* ramp : { static_cast<PlainRamp*> (&stretched), &plain })
        {
            ramp->reset (numSteps);
            ramp->setCurrentAndTargetValue (start);
        }
    }

    void setTargetValue (float target)
    {
        stretched.setTargetValue (target);
        plain.setTargetValue (target);
    }

    // Takes the next values in stretches of the given lengths, in turn, and expects every value
    // and the ramp's state after each stretch to be the plain ramp's, bit for bit.
    void expectSameValues (int numValues, const std::vector<int>& stretchLengths)
    {
        std::vector<float> values;
        int taken = 0;

        for (size_t s = 0; taken < numValues; ++s)
        {
            const auto length = std::min (stretchLengths[s % stretchLengths.size()], numValues - taken);
            values.assign (static_cast<size_t> (length), -1.0f);
            stm::takeNextValues (stretched, values.data(), values.size());

            for (int i = 0; i < length; ++i)
            {
                const auto expected = plain.getNextValue();
                ASSERT_TRUE (sameBits (values[static_cast<size_t> (i)], expected))
                    << "value " << taken + i << ": " << values[static_cast<size_t> (i)] << " instead of " << expected;
            }

            taken += length;
            ASSERT_TRUE (sameBits (stretched.getCurrentValue(), plain.getCurrentValue())) << "after value " << taken;
            ASSERT_EQ (stretched.isSmoothing(), plain.isSmoothing()) << "after value " << taken;
        }
    }

    stm::ParameterRamp stretched;
    PlainRamp plain;
};

const std::vector<int> stretchLengths { 128, 1, 7, 8, 9, 256, 16, 3, 500, 64 };
} // namespace

TEST (ParameterRampTest, stretchesGiveThePlainRampsValuesBitForBit)
{
    struct Case
    {
        const char* name;
        int numSteps;
        float start, target;
    };

    const auto halfwayStart = 1.25f + unitAt (1.25f); // an odd multiple of its binade's unit
    // Steps of 2.375 units down from an even multiple of two units above 1: the values meet 1 -
    // 0.375 units, below the power of two, where the floats are twice as dense.
    const auto aboveOne = 1.0f + 40.0f * unitAt (1.0f);

    // Ramps inside one binade and across powers of two, both ways, through zero, at both ends
    // of the parameters' ranges; steps that round to nothing; steps halfway between two
    // multiples of the unit, which round by the parity of the value they are added to; and a
    // sum just below a power of two, which rounds on the finer grid there.
    const Case cases[] {
        { "mix inside one binade", 960, 0.8f, 0.9f },
        { "width across one", 960, 0.9f, 1.1f },
        { "output from a power of two towards zero", 960, -2.0f, -1.0f },
        { "output through zero", 960, -1.0f, 1.0f },
        { "output the whole range down", 3840, 24.0f, -24.0f },
        { "drive from zero at 4x 192 kHz", 15360, 0.0f, 1.0f },
        { "falling through many powers of two", 4000, 8.0f, 0.001f },
        { "negative, growing", 1764, -0.3f, -7.0f },
        { "frequencies", 882, 20000.0f, 20.0f },
        { "a step that rounds to nothing", 960, 1000.0f, 1000.001f },
        { "an odd multiple and a half of the unit", 64, halfwayStart, halfwayStart + 96.0f * unitAt (1.25f) },
        { "an even multiple and a half of the unit", 64, halfwayStart, halfwayStart + 160.0f * unitAt (1.25f) },
        { "down onto a power of two", 64, aboveOne, aboveOne - 152.0f * unitAt (1.0f) },
        { "shorter than a stretch is worth", 5, 0.1f, 0.2f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Ramps ramps (c.numSteps, c.start);
        ramps.setTargetValue (c.target);
        ramps.expectSameValues (c.numSteps + 300, stretchLengths);
    }
}

TEST (ParameterRampTest, stretchesFollowNewTargetsSetMidRampAndRandomRamps)
{
    juce::Random random (7);

    for (int trial = 0; trial < 300; ++trial)
    {
        const auto numSteps = 2 + random.nextInt (4000);
        const auto scale = std::pow (10.0f, static_cast<float> (random.nextInt (7) - 3));
        const auto pick = [&] { return scale * (random.nextFloat() * 2.0f - 1.0f); };
        const auto start = pick();
        SCOPED_TRACE (testing::Message() << "trial " << trial << ": " << numSteps << " steps from " << start);

        Ramps ramps (numSteps, start);
        const std::vector<int> lengths { 1 + random.nextInt (300), 1 + random.nextInt (20), 1 + random.nextInt (600) };

        for (int retarget = 0; retarget < 3; ++retarget)
        {
            ramps.setTargetValue (pick());
            ramps.expectSameValues (random.nextInt (numSteps + 10), lengths);
        }

        ramps.expectSameValues (numSteps + 10, lengths);
    }
}

TEST (ParameterRampTest, forEachStretchCoversTheBlockWithThePlainRampsValuesInOrder)
{
    struct Case
    {
        int numSteps;
        float start, target;
        size_t numValues;
    };
    // Ramps that end inside a stretch, on a stretch's edge, after the block, and none at all;
    // blocks shorter than a stretch, a whole number of stretches, and in between.
    const Case cases[] { { 960, 0.0f, 1.0f, 1000 }, { 128, 0.2f, -0.7f, 384 }, { 5000, 1.0f, 0.25f, 700 },
                         { 960, 0.5f, 0.5f, 300 }, { 7, -3.0f, 9.5f, 5 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.numSteps << " steps from " << c.start << " to " << c.target << ", " << c.numValues << " values");
        Ramps ramps (c.numSteps, c.start);
        ramps.setTargetValue (c.target);

        size_t expectedStart = 0;
        auto allSame = true;

        ramps.stretched.forEachStretch (c.numValues, [&] (size_t start, const float* values, size_t length)
        {
            EXPECT_EQ (start, expectedStart);
            EXPECT_LE (length, stm::ParameterRamp::stretchSamples);

            for (size_t i = 0; i < length; ++i)
                allSame = allSame && sameBits (values[i], ramps.plain.getNextValue());

            expectedStart += length;
        });

        EXPECT_EQ (expectedStart, c.numValues);
        EXPECT_TRUE (allSame);
        EXPECT_TRUE (sameBits (ramps.stretched.getCurrentValue(), ramps.plain.getCurrentValue()));
    }
}
