#pragma once

#include "dsp/AlwaysInline.h"

#include <xsimd/xsimd.hpp>

/** The oversampler's first-order allpass section, written once for any lane type: an xsimd batch
    of four lanes in the baseline passes, of eight in the AVX2 ones. This header includes nothing
    of the framework, so that the passes built with other instruction sets can include it.

    The framework updates the state as x - a y; written as (1 - a^2) x - a s, the same value waits
    on one multiply and one subtraction of the old state instead of three operations, which is
    what bounds the speed of this recursion. Its multiply-adds are fused where the lane type's
    instruction set has them (FMA), and are a multiply and an add where it has not.
*/
struct AllpassSection
{
    /** The section's output for the input; advances the state. inputGain is 1 - coefficient^2. */
    template <typename Lanes>
    static VELMOR_VECTOR_INLINE Lanes process (const Lanes& coefficient, const Lanes& inputGain, Lanes& state, const Lanes& input) noexcept
    {
        const auto output = xsimd::fma (coefficient, input, state);
        state = xsimd::fnma (coefficient, state, inputGain * input);
        return output;
    }

    /** The input gain that goes with a coefficient. */
    template <typename Lanes>
    static Lanes inputGainFor (const Lanes& coefficient) noexcept
    {
        return xsimd::fnma (coefficient, coefficient, Lanes (1.0f));
    }
};
