#pragma once

#include <xsimd/xsimd.hpp>

#include <cstdint>

/** Vector forms of the functions that the curves and the glue stage call, on a batch of floats
    of one instruction set, each within about 1e-7 of the standard single-precision function
    over the range it is used on. Like the kernels that use it, this header is compiled once per
    instruction set and includes nothing of the framework.
*/
template <class Arch>
struct VectorMath
{
    using Batch = xsimd::batch<float, Arch>;
    using Mask = xsimd::batch_bool<float, Arch>;

    static Batch abs (Batch x) noexcept { return xsimd::abs (x); }
    static Batch select (Mask condition, Batch whenTrue, Batch whenFalse) noexcept { return xsimd::select (condition, whenTrue, whenFalse); }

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

    /** tanh as 1 - 2 / (e^2|x| + 1) with the sign of x: about 6e-8 absolute, for where an
        error is magnified. */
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

        const auto powerOfTwo = xsimd::bitwise_cast<Batch> ((xsimd::to_int (k) + Integers (127)) << 23);
        return series * powerOfTwo;
    }

    /** sin for |x| up to a few turns (BLOOM's fold angle is at most 2 pi): one turn taken off in
        two parts, the half-turn folded onto -pi/2..pi/2, then the odd Taylor series to x^13,
        whose remainder there is below 1e-9. */
    static Batch sin (Batch x) noexcept
    {
        constexpr float twoPiHigh = 6.28125f;                 // few mantissa bits: turns * twoPiHigh is exact
        constexpr float twoPiLow = 1.9353071795864769e-3f;    // 2 pi - twoPiHigh
        constexpr float piHigh = 3.140625f;
        constexpr float piLow = 9.67653589793e-4f;            // pi - piHigh
        constexpr float halfPi = 0.5f * 3.1415927f;
        constexpr float inverseTwoPi = 0.15915494309189535f;

        const auto turns = xsimd::nearbyint (x * inverseTwoPi);
        auto r = (x - turns * twoPiHigh) - turns * twoPiLow;

        // sin (pi - r) = sin r: fold the outer quarter-turns back towards 0.
        const auto sign = xsimd::copysign (Batch (1.0f), r);
        r = xsimd::select (xsimd::abs (r) > halfPi, (sign * piHigh - r) + sign * piLow, r);

        const auto r2 = r * r;
        auto series = Batch (1.0f / 6227020800.0f);
        series = series * r2 - 1.0f / 39916800.0f;
        series = series * r2 + 1.0f / 362880.0f;
        series = series * r2 - 1.0f / 5040.0f;
        series = series * r2 + 1.0f / 120.0f;
        series = series * r2 - 1.0f / 6.0f;
        return r + r * r2 * series;
    }

    /** log10 of a positive x: x = m 2^e with m in [sqrt(1/2), sqrt(2)), ln m = 2 atanh t for
        t = (m - 1) / (m + 1) by its series to t^9 (below 1e-9 there). Inputs below the normal
        range give values far below the -100 dB floor that the glue clamps to. */
    static Batch log10 (Batch x) noexcept
    {
        constexpr float sqrtTwo = 1.41421356237309505f;
        constexpr float log10OfTwo = 0.301029995663981195f;
        constexpr float log10OfE = 0.434294481903251828f;

        const auto bits = xsimd::bitwise_cast<Integers> (x);
        auto mantissa = xsimd::bitwise_cast<Batch> ((bits & Integers (0x007fffff)) | Integers (0x3f800000));
        auto exponent = xsimd::to_float ((bits >> 23) - Integers (127));

        const auto upper = mantissa > sqrtTwo;
        mantissa = xsimd::select (upper, 0.5f * mantissa, mantissa);
        exponent = exponent + xsimd::select (upper, Batch (1.0f), Batch (0.0f));

        const auto t = (mantissa - 1.0f) / (mantissa + 1.0f);
        const auto t2 = t * t;
        auto series = xsimd::fma (t2, Batch (1.0f / 9.0f), Batch (1.0f / 7.0f));
        series = xsimd::fma (t2, series, Batch (1.0f / 5.0f));
        series = xsimd::fma (t2, series, Batch (1.0f / 3.0f));
        series = xsimd::fma (t2, series, Batch (1.0f));
        const auto naturalLogOfMantissa = 2.0f * t * series;

        return xsimd::fma (exponent, Batch (log10OfTwo), naturalLogOfMantissa * log10OfE);
    }

private:
    using Integers = xsimd::batch<std::int32_t, Arch>;
};
