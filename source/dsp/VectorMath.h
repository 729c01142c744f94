#pragma once

#include "dsp/AlwaysInline.h"

#include <xsimd/xsimd.hpp>

#include <cstdint>

/** Vector forms of the functions that the curves call, on a batch of floats of one instruction
    set, each within about 2e-7 of the standard single-precision function over the range it is
    used on. Like the kernels that use it, this header is compiled once per instruction set and
    includes nothing of the framework.
*/
template <class Arch>
struct VectorMath
{
    using Batch = xsimd::batch<float, Arch>;
    using Mask = xsimd::batch_bool<float, Arch>;

    VELMOR_VECTOR_INLINE static Batch abs (Batch x) noexcept { return xsimd::abs (x); }
    VELMOR_VECTOR_INLINE static Batch select (Mask condition, Batch whenTrue, Batch whenFalse) noexcept { return xsimd::select (condition, whenTrue, whenFalse); }

    /** atan through one division: |x| or 1/|x|, whichever is at most 1, into the odd polynomial
        of degree 17 of Abramowitz and Stegun (4.4.49, 2e-8 before rounding), then pi/2 minus it
        (pi/2 in two parts) for |x| > 1. */
    VELMOR_VECTOR_INLINE static Batch atan (Batch x) noexcept
    {
        return atanOfQuotient (x, Batch (1.0f));
    }

    /** tanh as a rational function of odd degree 13 over even degree 6 (the well-known fit that
        Eigen uses), exact to 3e-8 before rounding. From |x| = 9.02 on, where the standard tanh is
        1 in float, x is held at 9.02, where the rational form rounds to exactly 1 with every
        instruction set. One division and a dozen multiply-adds. */
    VELMOR_VECTOR_INLINE static Batch tanh (Batch x) noexcept
    {
        const auto parts = tanhAsQuotient (x);
        return parts.numerator / parts.denominator;
    }

    /** tanh (x + offset) - tanh (offset) for |offset| <= 0.1, from tanh x by the addition
        theorem: tanh x (1 - tanh^2 offset) / (1 + tanh x tanh offset), with tanh offset by its
        series to offset^7 (below 3e-11 there). Along with tanh x it costs one more division
        instead of two more tanh. */
    VELMOR_VECTOR_INLINE static Batch offsetTanh (Batch x, Batch offset) noexcept
    {
        const auto offset2 = offset * offset;
        auto series = xsimd::fma (offset2, Batch (-17.0f / 315.0f), Batch (2.0f / 15.0f));
        series = xsimd::fma (offset2, series, Batch (-1.0f / 3.0f));
        const auto tanhOfOffset = xsimd::fma (offset * offset2, series, offset);

        // With tanh x = n / d the quotient above is n (1 - t^2) / (d + t n).
        const auto parts = tanhAsQuotient (x);
        return parts.numerator * xsimd::fnma (tanhOfOffset, tanhOfOffset, Batch (1.0f))
               / xsimd::fma (tanhOfOffset, parts.numerator, parts.denominator);
    }

    /** 0.85 (2/pi) atan (1.2 tanh x) for |x| <= 5, the most that TUBE's compressed signal
        reaches: one rational function x P(x^2) / Q(x^2) of degrees 11 and 10, fitted to it on
        0..5 (within 1.2e-7 before rounding, 2.3e-7 after). One division and fourteen multiplies
        and multiply-adds: half of what the tanh and the arctangent take one after the other, and
        none of the arctangent's folding of its argument. */
    VELMOR_VECTOR_INLINE static Batch tubeArc (Batch x) noexcept
    {
        const auto x2 = x * x;
        const auto x4 = x2 * x2;
        const auto x8 = x4 * x4;

        // Estrin's scheme, as in tanh.
        const auto numerator = xsimd::fma (x8, xsimd::fma (x2, Batch (9.436920664e-06f), Batch (2.948201494e-03f)),
                                           xsimd::fma (x4, xsimd::fma (x2, Batch (9.633269906e-02f), Batch (7.416387796e-01f)),
                                                       xsimd::fma (x2, Batch (1.403066516e+00f), Batch (6.493503451e-01f))));
        const auto denominator = xsimd::fma (x8, xsimd::fma (x2, Batch (5.274254363e-04f), Batch (4.351378977e-02f)),
                                             xsimd::fma (x4, xsimd::fma (x2, Batch (6.690788269e-01f), Batch (2.534086227e+00f)),
                                                         xsimd::fma (x2, Batch (2.973942280e+00f), Batch (1.0f))));
        return x * numerator / denominator;
    }

    /** sin for |x| up to a few half-turns (BLOOM's fold angle is at most 2 pi): x = k pi + r
        with |r| <= pi/2 (pi in two parts), sin x = (-1)^k sin r, and sin r by the odd minimax
        polynomial of degree 9 on -pi/2..pi/2 (5e-9 before rounding). */
    VELMOR_VECTOR_INLINE static Batch sin (Batch x) noexcept
    {
        constexpr float piHigh = 3.14159274f;
        constexpr float piLow = -8.74227766e-8f; // pi - piHigh
        constexpr float inversePi = 0.318309886f;

        const auto k = xsimd::nearbyint (x * inversePi);
        const auto r = xsimd::fnma (k, Batch (piLow), xsimd::fnma (k, Batch (piHigh), x));
        // (-1)^k: the lowest bit of k moved into the sign bit.
        const auto signOfTurn = xsimd::bitwise_cast<Batch> (xsimd::to_int (k) << 31);

        const auto r2 = r * r;
        const auto series = xsimd::fma (r2 * r2, xsimd::fma (r2, Batch (2.60005397e-06f), Batch (-1.98066149e-04f)),
                                        xsimd::fma (r2, Batch (8.33301729e-03f), Batch (-1.66666571e-01f)));
        return xsimd::fma (r * r2, series, r) ^ signOfTurn;
    }

private:
    using Integers = xsimd::batch<std::int32_t, Arch>;

    struct Quotient
    {
        Batch numerator, denominator;
    };

    /** The rational tanh of x as its numerator and its denominator, which is positive. */
    VELMOR_VECTOR_INLINE static Quotient tanhAsQuotient (Batch x) noexcept
    {
        const auto clamped = xsimd::clip (x, Batch (-9.02f), Batch (9.02f));
        const auto x2 = clamped * clamped;

        // Estrin's scheme: the chains of dependent operations are half as long as Horner's.
        const auto x4 = x2 * x2;
        const auto numeratorLow = xsimd::fma (x4, xsimd::fma (x2, Batch (5.12229709037114e-08f), Batch (1.48572235717979e-05f)),
                                              xsimd::fma (x2, Batch (6.37261928875436e-04f), Batch (4.89352455891786e-03f)));
        const auto numeratorHigh = xsimd::fma (x4, Batch (-2.76076847742355e-16f),
                                               xsimd::fma (x2, Batch (2.00018790482477e-13f), Batch (-8.60467152213735e-11f)));
        const auto numerator = xsimd::fma (x4 * x4, numeratorHigh, numeratorLow);

        const auto denominator = xsimd::fma (x4, xsimd::fma (x2, Batch (1.19825839466702e-06f), Batch (1.18534705686654e-04f)),
                                             xsimd::fma (x2, Batch (2.26843463243900e-03f), Batch (4.89352518554385e-03f)));

        return { clamped * numerator, denominator };
    }

    /** atan (n / d) for d > 0: the smaller of |n| and d over the larger into the polynomial, then
        pi/2 minus it where |n| > d. */
    VELMOR_VECTOR_INLINE static Batch atanOfQuotient (Batch n, Batch d) noexcept
    {
        constexpr float halfPiHigh = 1.5703125f;
        constexpr float halfPiLow = 4.8382679489661923e-4f; // pi/2 - halfPiHigh

        const auto magnitude = xsimd::abs (n);
        const auto u = xsimd::min (magnitude, d) / xsimd::max (magnitude, d);
        const auto z = u * u;
        const auto z2 = z * z;

        // Estrin's scheme, as in tanh.
        const auto seriesLow = xsimd::fma (z2, xsimd::fma (z, Batch (0.1065626393f), Batch (-0.1420889944f)),
                                           xsimd::fma (z, Batch (0.1999355085f), Batch (-0.3333314528f)));
        const auto seriesHigh = xsimd::fma (z2, xsimd::fma (z, Batch (0.0028662257f), Batch (-0.0161657367f)),
                                            xsimd::fma (z, Batch (0.0429096138f), Batch (-0.0752896400f)));
        const auto series = xsimd::fma (z2 * z2, seriesHigh, seriesLow);
        const auto angle = xsimd::fma (u * z, series, u);

        const auto unfolded = xsimd::select (magnitude > d, (halfPiHigh - angle) + halfPiLow, angle);
        return xsimd::copysign (unfolded, n);
    }
};
