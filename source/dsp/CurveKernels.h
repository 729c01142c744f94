#pragma once

#include <xsimd/xsimd.hpp>

#include <cstddef>
#include <cstdint>

/** The five transfer curves of the saturation stage over whole blocks, for one instruction set.

    Each curve is the same arithmetic as SaturationProcessor::shapeSample, lane by lane, with
    vector forms of tanh, atan, sin and exp that stay within about 1e-7 of the standard ones, so
    that every curve stays within 2e-6 of its plain form. This header is compiled once per
    instruction set (see VectorKernels), so it includes nothing of the framework: an inline
    function compiled for AVX2 must never be the copy that a baseline caller ends up with.
*/
template <class Arch>
struct CurveKernels
{
    using Batch = xsimd::batch<float, Arch>;

    /** samples[i] = f(samples[i]) for the mode's curve with drive amount drives[i] and blend b. */
    static void shape (int mode, float* samples, const float* drives, std::size_t numSamples, float blend) noexcept
    {
        switch (mode)
        {
            case 1:  forEachBatch (samples, drives, numSamples, [blend] (Batch x, Batch d) { return hard (x, d, blend); }); break;
            case 2:  forEachBatch (samples, drives, numSamples, [blend] (Batch x, Batch d) { return warm (x, d, blend); }); break;
            case 3:
                forEachBatchInTwoPasses (samples, drives, numSamples,
                                         [blend] (Batch x, Batch d) { return tubeCompress (x, d, blend); },
                                         [] (Batch, Batch, Batch compressed) { return tubeOutput (compressed); });
                break;
            case 4:
                forEachBatchInTwoPasses (samples, drives, numSamples,
                                         [blend] (Batch x, Batch d) { return bloomBlend (x, d, blend); },
                                         [blend] (Batch x, Batch d, Batch s) { return bloomFold (x, d, s, blend); });
                break;
            default: forEachBatch (samples, drives, numSamples, [blend] (Batch x, Batch d) { return soft (x, d, blend); }); break;
        }
    }

    static Batch soft (Batch x, Batch drive, float blend) noexcept
    {
        const auto v = (8.0f * drive * drive + 1.0f) * x;

        // A zero blend term adds exactly zero, so the tanh calls it would cost are skipped.
        if (blend == 0.0f)
            return 0.95f * tanh (v);

        const auto bias = blend * 0.1f * drive;
        const auto biased = Batch (blend) * (tanh (v + bias) - tanh (bias));

        if (blend == 1.0f)
            return 0.95f * biased;

        return 0.95f * (biased + (1.0f - blend) * tanh (v));
    }

    static Batch hard (Batch x, Batch drive, float blend) noexcept
    {
        const auto preGain = (0.5f * blend + 0.5f) * 4.0f + 2.0f;
        const auto y = (20.0f * drive + 1.0f) * x * preGain;
        const auto a = atan (y) * twoOverPi;

        const auto magnitude = xsimd::abs (a);
        const auto aboveKnee = (magnitude - knee) * slopeAboveKnee + knee;
        return 0.8f * xsimd::select (magnitude > knee, xsimd::select (a > 0.0f, aboveKnee, -aboveKnee), a);
    }

    static Batch warm (Batch x, Batch drive, float blend) noexcept
    {
        const auto y = (8.0f * drive + 1.0f) * x;
        const auto halfWaveGain = xsimd::select (y > 0.0f, Batch (1.0f + 0.2f * blend), Batch (1.0f - 0.2f * blend * 0.5f));
        return 0.9f * tanh (y * halfWaveGain);
    }

    // TUBE's first half: the rational compressor, the signed quadratic term and the tanh.
    static Batch tubeCompress (Batch x, Batch drive, float blend) noexcept
    {
        const auto y = (12.0f * drive + 1.0f) * x;
        const auto z = y / (0.3f * xsimd::abs (y) + 1.0f);
        const auto w = z + xsimd::abs (z) * (0.15f * blend * z);
        return tanh (w);
    }

    // TUBE's second half: the arctangent stage.
    static Batch tubeOutput (Batch compressed) noexcept
    {
        return atan (1.2f * compressed) * twoOverPi * 0.85f;
    }

    // BLOOM's first half: the blend s of tanh and atan of the cubic expansion.
    static Batch bloomBlend (Batch x, Batch drive, float blend) noexcept
    {
        const auto y = (6.0f * drive + 1.0f) * x;
        const auto level = xsimd::abs (y);
        const auto r = (0.5f * level * level + 1.0f) * y;

        // A zero blend weight adds exactly zero to the sum, so its branch is skipped.
        if (blend == 0.0f)
            return atan (r) * twoOverPi;

        const auto tanhBranch = Batch (blend) * preciseTanh (0.8f * r);
        return blend == 1.0f ? tanhBranch : tanhBranch + (1.0f - blend) * atan (r) * twoOverPi;
    }

    // BLOOM's second half: the level-proportional sine fold of s, then the output tanh.
    static Batch bloomFold (Batch x, Batch drive, Batch s, float blend) noexcept
    {
        const auto level = xsimd::abs ((6.0f * drive + 1.0f) * x);

        // With a zero blend the fold adds exactly zero.
        if (blend == 0.0f)
            return 0.9f * tanh (1.1f * s);

        const auto t = sinOfSmallAngle ((s * pi) * 2.0f) * level * 0.15f * blend + s;
        return 0.9f * tanh (1.1f * t);
    }

    /** atan through one division: |x| or 1/|x|, whichever is at most 1, into the odd polynomial
        of degree 17 of Abramowitz and Stegun (4.4.49, 2e-8 before rounding), then pi/2 minus it
        (pi/2 in two parts) for |x| > 1. */
    static Batch atan (Batch x) noexcept
    {
        constexpr float halfPiHigh = 1.5703125f;
        constexpr float halfPiLow = 4.8382679489661923e-4f; // pi/2 - halfPiHigh

        const auto magnitude = xsimd::abs (x);
        const auto u = xsimd::min (magnitude, Batch (1.0f)) / xsimd::max (magnitude, Batch (1.0f));
        const auto z = u * u;

        auto series = xsimd::fma (z, Batch (0.0028662257f), Batch (-0.0161657367f));
        series = xsimd::fma (z, series, Batch (0.0429096138f));
        series = xsimd::fma (z, series, Batch (-0.0752896400f));
        series = xsimd::fma (z, series, Batch (0.1065626393f));
        series = xsimd::fma (z, series, Batch (-0.1420889944f));
        series = xsimd::fma (z, series, Batch (0.1999355085f));
        series = xsimd::fma (z, series, Batch (-0.3333314528f));
        const auto angle = xsimd::fma (u * z, series, u);

        const auto unfolded = xsimd::select (magnitude > 1.0f, (halfPiHigh - angle) + halfPiLow, angle);
        return xsimd::copysign (unfolded, x);
    }

    /** tanh as a rational function of odd degree 13 over even degree 6 (the well-known fit that
        Eigen uses), exact to 4e-8 before rounding; beyond |x| = 7.9 tanh is 1 in float. One
        division and a dozen multiply-adds, where the exponential form costs twice as much. */
    static Batch tanh (Batch x) noexcept
    {
        const auto clamped = xsimd::clip (x, Batch (-7.90531110763549805f), Batch (7.90531110763549805f));
        const auto x2 = clamped * clamped;

        auto numerator = xsimd::fma (x2, Batch (-2.76076847742355e-16f), Batch (2.00018790482477e-13f));
        numerator = xsimd::fma (x2, numerator, Batch (-8.60467152213735e-11f));
        numerator = xsimd::fma (x2, numerator, Batch (5.12229709037114e-08f));
        numerator = xsimd::fma (x2, numerator, Batch (1.48572235717979e-05f));
        numerator = xsimd::fma (x2, numerator, Batch (6.37261928875436e-04f));
        numerator = xsimd::fma (x2, numerator, Batch (4.89352455891786e-03f));

        auto denominator = xsimd::fma (x2, Batch (1.19825839466702e-06f), Batch (1.18534705686654e-04f));
        denominator = xsimd::fma (x2, denominator, Batch (2.26843463243900e-03f));
        denominator = xsimd::fma (x2, denominator, Batch (4.89352518554385e-03f));

        return clamped * numerator / denominator;
    }

    /** tanh as 1 - 2 / (e^2|x| + 1) with the sign of x: about 6e-8 absolute, for the one place
        where an error is magnified, BLOOM's fold, which multiplies its input's error by up to 26. */
    static Batch preciseTanh (Batch x) noexcept
    {
        // Beyond |x| = 20 tanh is 1 in float; the cap keeps e^2|x| finite.
        const auto twiceMagnitude = xsimd::min (2.0f * xsimd::abs (x), Batch (40.0f));
        const auto magnitude = 1.0f - 2.0f / (exponential (twiceMagnitude) + 1.0f);
        return xsimd::copysign (magnitude, x);
    }

    /** e^x for 0 <= x <= 40: x = k ln 2 + r with |r| <= ln 2 / 2 (ln 2 in two parts), e^r by its
        Taylor series to r^7 (below 1e-8 relative), and 2^k written into the exponent. */
    static Batch exponential (Batch x) noexcept
    {
        constexpr float log2e = 1.44269504088896341f;
        constexpr float ln2High = 0.693359375f;
        constexpr float ln2Low = -2.12194440e-4f; // ln 2 - ln2High

        const auto k = xsimd::nearbyint (x * log2e);
        const auto r = (x - k * ln2High) - k * ln2Low;

        auto series = xsimd::fma (r, Batch (1.0f / 5040.0f), Batch (1.0f / 720.0f));
        series = xsimd::fma (r, series, Batch (1.0f / 120.0f));
        series = xsimd::fma (r, series, Batch (1.0f / 24.0f));
        series = xsimd::fma (r, series, Batch (1.0f / 6.0f));
        series = xsimd::fma (r, series, Batch (0.5f));
        series = xsimd::fma (r, series, Batch (1.0f));
        series = xsimd::fma (r, series, Batch (1.0f));

        using Integers = xsimd::batch<std::int32_t, Arch>;
        const auto powerOfTwo = xsimd::bitwise_cast<Batch> ((xsimd::to_int (k) + Integers (127)) << 23);
        return series * powerOfTwo;
    }

    /** sin for |x| up to a few turns (the fold's angle is at most 2 pi): one turn taken off in
        two parts, the half-turn folded onto -pi/2..pi/2, then the odd Taylor series to x^13,
        whose remainder there is below 1e-9. */
    static Batch sinOfSmallAngle (Batch x) noexcept
    {
        constexpr float twoPiHigh = 6.28125f;                 // few mantissa bits: turns * twoPiHigh is exact
        constexpr float twoPiLow = 1.9353071795864769e-3f;    // 2 pi - twoPiHigh
        constexpr float piHigh = 3.140625f;
        constexpr float piLow = 9.67653589793e-4f;            // pi - piHigh
        constexpr float inverseTwoPi = 0.15915494309189535f;

        const auto turns = xsimd::nearbyint (x * inverseTwoPi);
        auto r = (x - turns * twoPiHigh) - turns * twoPiLow;

        // sin (pi - r) = sin r: fold the outer quarter-turns back towards 0.
        const auto sign = xsimd::copysign (Batch (1.0f), r);
        r = xsimd::select (xsimd::abs (r) > 0.5f * pi, (sign * piHigh - r) + sign * piLow, r);

        const auto r2 = r * r;
        auto series = Batch (1.0f / 6227020800.0f);
        series = series * r2 - 1.0f / 39916800.0f;
        series = series * r2 + 1.0f / 362880.0f;
        series = series * r2 - 1.0f / 5040.0f;
        series = series * r2 + 1.0f / 120.0f;
        series = series * r2 - 1.0f / 6.0f;
        return r + r * r2 * series;
    }

private:
    static constexpr float twoOverPi = 0.63661975f;
    static constexpr float pi = 3.1415927f;
    static constexpr float knee = 0.7f;
    static constexpr float slopeAboveKnee = 0.3f;

    // The chains of dependent operations of TUBE and BLOOM are longer than the processor can look
    // ahead, so their two halves run as two passes over stretches of the block, through a buffer on the stack.
    template <typename First, typename Second>
    static void forEachBatchInTwoPasses (float* samples, const float* drives, std::size_t numSamples,
                                         First first, Second second) noexcept
    {
        constexpr std::size_t stretch = 256;
        alignas (64) float between[stretch];
        const auto wholeBatches = numSamples - numSamples % Batch::size;
        std::size_t start = 0;

        while (start < wholeBatches)
        {
            const auto length = wholeBatches - start < stretch ? wholeBatches - start : stretch;

            for (std::size_t i = 0; i < length; i += Batch::size)
                first (Batch::load_unaligned (samples + start + i), Batch::load_unaligned (drives + start + i)).store_aligned (between + i);

            for (std::size_t i = 0; i < length; i += Batch::size)
                second (Batch::load_unaligned (samples + start + i), Batch::load_unaligned (drives + start + i), Batch::load_aligned (between + i))
                    .store_unaligned (samples + start + i);

            start += length;
        }

        forEachBatch (samples + start, drives + start, numSamples - start,
                      [&] (Batch x, Batch d) { return second (x, d, first (x, d)); });
    }

    // Whole batches in place, then the rest through a zero-padded batch. Each curve is one long
    // chain of dependent operations, so two batches go through it side by side.
    template <typename Curve>
    static void forEachBatch (float* samples, const float* drives, std::size_t numSamples, Curve curve) noexcept
    {
        constexpr auto size = Batch::size;
        std::size_t i = 0;

        for (; i + 2 * size <= numSamples; i += 2 * size)
        {
            const auto first = curve (Batch::load_unaligned (samples + i), Batch::load_unaligned (drives + i));
            const auto second = curve (Batch::load_unaligned (samples + i + size), Batch::load_unaligned (drives + i + size));
            first.store_unaligned (samples + i);
            second.store_unaligned (samples + i + size);
        }

        for (; i + Batch::size <= numSamples; i += Batch::size)
            curve (Batch::load_unaligned (samples + i), Batch::load_unaligned (drives + i)).store_unaligned (samples + i);

        if (i == numSamples)
            return;

        alignas (64) float restSamples[Batch::size] {};
        alignas (64) float restDrives[Batch::size] {};
        const auto rest = numSamples - i;

        for (std::size_t k = 0; k < rest; ++k)
        {
            restSamples[k] = samples[i + k];
            restDrives[k] = drives[i + k];
        }

        curve (Batch::load_aligned (restSamples), Batch::load_aligned (restDrives)).store_aligned (restSamples);

        for (std::size_t k = 0; k < rest; ++k)
            samples[i + k] = restSamples[k];
    }
};
