#include "PlainCurves.h"

#include "dsp/SaturationProcessor.h"
#include "dsp/VectorKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using InstructionSet = VectorKernels::InstructionSet;

const char* nameOfMode (int mode)
{
    return rowOf (saturationModeAt (mode)).name;
}

// How far a block kernel may stray from the plain single-precision curve.
constexpr float curveTolerance = 2.0e-6f;

// Baseline is listed without asking, and the first test checks that it really is available. On a
// machine without the wider sets the loops shrink to baseline, so a pass there says nothing about
// AVX2 or AVX-512.
std::vector<InstructionSet> availableInstructionSets()
{
    std::vector<InstructionSet> sets { InstructionSet::baseline };

    for (const auto set : { InstructionSet::avx2, InstructionSet::avx512 })
        if (VectorKernels::isAvailable (set))
            sets.push_back (set);

    return sets;
}

const char* nameOf (InstructionSet set)
{
    switch (set)
    {
        case InstructionSet::baseline: return "baseline";
        case InstructionSet::avx2: return "AVX2";
        case InstructionSet::avx512: return "AVX-512";
    }

    return "unknown";
}

// Inputs -4..4 in steps of 1/1024, plus a few that are not a whole number of batches long.
std::vector<float> denseInputs()
{
    std::vector<float> inputs;

    // Dividing by 1024 is exact in a float, so these 8193 inputs carry no rounding of their own.
    // With the two below there are 8195, which leaves a remainder of 3 after batches of 4, 8 or
    // 16.
    for (int i = -4096; i <= 4096; ++i)
        inputs.push_back (static_cast<float> (i) / 1024.0f);

    // Squaring this underflows to zero, although the value itself is still a normal float.
    inputs.push_back (1.0e-30f);
    inputs.push_back (-3.3e-7f);
    return inputs;
}

// The glue's per-sample decibel work, written out plainly with the standard functions.
float plainReductionTarget (float envelope, float amount)
{
    // The ratio runs from 3 to 8 with the amount, so the slope goes from 1 - 1/3 = 0.667 to 1 -
    // 1/8 = 0.875.
    const auto slope = 1.0f - 1.0f / (3.0f + 5.0f * amount);
    // The logarithm of zero is minus infinity and of a negative number NaN, so both take the -100
    // dB floor directly.
    const auto envelopeDb = envelope > 0.0f ? std::max (20.0f * std::log10 (envelope), -100.0f) : -100.0f;
    const auto over = envelopeDb + 12.0f;

    if (over > 1.5f)
        return slope * over;

    // Inside the 3 dB knee the squared factor grows from 0 to 1, so the curve meets zero at -1.5
    // and the straight line at +1.5. Below the threshold the target is slightly negative: at over
    // = -0.5 it is slope * 1/9 * -0.5, about -0.056 * slope.
    if (over > -1.5f)
        return slope * ((over + 1.5f) / 3.0f) * ((over + 1.5f) / 3.0f) * over;

    return 0.0f;
}

// Drives the sample up, turns it down by the reduction, adds a level-dependent term, then applies
// make-up gain and the ceiling. The order matters, because the added term depends on the reduced
// level.
float plainApplyReduction (float sample, float reductionDb, float amount)
{
    if (amount <= 0.0f)
        return sample;

    // At or below -100 dB the gain is exactly 0 rather than a tiny number, which is what lets the
    // extreme cases expect true silence.
    const auto gain = [] (float db) { return db > -100.0f ? std::pow (10.0f, db * 0.05f) : 0.0f; };

    auto x = (1.0f + 3.0f * amount) * sample;
    x *= gain (-reductionDb);
    // The factor takes the sign of x, so the term pushes both halves of the wave outwards: at
    // amount 1, x = 1 becomes 1.036 and x = -1 becomes -1.036.
    x += 0.3f * x * x * (x >= 0.0f ? 0.12f * amount : -0.12f * amount);
    // This gain cancels the one applied above while neither reaches the floor. What remains of the
    // reduction is its effect on the squared term.
    x *= (1.0f + 0.29999995f * amount) * gain (reductionDb);

    if (std::abs (x) > 0.95f)
    {
        const auto excess = std::abs (x) - 0.95f;
        // The part above 0.95 is squeezed towards a limit of 0.05: an excess of 0.05 adds 0.025,
        // and a huge one brings the result close to 1.
        const auto limited = 0.95f + excess / (excess / 0.05f + 1.0f);
        x = x >= 0.0f ? limited : -limited;
    }

    return x;
}
} // namespace

TEST (VectorKernelsTest, choosesAnAvailableInstructionSet)
{
    // No set is passed, so this exercises the constructor's own choice; the tests below name the
    // set they want.
    const VectorKernels kernels;
    EXPECT_TRUE (VectorKernels::isAvailable (kernels.getInstructionSet()));
    EXPECT_TRUE (VectorKernels::isAvailable (InstructionSet::baseline));
}

TEST (VectorKernelsTest, theCurvesOnOneFloatAreThePlainCurves)
{
    // With the standard functions the one definition of each curve does what the plain form
    // does, in the same order: only a zero's sign may differ where a term is skipped.
    const auto inputs = denseInputs();

    for (int mode = 0; mode < numSaturationModes; ++mode)
    {
        auto worst = 0.0f;

        for (const auto saturation : { 0.0f, 0.3f, 1.0f })
            for (const auto oddEvenMix : { 0.0f, 0.45f, 1.0f })
            {
                const auto drive = SaturationProcessor::driveAmount (saturation);
                const auto blend = oddEvenMix * oddEvenMix;

                for (const auto x : inputs)
                    worst = std::max (worst, std::abs (plain_curves::productCurves[mode] (x, drive, blend)
                                                       - plain_curves::referenceCurves[mode] (x, drive, blend)));
            }

        // The tolerance is zero on purpose. Subtracting zeros of opposite sign gives a zero that
        // compares equal, so the permitted sign difference passes.
        EXPECT_EQ (worst, 0.0f) << nameOfMode (mode);
    }
}

TEST (VectorKernelsTest, everyCurveStaysWithinTwoMillionthsOfThePlainCurve)
{
    const auto inputs = denseInputs();
    std::vector<float> samples (inputs.size());
    // "saturation" and "oddEvenMix" from 0 to 1 in steps of 1/16.
    std::vector<float> controls;
    for (int i = 0; i <= 16; ++i)
        controls.push_back (static_cast<float> (i) / 16.0f);

    for (const auto set : availableInstructionSets())
    {
        const VectorKernels kernels (set);

        for (int mode = 0; mode < numSaturationModes; ++mode)
        {
            auto worst = 0.0f;

            for (const auto saturation : controls)
            {
                const auto drive = SaturationProcessor::driveAmount (saturation);
                const std::vector<float> drives (inputs.size(), drive);

                for (const auto oddEvenMix : controls)
                {
                    const auto blend = oddEvenMix * oddEvenMix;
                    // shapeCurve works in place, so the inputs must be restored before each of the
                    // 17 * 17 control pairs, or curves would be applied on top of each other.
                    samples = inputs;
                    kernels.shapeCurve (mode, samples.data(), drives.data(), samples.size(), blend);

                    for (size_t i = 0; i < inputs.size(); ++i)
                        worst = std::max (worst, std::abs (samples[i] - plain_curves::referenceCurves[mode] (inputs[i], drive, blend)));
                }
            }

            EXPECT_LE (worst, curveTolerance) << nameOfMode (mode) << " " << nameOf (set);
        }
    }
}

TEST (VectorKernelsTest, everyCurveFollowsThePlainCurveForVeryLargeInputs)
{
    // Far beyond any level the oversampler delivers: the curves' saturated ends, and for TUBE the
    // very end of the range its compressed signal can reach.
    std::vector<float> inputs;
    // Seven magnitudes in both signs make 14 samples, fewer than the 16 floats an AVX-512 register
    // holds. Squaring 1.0e30 overflows a float, so an unguarded intermediate square would show
    // here.
    for (const auto magnitude : { 4.5f, 8.0f, 30.0f, 1.0e3f, 1.0e6f, 1.0e12f, 1.0e30f })
    {
        inputs.push_back (magnitude);
        inputs.push_back (-magnitude);
    }

    for (const auto set : availableInstructionSets())
    {
        const VectorKernels kernels (set);

        for (int mode = 0; mode < numSaturationModes; ++mode)
            for (const auto saturation : { 0.0f, 0.5f, 1.0f })
                for (const auto oddEvenMix : { 0.0f, 0.5f, 1.0f })
                {
                    const auto drive = SaturationProcessor::driveAmount (saturation);
                    const auto blend = oddEvenMix * oddEvenMix;
                    const std::vector<float> drives (inputs.size(), drive);
                    auto samples = inputs;
                    kernels.shapeCurve (mode, samples.data(), drives.data(), samples.size(), blend);

                    for (size_t i = 0; i < inputs.size(); ++i)
                        EXPECT_NEAR (samples[i], plain_curves::referenceCurves[mode] (inputs[i], drive, blend), curveTolerance)
                            << nameOfMode (mode) << " " << nameOf (set) << " x " << inputs[i] << " saturation " << saturation
                            << " oddEvenMix " << oddEvenMix;
                }
    }
}

TEST (VectorKernelsTest, eachSampleUsesItsOwnDrive)
{
    // A drive ramp across the block, as while "saturation" moves, over an odd length.
    constexpr size_t length = 1003;
    std::vector<float> inputs (length), drives (length);

    for (size_t i = 0; i < length; ++i)
    {
        inputs[i] = 0.8f * std::sin (0.05f * static_cast<float> (i));
        // Dividing by length - 1 makes the ramp reach exactly 1 on the last sample. A kernel that
        // reused one drive for a whole batch would drift from the reference.
        drives[i] = SaturationProcessor::driveAmount (static_cast<float> (i) / static_cast<float> (length - 1));
    }

    for (const auto set : availableInstructionSets())
    {
        const VectorKernels kernels (set);

        for (int mode = 0; mode < numSaturationModes; ++mode)
        {
            auto samples = inputs;
            kernels.shapeCurve (mode, samples.data(), drives.data(), length, 0.3f);

            for (size_t i = 0; i < length; ++i)
                ASSERT_NEAR (samples[i], plain_curves::referenceCurves[mode] (inputs[i], drives[i], 0.3f), curveTolerance)
                    << nameOfMode (mode) << " " << nameOf (set) << " sample " << i;
        }
    }
}

TEST (VectorKernelsTest, aPairIsShapedAsEachChannelAlone)
{
    // Lengths around whole batches of every instruction set and their multiples, with a drive
    // ramp and different signals in the two channels: a lane or a drive crossed between the
    // channels, or a rest handled apart, changes a value.
    for (const auto set : availableInstructionSets())
    {
        const VectorKernels kernels (set);

        for (const size_t length : { 1u, 3u, 4u, 7u, 8u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u, 100u, 256u, 261u })
        {
            std::vector<float> left (length), right (length), drives (length);

            for (size_t i = 0; i < length; ++i)
            {
                left[i] = 1.3f * std::sin (0.11f * static_cast<float> (i));
                right[i] = -0.9f * std::cos (0.07f * static_cast<float> (i) + 0.4f);
                drives[i] = SaturationProcessor::driveAmount (static_cast<float> (i + 1) / static_cast<float> (length));
            }

            for (int mode = 0; mode < numSaturationModes; ++mode)
            {
                auto pairLeft = left, pairRight = right, aloneLeft = left, aloneRight = right;
                kernels.shapeCurvePair (mode, pairLeft.data(), pairRight.data(), drives.data(), length, 0.3f);
                kernels.shapeCurve (mode, aloneLeft.data(), drives.data(), length, 0.3f);
                kernels.shapeCurve (mode, aloneRight.data(), drives.data(), length, 0.3f);

                for (size_t i = 0; i < length; ++i)
                {
                    ASSERT_EQ (pairLeft[i], aloneLeft[i]) << nameOfMode (mode) << " " << nameOf (set) << " length " << length << " sample " << i;
                    ASSERT_EQ (pairRight[i], aloneRight[i]) << nameOfMode (mode) << " " << nameOf (set) << " length " << length << " sample " << i;
                }
            }
        }
    }
}

TEST (VectorKernelsTest, glueTargetsFollowThePlainLogarithm)
{
    // Envelopes from silence to +30 dB, across the knee, at several amounts.
    std::vector<float> envelopes { 0.0f, 1.0e-12f };
    // Steps of 0.1 dB: i = -1000 gives 10^-5, or -100 dB, and i = 300 gives 10^1.5, or +30 dB.
    for (int i = -1000; i <= 300; ++i)
        envelopes.push_back (std::pow (10.0f, static_cast<float> (i) * 0.005f));

    for (const auto set : availableInstructionSets())
    {
        const VectorKernels kernels (set);

        for (const auto amount : { 0.01f, 0.15f, 0.5f, 1.0f })
        {
            const std::vector<float> amounts (envelopes.size(), amount);
            std::vector<float> targets (envelopes.size());
            kernels.glueReductionTargets (envelopes.data(), amounts.data(), targets.data(), envelopes.size());

            // Targets are decibels and reach 0.875 * 42 = 36.75, where neighbouring floats are
            // already about 3.8e-6 apart, so the curves' tolerance would be too tight.
            for (size_t i = 0; i < envelopes.size(); ++i)
                ASSERT_NEAR (targets[i], plainReductionTarget (envelopes[i], amount), 1.0e-4f)
                    << nameOf (set) << " envelope " << envelopes[i] << " amount " << amount;
        }
    }
}

TEST (VectorKernelsTest, glueReductionMatchesThePlainPowersOfTen)
{
    struct Case
    {
        float sample, reductionDb, amount;
    };
    // The first five cases are checked again by index at the end of the test, so new ones belong
    // after them.
    std::vector<Case> cases {
        { 0.5f, 3.0f, 0.0f },     // amount 0 passes the sample unchanged
        { -0.7f, 6.0f, -0.1f },
        { 0.9f, 120.0f, 0.5f },   // a reduction beyond the floor silences the sample
        { -0.9f, -120.0f, 0.5f }, // and so does a boost beyond it
        { 10.0f, 0.0f, 1.0f },    // the ceiling
    };

    for (int i = 0; i < 997; ++i)
    {
        const auto position = static_cast<float> (i) / 996.0f;
        // The reduction runs from -0.05 to 39.95 dB, packed towards the small values. Its start
        // lies just below the lowest target the knee can give, about -0.049 at amount 1.
        cases.push_back ({ 2.0f * std::sin (37.0f * position), -0.05f + 40.0f * position * position, 0.01f + 0.99f * position });
    }

    std::vector<float> samples, reductions, amounts;
    for (const auto& c : cases)
    {
        samples.push_back (c.sample);
        reductions.push_back (c.reductionDb);
        amounts.push_back (c.amount);
    }

    for (const auto set : availableInstructionSets())
    {
        auto processed = samples;
        VectorKernels (set).glueApplyReduction (processed.data(), reductions.data(), amounts.data(), processed.size());

        for (size_t i = 0; i < cases.size(); ++i)
            ASSERT_NEAR (processed[i], plainApplyReduction (cases[i].sample, cases[i].reductionDb, cases[i].amount), curveTolerance)
                << nameOf (set) << " case " << i;

        // The bypass and silence cases must be exact, even though they share a block with samples
        // that are processed normally. The kernel therefore has to decide sample by sample.
        EXPECT_EQ (processed[0], 0.5f);
        EXPECT_EQ (processed[1], -0.7f);
        EXPECT_EQ (processed[2], 0.0f);
        EXPECT_EQ (processed[3], 0.0f);
        // The sample 10 is driven to 40, grows to 97.6 and then to about 126.9 before the ceiling
        // brings it to roughly 0.99998.
        EXPECT_LT (processed[4], 1.0f);
        EXPECT_GT (processed[4], 0.99f);
    }
}
