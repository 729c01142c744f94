#pragma once

#include <cstddef>

/** The DC blocker's recursion, written once over a lane type (an xsimd batch of four floats),
    for the filter's own process and for a pass that runs it inside its own loop, built on its own
    with another instruction set: this header includes no framework headers.

    DCFilterLanes holds the first-order section's coefficients and one state per channel. The
    filter can follow a gain: none, one for every sample, or one per sample index (the same for
    every channel).
*/
struct DCFilterLanes
{
    float b0, b1, a1;
    float* states;

    struct NoGain
    {
        template <typename Lanes>
        Lanes apply (std::size_t, Lanes input) const noexcept { return input; }
    };

    struct SettledGain
    {
        float gain;

        template <typename Lanes>
        Lanes apply (std::size_t, Lanes input) const noexcept { return input * Lanes (gain); }
    };

    struct GainPerSample
    {
        const float* gains;

        template <typename Lanes>
        Lanes apply (std::size_t t, Lanes input) const noexcept { return input * Lanes (gains[t]); }
    };

    /** The filter after a gain, as a stage that a pass runs. */
    template <typename Gain>
    struct AfterGain;
};

template <typename Gain>
struct DCFilterLanes::AfterGain
{
    /** One or two channels in the lanes of one register, lane 0 the first channel and lane 1
        the second; the other lanes carry values nobody reads. */
    template <typename Lanes, bool isPair>
    class Kernel
    {
    public:
        explicit Kernel (const AfterGain& stage) noexcept
            : b0 (stage.filter.b0), b1 (stage.filter.b1), a1 (stage.filter.a1), gain (stage.gain), states (stage.filter.states),
              state { states[0], isPair ? states[1] : 0.0f, 0.0f, 0.0f }
        {
        }

        /** The filter's output for the samples of index t, after their gain. The framework's
            first-order section in transposed direct form, in its order of operations
            (nothing fused). */
        Lanes process (std::size_t t, Lanes samples) noexcept
        {
            const auto input = gain.apply (t, samples);
            const auto output = input * b0 + state;
            state = (input * b1) - (output * a1);
            return output;
        }

        /** Stores the states back for the next block. */
        void finish() const noexcept
        {
            states[0] = state.get (0);

            if constexpr (isPair)
                states[1] = state.get (1);
        }

    private:
        const Lanes b0, b1, a1;
        const Gain gain;
        float* const states;
        Lanes state;
    };

    DCFilterLanes filter;
    Gain gain;
};
