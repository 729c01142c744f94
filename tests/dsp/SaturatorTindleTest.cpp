/*
 * Tests a saturator that mixes the input with its square and sends the mix through a power curve.
 * With d = blend * x^2 + (1 - blend) * x, the output is 1 - (1 - |d|)^exponent, carrying the sign
 * of d. processSample applies new settings at once, while process glides towards them sample by
 * sample unless reset has ended the glides.
 */
#include "dsp/SaturatorTindle.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (SaturatorTindleTest, exponentRisesWithTheFourthPowerOfTheAmount)
{
    struct Case
    {
        float amount;
        float exponent;
    };
    // The values fit (1 + 2 * amount)^4: 2^4 = 16 at half and 3^4 = 81 at full.
    const Case cases[] = { { 0.0f, 1.0f }, { 0.5f, 16.0f }, { 1.0f, 81.0f } };

    for (const auto& c : cases)
    {
        stm::SaturatorTindle saturator;
        saturator.setParameters (0.3f, c.amount);
        EXPECT_FLOAT_EQ (saturator.getExponent(), c.exponent) << c.amount;
        EXPECT_FLOAT_EQ (saturator.getBlend(), 0.3f);
    }
}

TEST (SaturatorTindleTest, transferFollowsThePowerLaw)
{
    struct Case
    {
        float blend;
        float amount;
        float input;
        float output;
    };
    const auto k = 81.0f;
    const Case cases[] = {
        // Exponent 1 with the odd term alone passes the clamped input.
        { 0.0f, 0.0f, 0.3f, 0.3f },
        { 0.0f, 0.0f, -0.7f, -0.7f },
        { 0.0f, 0.0f, 3.0f, 1.0f },
        { 0.0f, 0.0f, -5.0f, -1.0f },
        // Exponent 81: just below the rail.
        { 0.0f, 1.0f, 0.1f, 1.0f - std::pow (0.9f, k) },
        { 0.0f, 1.0f, -0.1f, -(1.0f - std::pow (0.9f, k)) },
        // The even term squares first: both signs give the same output.
        { 1.0f, 0.5f, 0.5f, 1.0f - std::pow (0.75f, 16.0f) },
        { 1.0f, 0.5f, -0.5f, 1.0f - std::pow (0.75f, 16.0f) },
        // A blended value of exactly 0 takes the negative branch and gives 0.
        { 0.0f, 0.7f, 0.0f, 0.0f },
        { 0.5f, 0.0f, 0.4f, 0.5f * 0.16f + 0.5f * 0.4f },
    };

    for (const auto& c : cases)
    {
        stm::SaturatorTindle saturator;
        saturator.setParameters (c.blend, c.amount);
        EXPECT_NEAR (saturator.processSample (c.input), c.output, 1.0e-6f)
            << "blend " << c.blend << ", amount " << c.amount << ", input " << c.input;
    }

    stm::SaturatorTindle saturator;
    saturator.setParameters (0.2f, 0.6f);
    EXPECT_EQ (saturator.processSample (3.0f), saturator.processSample (1.0f));
    // 0.9^81 is about 0.0002, large enough for the expected value above to stay distinct from 1 in
    // a float.
    EXPECT_LT (1.0f - std::pow (0.9f, k), 1.0f);
}

TEST (SaturatorTindleTest, processGlidesBothSettingsPerSample)
{
    stm::SaturatorTindle saturator;
    saturator.prepare ({ 48000.0, 8, 2 });
    saturator.setParameters (0.02f, 0.0f);

    // The rampers start at 0: the exponent reaches 1 after ten samples, the blend 0.02 after two.
    juce::AudioBuffer<float> buffer (2, 12);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 12; ++i)
            buffer.setSample (channel, i, 0.5f);

    juce::dsp::AudioBlock<float> block (buffer);
    saturator.process (juce::dsp::ProcessContextReplacing<float> (block));

    for (int i = 0; i < 12; ++i)
    {
        // The rampers step before the sample is shaped, hence i + 1. The first sample has exponent
        // 0.1 and blend 0.01, so d is 0.4975 and the output about 0.067.
        const auto exponent = std::min (0.1f * static_cast<float> (i + 1), 1.0f);
        const auto blend = std::min (0.01f * static_cast<float> (i + 1), 0.02f);
        const auto d = 0.25f * blend + (1.0f - blend) * 0.5f;
        const auto expected = 1.0f - std::pow (1.0f - d, exponent);
        EXPECT_NEAR (buffer.getSample (0, i), expected, 1.0e-4f) << i;
        // One ramp step serves both channels; a step per channel would make them differ during the
        // glide.
        EXPECT_EQ (buffer.getSample (1, i), buffer.getSample (0, i)) << i;
    }

    EXPECT_NEAR (saturator.getExponent(), 1.0f, 1.0e-6f);
}

TEST (SaturatorTindleTest, resetEndsTheGlides)
{
    stm::SaturatorTindle saturator;
    saturator.setParameters (1.0f, 1.0f);
    // Without this the first sample would be shaped at exponent 0.1 and blend 0.01, and -0.5 would
    // stay negative. At full blend its square, 0.25, gives a positive output.
    saturator.reset();

    juce::AudioBuffer<float> buffer (1, 1);
    buffer.setSample (0, 0, -0.5f);
    juce::dsp::AudioBlock<float> block (buffer);
    saturator.process (juce::dsp::ProcessContextReplacing<float> (block));

    EXPECT_FLOAT_EQ (saturator.getExponent(), 81.0f);
    EXPECT_FLOAT_EQ (saturator.getBlend(), 1.0f);
    EXPECT_NEAR (buffer.getSample (0, 0), 1.0f - std::pow (0.75f, 81.0f), 1.0e-6f);
}
