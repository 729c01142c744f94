#pragma once

/** The transfer curves of the saturation modes (SaturationMode), each written once for any sample type:
    a float, or a batch of floats that the vector kernels take through a curve lane by lane.

    Math supplies the functions the curves call, for that sample type: tanh, atan, abs and select;
    scaledTanh (x, a, c) = c tanh (a x) for constant a and c, whose scales a vector form folds into
    its constants; offsetTanh (x, o) = tanh (x + o) - tanh (o), which a vector form computes
    together more cheaply; tubeArc (w) = 0.85 (2/pi) atan (1.2 tanh w), TUBE's output stage as one
    function, which a vector form fits as a whole; kneeArc (y), HARD's arctangent a = (2/pi) atan y
    with the slope above |a| = 0.7 lowered to 0.3, times 0.8, which a vector form folds into the
    arctangent's last steps; sinOfTurns (s) = sin ((s pi) 2), BLOOM's fold, whose argument a vector
    form reduces from s. With the standard single-precision functions (StandardMath) the
    curves are their plain form; VectorMath supplies vector forms that stay within about 2e-7 of
    those, which keeps every curve within 2e-6 of its plain form. BLOOM's fold multiplies its
    input's error by up to 26 at high levels, where its tanh branch is 1: there the vector tanh
    is exactly 1, as the standard one is.

    x is the input, drive the drive amount D (0.1 to 1), blend the squared odd/even value b
    (0 to 1), the same for a whole block. At b = 0 or 1 whole terms add exactly zero; those
    are skipped. TUBE comes in two parts and BLOOM in three, so that the kernels can run their
    long chains of dependent operations in passes.

    This header includes nothing of the framework: the kernels compile it once per
    instruction set.
*/
template <typename Sample, typename Math>
struct SaturationCurves
{
    static Sample soft (Sample x, Sample drive, float blend) noexcept
    {
        const auto v = (8.0f * drive * drive + 1.0f) * x;

        if (isZeroBlend (blend))
            return 0.95f * Math::tanh (v);

        // The bias grows with blend and drive; subtracting tanh(bias) keeps f(0) = 0, so no DC.
        const auto bias = blend * 0.1f * drive;
        const auto biased = Sample (blend) * Math::offsetTanh (v, bias);

        if (isFullBlend (blend))
            return 0.95f * biased;

        return 0.95f * (biased + (1.0f - blend) * Math::tanh (v));
    }

    static Sample hard (Sample x, Sample drive, float blend) noexcept
    {
        const auto preGain = (0.5f * blend + 0.5f) * 4.0f + 2.0f;
        return Math::kneeArc ((20.0f * drive + 1.0f) * x * preGain);
    }

    static Sample warm (Sample x, Sample drive, float blend) noexcept
    {
        const auto y = (8.0f * drive + 1.0f) * x;
        const auto halfWaveGain = Math::select (y > 0.0f, Sample (1.0f + 0.2f * blend), Sample (1.0f - 0.2f * blend * 0.5f));
        return Math::scaledTanh (y * halfWaveGain, 1.0f, 0.9f);
    }

    static Sample tube (Sample x, Sample drive, float blend) noexcept
    {
        return tubeOutput (tubeCompress (x, drive, blend));
    }

    // TUBE's first part: the rational compressor and the signed quadratic term.
    static Sample tubeCompress (Sample x, Sample drive, float blend) noexcept
    {
        const auto y = (12.0f * drive + 1.0f) * x;
        const auto z = y / (0.3f * Math::abs (y) + 1.0f);
        return z + Math::abs (z) * (0.15f * blend * z);
    }

    // TUBE's second part: the tanh and the arctangent stage.
    static Sample tubeOutput (Sample compressed) noexcept
    {
        return Math::tubeArc (compressed);
    }

    static Sample bloom (Sample x, Sample drive, float blend) noexcept
    {
        const auto y = bloomInput (x, drive);
        const auto level = bloomLevel (y);
        return bloomOutput (bloomFold (level, bloomBlend (y, level, blend), blend));
    }

    // BLOOM's driven input y and its level |y|, which its first two parts share.
    static Sample bloomInput (Sample x, Sample drive) noexcept { return (6.0f * drive + 1.0f) * x; }
    static Sample bloomLevel (Sample y) noexcept { return Math::abs (y); }

    // BLOOM's first part: the blend s of tanh and atan of the cubic expansion.
    static Sample bloomBlend (Sample y, Sample level, float blend) noexcept
    {
        const auto r = (0.5f * level * level + 1.0f) * y;

        if (isZeroBlend (blend))
            return Math::atan (r) * twoOverPi;

        const auto tanhBranch = Sample (blend) * Math::tanh (0.8f * r);
        return isFullBlend (blend) ? tanhBranch : tanhBranch + (1.0f - blend) * Math::atan (r) * twoOverPi;
    }

    // BLOOM's second part: the sine fold t of s, proportional to the instantaneous level (this
    // stage has no envelope).
    static Sample bloomFold (Sample level, Sample s, float blend) noexcept
    {
        if (isZeroBlend (blend))
            return s;

        return Math::sinOfTurns (s) * level * 0.15f * blend + s;
    }

    // BLOOM's last part: the output tanh of the folded t.
    static Sample bloomOutput (Sample t) noexcept
    {
        return Math::scaledTanh (t, 1.1f, 0.9f);
    }

private:
    static constexpr float twoOverPi = 0.63661975f;

    // The blend is a square of a value in 0..1, so its ends are its bounds.
    static bool isZeroBlend (float blend) noexcept { return blend <= 0.0f; }
    static bool isFullBlend (float blend) noexcept { return blend >= 1.0f; }
};
