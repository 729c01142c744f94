/*
 * Tests the saturation curves as plain functions and the stage that applies them to audio. The
 * curve tests go through one helper that turns control values into drive and blend, and they check
 * reference values, symmetry and ceilings mode by mode. The stage tests share a fixture with a
 * parameter state, an engine and a stage. They set parameters or notify the stage directly, then
 * read its mode gain, the latency it left in the engine or the harmonics of a processed sine.
 */
#include "PlainCurves.h"

#include "core/OrvaneEngine.h"
#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "dsp/SaturationProcessor.h"
#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using testing_support::setParameter;

namespace
{
// The stage's curve with the standard functions, from the control values.
float curve (int mode, float x, float saturation, float oddEvenMix)
{
    // Both controls are bent before they reach the curve: saturation through driveAmount, the
    // blend by squaring, so a control at 0.5 blends only 0.25.
    return plain_curves::productCurves[mode] (x, SaturationProcessor::driveAmount (saturation), oddEvenMix * oddEvenMix);
}

const char* nameOf (int mode)
{
    return rowOf (saturationModeAt (mode)).name;
}

// Each mode's output gain at full blend; no two are alike, so the gain tells which mode is on.
constexpr float gainsAtFullBlend[numSaturationModes] { 1.05f, 1.1f, 1.15f, 1.25f, 1.2f };

// A saturation stage of its own on a processor's parameter state.
class SaturationProcessorTest : public testing::Test
{
protected:
    // The order of these members matters: the engine is built from the processor and the stage
    // from both, and destruction runs the other way round.
    TindleSaturatorAudioProcessor processor;
    OrvaneEngine engine { processor.apvts, processor };
    SaturationProcessor stage { processor.apvts, engine };
};
} // namespace

TEST (SaturationCurveTest, matchesTheReferenceValuesToThreeDecimals)
{
    struct Case
    {
        float x, saturation, oddEvenMix;
        float expected[numSaturationModes];
    };
    const Case cases[] {
        { 0.5f, 0.0f, 0.0f, { 0.468f, 0.607f, 0.645f, 0.370f, 0.463f } },
        { 0.5f, 0.5f, 0.5f, { 0.562f, 0.619f, 0.800f, 0.426f, 0.582f } },
        { -0.5f, 0.5f, 0.5f, { -0.563f, -0.619f, -0.779f, -0.426f, -0.582f } },
        { 0.5f, 1.0f, 1.0f, { 0.855f, 0.630f, 0.900f, 0.473f, 0.720f } },
        { -0.5f, 1.0f, 1.0f, { -1.044f, -0.630f, -0.899f, -0.473f, -0.720f } },
    };

    // Rounding to thousandths allows an exact compare: a whole number divided by 1000 gives the
    // same float as the three-decimal literal.
    for (const auto& c : cases)
        for (int mode = 0; mode < numSaturationModes; ++mode)
            EXPECT_EQ (std::round (curve (mode, c.x, c.saturation, c.oddEvenMix) * 1000.0f) / 1000.0f, c.expected[mode])
                << nameOf (mode) << " x " << c.x << " saturation " << c.saturation << " odd/even " << c.oddEvenMix;
}

TEST (SaturationCurveTest, everyCurveMapsZeroToZero)
{
    for (int mode = 0; mode < numSaturationModes; ++mode)
        for (const auto saturation : { 0.0f, 0.5f, 1.0f })
            for (const auto oddEvenMix : { 0.0f, 0.5f, 1.0f })
                EXPECT_EQ (curve (mode, 0.0f, saturation, oddEvenMix), 0.0f) << nameOf (mode);
}

TEST (SaturationCurveTest, symmetryFollowsTheBlend)
{
    for (int mode = 0; mode < numSaturationModes; ++mode)
    {
        for (const auto x : { 0.05f, 0.3f, 0.9f, 2.5f })
        {
            EXPECT_FLOAT_EQ (curve (mode, -x, 0.7f, 0.0f), -curve (mode, x, 0.7f, 0.0f)) << nameOf (mode);

            // These modes keep their odd symmetry with the blend up. Soft and warm lose it, which
            // the loop further down checks by the outputs for -0.5 and 0.5 no longer cancelling.
            const auto staysOdd = mode == indexOf (SaturationMode::hard) || mode == indexOf (SaturationMode::tube)
                               || mode == indexOf (SaturationMode::bloom);
            if (staysOdd)
            {
                EXPECT_FLOAT_EQ (curve (mode, -x, 0.7f, 0.8f), -curve (mode, x, 0.7f, 0.8f)) << nameOf (mode);
            }
        }
    }

    for (const auto asymmetric : { SaturationMode::soft, SaturationMode::warm })
    {
        const auto mode = indexOf (asymmetric);
        EXPECT_GT (std::abs (curve (mode, -0.5f, 0.7f, 0.8f) + curve (mode, 0.5f, 0.7f, 0.8f)), 0.01f) << nameOf (mode);
    }
}

TEST (SaturationCurveTest, largeInputsApproachEachModesCeiling)
{
    // At zero blend the ceiling belongs to the mode alone: the lowest and the highest drive must
    // end at the same value, so one list serves both.
    const float ceilings[numSaturationModes] { 0.95f, 0.632f, 0.9f, 0.474f, 0.7205f };

    for (int mode = 0; mode < numSaturationModes; ++mode)
        for (const auto saturation : { 0.0f, 1.0f })
        {
            EXPECT_NEAR (curve (mode, 1.0e4f, saturation, 0.0f), ceilings[mode], 1.0e-3f) << nameOf (mode);
            EXPECT_NEAR (curve (mode, -1.0e4f, saturation, 0.0f), -ceilings[mode], 1.0e-3f) << nameOf (mode);
        }
}

TEST (SaturationCurveTest, driveAmountRunsFromATenthToOne)
{
    EXPECT_FLOAT_EQ (SaturationProcessor::driveAmount (0.0f), 0.1f);
    // The three points lie on 0.1 + 0.9 * s^3: at 0.5 that is 0.1 + 0.9 * 0.125 = 0.2125, far
    // below the 0.55 of a straight line.
    EXPECT_FLOAT_EQ (SaturationProcessor::driveAmount (0.5f), 0.2125f);
    EXPECT_FLOAT_EQ (SaturationProcessor::driveAmount (1.0f), 1.0f);
}

TEST_F (SaturationProcessorTest, modeGainRisesWithTheSquaredBlend)
{
    for (int mode = 0; mode < numSaturationModes; ++mode)
    {
        SCOPED_TRACE (nameOf (mode));
        setParameter (processor, ParamIDs::saturationMode, static_cast<float> (mode));

        setParameter (processor, ParamIDs::oddEvenMix, 0.0f);
        EXPECT_EQ (stage.getModeGain(), 1.0f);
        setParameter (processor, ParamIDs::oddEvenMix, 0.5f);
        // With a full-blend gain of 1.2, half blend gives 1 + 0.2 * 0.25 = 1.05.
        EXPECT_FLOAT_EQ (stage.getModeGain(), 1.0f + (gainsAtFullBlend[mode] - 1.0f) * 0.25f);
        setParameter (processor, ParamIDs::oddEvenMix, 1.0f);
        EXPECT_FLOAT_EQ (stage.getModeGain(), gainsAtFullBlend[mode]);
    }
}

TEST_F (SaturationProcessorTest, rawModeValuesAreRoundedAndClamped)
{
    struct Case
    {
        float raw;
        int mode;
    };
    constexpr auto last = numSaturationModes - 1;
    // Rounding comes first, then the clamp: last + 0.6 rounds to last + 1 and is pulled back to
    // last. Neighbouring cases expect different modes, so a call without effect would show up.
    const Case cases[] { { static_cast<float> (last) + 0.6f, last }, { -1.0f, 0 }, { 2.4f, 2 }, { 2.6f, 3 },
                         { static_cast<float> (last) + 5.0f, last }, { 0.49f, 0 } };
    // At zero blend the gain is 1 in every mode, so the blend has to be up for the gain to reveal
    // the mode.
    setParameter (processor, ParamIDs::oddEvenMix, 1.0f);

    for (const auto& c : cases)
    {
        stage.parameterChanged (ParamIDs::saturationMode, c.raw);
        EXPECT_FLOAT_EQ (stage.getModeGain(), gainsAtFullBlend[c.mode]) << c.raw;
        EXPECT_EQ (SaturationProcessor::modeFromRawValue (c.raw), c.mode) << c.raw;
    }
}

TEST_F (SaturationProcessorTest, prepareHandsTheOversamplingLatencyToTheDryPath)
{
    stage.prepare ({ 48000.0, 512, 2 });

    // Two doublings, so 4x, at maximum quality and without padding to a whole-sample latency;
    // hence the rounding in the comparison.
    juce::dsp::Oversampling<float> reference (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    reference.initProcessing (512);
    EXPECT_EQ (engine.getLatencySamples(), juce::roundToInt (reference.getLatencyInSamples()));
}

TEST_F (SaturationProcessorTest, driveAddsOddHarmonicsAndBlendAddsEvenOnes)
{
    constexpr double rate = 48000.0;
    constexpr int length = 16384;
    constexpr double fundamental = 750.0; // a whole number of cycles in the analysed window

    auto harmonics = [&] (float saturation, float oddEvenMix)
    {
        setParameter (processor, ParamIDs::saturationMode, 0.0f);
        setParameter (processor, ParamIDs::saturation, saturation);
        setParameter (processor, ParamIDs::oddEvenMix, oddEvenMix);
        stage.prepare ({ rate, 512, 1 });

        const auto sine = testing_support::makeSine (fundamental, rate, length, 0.5f);
        juce::AudioBuffer<float> buffer (1, length);
        buffer.copyFrom (0, 0, sine.data(), length);
        for (int start = 0; start < length; start += 512)
        {
            juce::dsp::AudioBlock<float> block (buffer);
            auto sub = block.getSubBlock (static_cast<size_t> (start), 512);
            stage.process (juce::dsp::ProcessContextReplacing<float> (sub));
        }

        // Only the second half is measured, which gives filters and smoothers 8192 samples to
        // settle. At 64 samples per cycle it holds 128 cycles of the fundamental, so the harmonics
        // fit it in whole cycles as well.
        const auto* tail = buffer.getReadPointer (0, length / 2);
        return std::pair { testing_support::amplitudeAt (tail, length / 2, 2 * fundamental, rate),
                           testing_support::amplitudeAt (tail, length / 2, 3 * fundamental, rate) };
    };

    // first: second harmonic, second: third harmonic
    const auto clean = harmonics (0.0f, 0.0f);
    const auto driven = harmonics (1.0f, 0.0f);
    const auto blended = harmonics (1.0f, 1.0f);

    EXPECT_GT (driven.second, 4.0 * clean.second);
    // An odd curve makes no even harmonics, so drive without blend must leave the second one close
    // to zero.
    EXPECT_LT (driven.first, 1.0e-3);
    EXPECT_GT (blended.first, 0.01);
}
