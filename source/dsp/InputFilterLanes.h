#pragma once

#include "dsp/AlwaysInline.h"
#include "dsp/LaneHalves.h"

#include <xsimd/xsimd.hpp>

#include <cstddef>
#include <cstdint>

/** The input filter pair's recursion, written once over a lane type (an xsimd batch of four
    floats), for the filters' own process and for a pass that runs them inside its own loop, built
    on its own with another instruction set: this header includes no framework headers.

    InputFilterLanes holds the coefficients of one or two channels, four lanes each: for a
    channel pair the high-pass's in lanes 0 and 1 and the low-pass's in lanes 2 and 3; for a
    single channel the high-pass's in lane 0 and the low-pass's in lane 1. The states hold s1 then
    s2 of each channel.
*/
struct InputFilterLanes
{
    const float* g;
    const float* h;
    const float* damping;
    float* highPassStates;
    float* lowPassStates;

    /** The framework's TPT state-variable high-pass and low-pass, each filter of each channel in
        one lane, with the framework's expressions in its order of operations (nothing fused). The
        low-pass lanes run one sample behind the high-pass lanes whose output they take, so the
        filtered sample t comes out of the step on sample t + 1: the filters run one step ahead
        of the samples they hand on. Each filtered sample is written back over its input once that
        step has read the next one. */
    template <typename Lanes, bool isPairOfChannels>
    class Kernel
    {
    public:
        /** What carries over from one sample to the next: the integrators of every lane and the
            last outputs. A value, which the pass keeps in registers as its own. */
        struct State
        {
            Lanes s1, s2, highPassed, lowPassed;
        };

        Kernel (const InputFilterLanes& filters, float* leftSamples, float* rightSamples, std::size_t numSamplesToFilter) noexcept
            : g (Lanes::load_unaligned (filters.g)), h (Lanes::load_unaligned (filters.h)), damping (Lanes::load_unaligned (filters.damping)),
              highPassStates (filters.highPassStates), lowPassStates (filters.lowPassStates),
              left (leftSamples), right (rightSamples), numSamples (numSamplesToFilter)
        {
        }

        /** The stored states, with sample 0 through the high-pass lanes. Sample 0 reaches only
            those: the low-pass lanes have no input yet. Their states join in after this step, so
            that this block's high-pass can start on its first sample while the low-pass lanes of
            the block before are still finishing. */
        State begin() const noexcept
        {
            State state;
            load (highPassStates, state.s1, state.s2);
            state.highPassed = state.lowPassed = Lanes (0.0f);
            state = step (state, samplesAt (0));

            Lanes lowPassS1, lowPassS2;
            load (lowPassStates, lowPassS1, lowPassS2);
            const Mask highPassLanes { true, isPair, false, false };
            state.s1 = xsimd::select (highPassLanes, state.s1, lowPassS1);
            state.s2 = xsimd::select (highPassLanes, state.s2, lowPassS2);
            return state;
        }

        /** Filtered sample t of both channels as [L, R, L, R] (one channel: in every lane); t runs
            from 0 up, one call each. */
        Lanes next (State& state, std::size_t t) const noexcept
        {
            if (t + 1 < numSamples)
                return nextBeforeLast (state, t);

            // The high-pass is done; its states are stored before the low-pass lanes take its last output.
            store (highPassStates, state.s1, state.s2, false);
            state = step (state, Lanes (0.0f));
            return handOn (state, t);
        }

        /** The same for a t that is not the last. */
        Lanes nextBeforeLast (State& state, std::size_t t) const noexcept
        {
            state = step (state, samplesAt (t + 1));
            return handOn (state, t);
        }

        /** Stores the low-pass states, once the last sample is handed on. */
        void finish (const State& state) const noexcept { store (lowPassStates, state.s1, state.s2, true); }

    private:
        static constexpr bool isPair = isPairOfChannels;
        using Mask = xsimd::batch_bool<float, typename Lanes::arch_type>;
        using Indices = xsimd::batch<std::uint32_t, typename Lanes::arch_type>;

        template <std::uint32_t... indices>
        static Lanes swizzled (const Lanes& x) noexcept
        {
            return xsimd::swizzle (x, xsimd::batch_constant<Indices, indices...>());
        }

        // The low-pass outputs of sample t, written back and returned.
        Lanes handOn (const State& state, std::size_t t) const noexcept
        {
            if constexpr (isPair)
            {
                const auto filtered = swizzled<2, 3, 2, 3> (state.lowPassed);
                left[t] = filtered.get (0);
                right[t] = filtered.get (1);
                return filtered;
            }
            else
            {
                const auto filtered = swizzled<1, 1, 1, 1> (state.lowPassed);
                left[t] = filtered.get (0);
                return filtered;
            }
        }

        Lanes samplesAt (std::size_t i) const noexcept
        {
            // For a pair, lanes 0 and 1 hold the samples and lanes 2 and 3 copies of them, which the step does not read.
            return isPair ? xsimd::zip_lo (Lanes (left[i]), Lanes (right[i])) : Lanes { left[i], 0.0f, 0.0f, 0.0f };
        }

        // The framework's processSample on every lane. The high-pass lanes take the new samples,
        // the low-pass lanes the high-pass outputs of the sample before.
        State step (State state, const Lanes& samples) const noexcept
        {
            const auto input = isPair ? lowerHalves (samples, state.highPassed) : xsimd::zip_lo (samples, state.highPassed);

            state.highPassed = h * (input - state.s1 * damping - state.s2);
            const auto band = state.highPassed * g + state.s1;
            state.s1 = state.highPassed * g + band;
            state.lowPassed = band * g + state.s2;
            state.s2 = band * g + state.lowPassed;
            // One channel leaves more of the pass's registers to the oversampler's cascades, and
            // the compiler would take them from these states.
            if constexpr (! isPair)
            {
                keepInRegister (state.s1);
                keepInRegister (state.s2);
                keepInRegister (state.highPassed);
            }

            return state;
        }

        // A filter's s1 and s2 in every lane of its channels; the other filter's lanes take them too.
        static void load (const float* states, Lanes& toS1, Lanes& toS2) noexcept
        {
            if constexpr (isPair)
            {
                const auto both = Lanes::load_unaligned (states);
                toS1 = swizzled<0, 2, 0, 2> (both);
                toS2 = swizzled<1, 3, 1, 3> (both);
            }
            else
            {
                toS1 = Lanes (states[0]);
                toS2 = Lanes (states[1]);
            }
        }

        // The high-pass's states from its lanes, or the low-pass's from its.
        static void store (float* states, const Lanes& fromS1, const Lanes& fromS2, bool lowPass) noexcept
        {
            if constexpr (isPair)
            {
                (lowPass ? xsimd::zip_hi (fromS1, fromS2) : xsimd::zip_lo (fromS1, fromS2)).store_unaligned (states);
            }
            else
            {
                states[0] = fromS1.get (lowPass ? 1 : 0);
                states[1] = fromS2.get (lowPass ? 1 : 0);
            }
        }

        const Lanes g, h, damping;
        float* const highPassStates;
        float* const lowPassStates;
        float* const left;
        float* const right;
        const std::size_t numSamples;
    };
};
