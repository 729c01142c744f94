#pragma once

#include "dsp/AlwaysInline.h"

#include <xsimd/xsimd.hpp>

#include <cstddef>
#include <cstdint>

// A kernel's loop over a block takes its whole curve inline, however large: a curve left out of
// line loads all of its constants again for every batch.
#if defined(__GNUC__)
 #define VELMOR_VECTOR_FLATTEN __attribute__ ((flatten))
#else
 #define VELMOR_VECTOR_FLATTEN
#endif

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

    /** HARD's 0.8 a with a = (2/pi) atan y and the slope above |a| = 0.7 lowered to 0.3, from
        the folded arctangent p = atan min (|y|, 1/|y|) directly: for |y| <= 1 it is 0.8 (2/pi) p,
        below the knee; beyond, a = 1 - (2/pi) p, which is above the knee where p < 0.3 pi/2, and
        each of the three pieces is one multiply-add of p. */
    VELMOR_VECTOR_INLINE static Batch kneeArc (Batch y) noexcept
    {
        constexpr float belowKneeSlope = 0.509295818f; // 0.8 (2/pi)
        constexpr float aboveKneeSlope = 0.152788745f; // 0.8 0.3 (2/pi)
        constexpr float kneeAngle = 0.471238898f;     // 0.3 pi/2

        const auto magnitude = xsimd::abs (y);
        const auto one = Batch (1.0f);
        const auto angle = atanUpToOne (xsimd::min (magnitude, one) / xsimd::max (magnitude, one));

        const auto folded = magnitude > one;
        const auto aboveKnee = angle < Batch (kneeAngle);
        const auto slope = xsimd::select (folded, xsimd::select (aboveKnee, Batch (-aboveKneeSlope), Batch (-belowKneeSlope)),
                                          Batch (belowKneeSlope));
        const auto offset = xsimd::select (folded, xsimd::select (aboveKnee, Batch (0.632f), Batch (0.8f)), Batch (0.0f));
        return xsimd::copysign (xsimd::fma (angle, slope, offset), y);
    }

    /** tanh as a rational function of odd degree 13 over even degree 6 (the well-known fit that
        Eigen uses), exact to 3e-8 before rounding. From |x| = 9 on, where the standard tanh is 1 in
        float or one step below it, x is held at 9, where the rational form rounds to exactly 1
        with and without fused multiply-adds. One division and a dozen multiply-adds. */
    VELMOR_VECTOR_INLINE static Batch tanh (Batch x) noexcept
    {
        const auto parts = tanhAsQuotient (x);
        return parts.numerator / parts.denominator;
    }

    /** c tanh (a x) for constant a > 0 and c: the scales go into the coefficients of the rational
        form, which saves the two multiplies and rounds differently by a few parts in 10^8. */
    VELMOR_VECTOR_INLINE static Batch scaledTanh (Batch x, float inputScale, float outputScale) noexcept
    {
        const auto parts = tanhAsQuotient (x, inputScale, outputScale);
        return parts.numerator / parts.denominator;
    }

    /** tanh (x + offset) - tanh (offset) for |offset| <= 0.1, from tanh x by the addition
        theorem: tanh x (1 - tanh^2 offset) / (1 + tanh x tanh offset), with tanh offset by its
        series to offset^5 (below 6e-9 there). Along with tanh x it costs one more division
        instead of two more tanh. */
    VELMOR_VECTOR_INLINE static Batch offsetTanh (Batch x, Batch offset) noexcept
    {
        const auto offset2 = offset * offset;
        const auto series = xsimd::fma (offset2, Batch (2.0f / 15.0f), Batch (-1.0f / 3.0f));
        const auto tanhOfOffset = xsimd::fma (offset * offset2, series, offset);

        // With tanh x = n / d the quotient above is n (1 - t^2) / (d + t n).
        const auto parts = tanhAsQuotient (x);
        return parts.numerator * xsimd::fnma (tanhOfOffset, tanhOfOffset, Batch (1.0f))
               / xsimd::fma (tanhOfOffset, parts.numerator, parts.denominator);
    }

    /** 0.85 (2/pi) atan (1.2 tanh x) for |x| <= 5, the most that TUBE's compressed signal
        reaches: one rational function x P(x^2) / Q(x^2) of degrees 11 and 10, fitted to it on
        0..5 (within 1.2e-7 before rounding, 2.3e-7 after). One division and twelve multiplies
        and multiply-adds: half of what the tanh and the arctangent take one after the other, and
        none of the arctangent's folding of its argument. */
    VELMOR_VECTOR_INLINE static Batch tubeArc (Batch x) noexcept
    {
        constexpr float numeratorCoefficients[] { 6.493503451e-01f, 1.403066516e+00f, 7.416387796e-01f,
                                                  9.633269906e-02f, 2.948201494e-03f, 9.436920664e-06f };
        constexpr float denominatorCoefficients[] { 1.0f, 2.973942280e+00f, 2.534086227e+00f,
                                                    6.690788269e-01f, 4.351378977e-02f, 5.274254363e-04f };

        const auto x2 = x * x;
        const auto numerator = horner (x2, numeratorCoefficients, 1.0f, 1.0f);
        const auto denominator = horner (x2, denominatorCoefficients, 1.0f, 1.0f);
        return x * numerator / denominator;
    }

    /** sin (2 pi s) for |s| <= 1 (BLOOM's fold), with the argument x = (s pi) 2 rounded as the
        plain form rounds it: x = k pi + r with k the integer nearest 2 s and |r| <= pi/2 (pi in two
        parts, pi/2 exceeded only by rounding), sin x = (-1)^k sin r, and sin r by the odd minimax
        polynomial of degree 9 on -pi/2..pi/2 (5e-9 before rounding). */
    VELMOR_VECTOR_INLINE static Batch sinOfTurns (Batch s) noexcept
    {
        constexpr float piHigh = 3.14159274f;
        constexpr float piLow = -8.74227766e-8f; // pi - piHigh

        const auto x = (s * piHigh) * 2.0f;
        const auto k = xsimd::nearbyint (s + s);
        const auto r = xsimd::fnma (k, Batch (piLow), xsimd::fnma (k, Batch (piHigh), x));
        // (-1)^k: the lowest bit of k moved into the sign bit.
        const auto signOfTurn = xsimd::bitwise_cast<Batch> (xsimd::to_int (k) << 31);

        constexpr float coefficients[] { -1.66666571e-01f, 8.33301729e-03f, -1.98066149e-04f, 2.60005397e-06f };
        const auto r2 = r * r;
        return xsimd::fma (r * r2, horner (r2, coefficients, 1.0f, 1.0f), r) ^ signOfTurn;
    }

private:
    using Integers = xsimd::batch<std::int32_t, Arch>;

    struct Quotient
    {
        Batch numerator, denominator;
    };

    /** The rational form of c tanh (a x) as its numerator and its denominator, which is
        positive: with X = x^2, c a x P (a^2 X) / Q (a^2 X), each coefficient of P and Q times its
        power of a^2 (and those of P times c a), all folded into constants where a and c are. The
        argument is held where a x reaches +-9. */
    VELMOR_VECTOR_INLINE static Quotient tanhAsQuotient (Batch x, float inputScale = 1.0f, float outputScale = 1.0f) noexcept
    {
        constexpr float numeratorCoefficients[] { 4.89352455891786e-03f, 6.37261928875436e-04f, 1.48572235717979e-05f, 5.12229709037114e-08f,
                                                  -8.60467152213735e-11f, 2.00018790482477e-13f, -2.76076847742355e-16f };
        constexpr float denominatorCoefficients[] { 4.89352518554385e-03f, 2.26843463243900e-03f, 1.18534705686654e-04f, 1.19825839466702e-06f };

        const auto limit = 9.0f / inputScale;
        const auto clamped = xsimd::clip (x, Batch (-limit), Batch (limit));
        const auto x2 = clamped * clamped;
        const auto squaredScale = inputScale * inputScale;

        const auto numerator = horner (x2, numeratorCoefficients, squaredScale, outputScale * inputScale);
        const auto denominator = horner (x2, denominatorCoefficients, squaredScale, 1.0f);
        return { clamped * numerator, denominator };
    }

    /** The sum of factor c[k] (scale x)^k by Horner's rule, whose chain of multiply-adds is
        longer than Estrin's but needs no powers of x: the kernels run several batches side by
        side to cover the chain. The coefficients' products with constant factors fold at compile
        time. */
    template <std::size_t size>
    VELMOR_VECTOR_INLINE static Batch horner (Batch x, const float (&c)[size], float scale, float factor) noexcept
    {
        auto power = factor;
        float scaled[size] {};

        for (std::size_t k = 0; k < size; ++k)
        {
            scaled[k] = c[k] * power;
            power *= scale;
        }

        auto sum = Batch (scaled[size - 1]);

        for (std::size_t k = size - 1; k-- > 0;)
            sum = xsimd::fma (x, sum, Batch (scaled[k]));

        return sum;
    }

    /** atan (n / d) for d > 0: the smaller of |n| and d over the larger into the polynomial, then
        pi/2 minus it where |n| > d. */
    VELMOR_VECTOR_INLINE static Batch atanOfQuotient (Batch n, Batch d) noexcept
    {
        constexpr float halfPiHigh = 1.5703125f;
        constexpr float halfPiLow = 4.8382679489661923e-4f; // pi/2 - halfPiHigh

        const auto magnitude = xsimd::abs (n);
        const auto angle = atanUpToOne (xsimd::min (magnitude, d) / xsimd::max (magnitude, d));
        const auto unfolded = xsimd::select (magnitude > d, (halfPiHigh - angle) + halfPiLow, angle);
        return xsimd::copysign (unfolded, n);
    }

    /** atan u for 0 <= u <= 1, by the polynomial of degree 17. */
    VELMOR_VECTOR_INLINE static Batch atanUpToOne (Batch u) noexcept
    {
        constexpr float coefficients[] { -0.3333314528f, 0.1999355085f, -0.1420889944f, 0.1065626393f,
                                         -0.0752896400f, 0.0429096138f, -0.0161657367f, 0.0028662257f };
        const auto z = u * u;
        return xsimd::fma (u * z, horner (z, coefficients, 1.0f, 1.0f), u);
    }
};
