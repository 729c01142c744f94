#pragma once

#include <xsimd/xsimd.hpp>

#include <cstddef>

/** The five transfer curves of the saturation stage over whole blocks, for one instruction set.

    Each curve is the same arithmetic as SaturationProcessor::shapeSample, lane by lane, with the
    library's vector exponential, atan and sin. This header is compiled once per instruction set (see
    VectorKernels), so it includes nothing of the framework: an inline function compiled for AVX2
    must never be the copy that a baseline caller ends up with.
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
            case 3:  forEachBatch (samples, drives, numSamples, [blend] (Batch x, Batch d) { return tube (x, d, blend); }); break;
            case 4:  forEachBatch (samples, drives, numSamples, [blend] (Batch x, Batch d) { return bloom (x, d, blend); }); break;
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
        const auto a = xsimd::atan (y) * twoOverPi;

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

    static Batch tube (Batch x, Batch drive, float blend) noexcept
    {
        const auto y = (12.0f * drive + 1.0f) * x;
        const auto z = y / (0.3f * xsimd::abs (y) + 1.0f);
        const auto w = z + xsimd::abs (z) * (0.15f * blend * z);
        return xsimd::atan (1.2f * tanh (w)) * twoOverPi * 0.85f;
    }

    static Batch bloom (Batch x, Batch drive, float blend) noexcept
    {
        const auto y = (6.0f * drive + 1.0f) * x;
        const auto level = xsimd::abs (y);
        const auto r = (0.5f * level * level + 1.0f) * y;

        // With a zero blend the tanh branch and the fold add exactly zero; with a full blend the atan branch does.
        if (blend == 0.0f)
            return 0.9f * tanh (1.1f * (xsimd::atan (r) * twoOverPi));

        const auto tanhBranch = Batch (blend) * tanh (0.8f * r);
        const auto s = blend == 1.0f ? tanhBranch : tanhBranch + (1.0f - blend) * xsimd::atan (r) * twoOverPi;
        const auto t = xsimd::sin ((s * pi) * 2.0f) * level * 0.15f * blend + s;
        return 0.9f * tanh (1.1f * t);
    }

    /** tanh as 1 - 2 / (e^2|x| + 1) with the sign of x: one exponential and one division. Near 0
        its error is a rounding of 1, about 1e-7 absolute, which the curves can afford. */
    static Batch tanh (Batch x) noexcept
    {
        const auto magnitude = 1.0f - 2.0f / (xsimd::exp (2.0f * xsimd::abs (x)) + 1.0f);
        return xsimd::copysign (magnitude, x);
    }

private:
    static constexpr float twoOverPi = 0.63661975f;
    static constexpr float pi = 3.1415927f;
    static constexpr float knee = 0.7f;
    static constexpr float slopeAboveKnee = 0.3f;

    // Whole batches in place, then the rest through a zero-padded batch.
    template <typename Curve>
    static void forEachBatch (float* samples, const float* drives, std::size_t numSamples, Curve curve) noexcept
    {
        std::size_t i = 0;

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
