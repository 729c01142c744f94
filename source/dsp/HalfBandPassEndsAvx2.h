#pragma once

// What the oversampler's AVX2 passes take in and hand out: the samples as they stand, or through
// the input filters on the way in and the mode gain and DC blocker on the way out. Included only
// by the file compiled with AVX2 and FMA, like the passes themselves.

#include "dsp/DCFilterLanes.h"
#include "dsp/InputFilterLanes.h"

#include <immintrin.h>

#include <cstddef>

namespace half_band_passes::ends
{
constexpr std::size_t lanes = 4;

/** The up pass's input as it stands: each base-rate sample of both channels as [L, R, L, R]. */
class PlainInput
{
public:
    PlainInput (const float* leftSamples, const float* rightSamples) noexcept : left (leftSamples), right (rightSamples) {}

    __m128 next (std::size_t t) const noexcept { return _mm_set_ps (right[t], left[t], right[t], left[t]); }
    __m128 nextBeforeLast (std::size_t t) const noexcept { return next (t); }
    void finish() const noexcept {}

private:
    const float* left;
    const float* right;
};

/** The up pass's input through the input filters: the framework's TPT state-variable high-pass
    and low-pass, each filter of each channel in one lane, with the framework's expressions in its
    order of operations (nothing fused). The low-pass lanes run one sample behind the high-pass
    lanes whose output they take, so the filtered sample t comes out of the step on sample t + 1;
    the filters thus run one step ahead of the samples they hand on. Each filtered sample is
    written back over its input once that step has read the next one. */
template <bool isPair>
class FilteredInput
{
public:
    FilteredInput (const InputFilterLanes& filters, float* leftSamples, float* rightSamples, std::size_t numSamplesToFilter) noexcept
        : g (_mm_loadu_ps (filters.g)), h (_mm_loadu_ps (filters.h)), damping (_mm_loadu_ps (filters.damping)),
          highPassStates (filters.highPassStates), lowPassStates (filters.lowPassStates),
          left (leftSamples), right (rightSamples), numSamples (numSamplesToFilter)
    {
        // Sample 0 reaches only the high-pass lanes; the low-pass lanes' states join in after it.
        load (highPassStates, s1, s2);
        step (samplesAt (0));

        __m128 lowPassS1, lowPassS2;
        load (lowPassStates, lowPassS1, lowPassS2);
        constexpr int lowPassLanes = isPair ? 0xc : 0xe;
        s1 = _mm_blend_ps (s1, lowPassS1, lowPassLanes);
        s2 = _mm_blend_ps (s2, lowPassS2, lowPassLanes);
    }

    // Filtered sample t of both channels as [L, R, L, R]; t runs from 0 up, one call each.
    __m128 next (std::size_t t) noexcept
    {
        if (t + 1 < numSamples)
            return nextBeforeLast (t);

        // The high-pass is done; its states are stored before the low-pass lanes take its last output.
        store (highPassStates, s1, s2, 0);
        step (_mm_setzero_ps());
        return handOn (t);
    }

    // The same for a t that is not the last.
    __m128 nextBeforeLast (std::size_t t) noexcept
    {
        step (samplesAt (t + 1));
        return handOn (t);
    }

    void finish() noexcept { store (lowPassStates, s1, s2, isPair ? 2 : 1); }

private:
    // The low-pass outputs of sample t, written back and returned.
    __m128 handOn (std::size_t t) noexcept
    {
        if constexpr (isPair)
        {
            const auto filtered = _mm_movehl_ps (lowPassed, lowPassed);
            _mm_store_ss (left + t, filtered);
            _mm_store_ss (right + t, _mm_shuffle_ps (filtered, filtered, 1));
            return filtered;
        }
        else
        {
            const auto filtered = _mm_shuffle_ps (lowPassed, lowPassed, 0x55);
            _mm_store_ss (left + t, filtered);
            return filtered;
        }
    }

    __m128 samplesAt (std::size_t i) const noexcept
    {
        return isPair ? _mm_unpacklo_ps (_mm_load_ss (left + i), _mm_load_ss (right + i)) : _mm_load_ss (left + i);
    }

    // The framework's processSample on every lane. The high-pass lanes take the new samples, the
    // low-pass lanes the high-pass outputs of the sample before.
    void step (__m128 samples) noexcept
    {
        const auto input = isPair ? _mm_movelh_ps (samples, highPassed) : _mm_unpacklo_ps (samples, highPassed);

        highPassed = _mm_mul_ps (h, _mm_sub_ps (_mm_sub_ps (input, _mm_mul_ps (s1, damping)), s2));
        const auto band = _mm_add_ps (_mm_mul_ps (highPassed, g), s1);
        s1 = _mm_add_ps (_mm_mul_ps (highPassed, g), band);
        lowPassed = _mm_add_ps (_mm_mul_ps (band, g), s2);
        s2 = _mm_add_ps (_mm_mul_ps (band, g), lowPassed);
    }

    // A filter's s1 and s2 in every lane of its channels; the other filter's lanes take them too.
    static void load (const float* states, __m128& toS1, __m128& toS2) noexcept
    {
        if constexpr (isPair)
        {
            const auto both = _mm_loadu_ps (states);
            toS1 = _mm_shuffle_ps (both, both, _MM_SHUFFLE (2, 0, 2, 0));
            toS2 = _mm_shuffle_ps (both, both, _MM_SHUFFLE (3, 1, 3, 1));
        }
        else
        {
            toS1 = _mm_set1_ps (states[0]);
            toS2 = _mm_set1_ps (states[1]);
        }
    }

    // The filter whose first lane is the given one.
    static void store (float* states, __m128 fromS1, __m128 fromS2, int firstLane) noexcept
    {
        if constexpr (isPair)
        {
            _mm_storeu_ps (states, firstLane == 0 ? _mm_unpacklo_ps (fromS1, fromS2) : _mm_unpackhi_ps (fromS1, fromS2));
        }
        else
        {
            alignas (16) float s1Lanes[lanes], s2Lanes[lanes];
            _mm_store_ps (s1Lanes, fromS1);
            _mm_store_ps (s2Lanes, fromS2);
            states[0] = s1Lanes[firstLane];
            states[1] = s2Lanes[firstLane];
        }
    }

    const __m128 g, h, damping;
    float* const highPassStates;
    float* const lowPassStates;
    float* const left;
    float* const right;
    const std::size_t numSamples;
    __m128 s1, s2, highPassed = _mm_setzero_ps(), lowPassed = _mm_setzero_ps();
};

/** The down pass's base-rate samples of both channels, lanes 0 and 1, written as they stand. */
class PlainOutput
{
public:
    PlainOutput (float* leftSamples, float* rightSamples) noexcept : left (leftSamples), right (rightSamples) {}

    void write (std::size_t index, __m128 outputs) const noexcept
    {
        _mm_store_ss (left + index, outputs);

        if (right != nullptr)
            _mm_store_ss (right + index, _mm_shuffle_ps (outputs, outputs, 1));
    }

    void finish() const noexcept {}

private:
    float* left;
    float* right;
};

/** The down pass's base-rate samples times a gain, then through the framework's first-order IIR
    section in transposed direct form, one channel per lane, with its expressions in its order of
    operations (nothing fused). Its recursion overlaps the downsampler's. */
class FilteredOutput : private PlainOutput
{
public:
    FilteredOutput (const DCFilterLanes& filter, float outputGain, float* leftSamples, float* rightSamples) noexcept
        : PlainOutput (leftSamples, rightSamples), gain (_mm_set1_ps (outputGain)),
          b0 (_mm_set1_ps (filter.b0)), b1 (_mm_set1_ps (filter.b1)), a1 (_mm_set1_ps (filter.a1)),
          states (filter.states), isPair (rightSamples != nullptr),
          state (_mm_setr_ps (states[0], isPair ? states[1] : 0.0f, 0.0f, 0.0f))
    {
    }

    void write (std::size_t index, __m128 outputs) noexcept
    {
        const auto input = _mm_mul_ps (outputs, gain);
        const auto output = _mm_add_ps (_mm_mul_ps (input, b0), state);
        state = _mm_sub_ps (_mm_mul_ps (input, b1), _mm_mul_ps (output, a1));
        PlainOutput::write (index, output);
    }

    void finish() const noexcept
    {
        alignas (16) float lanesOut[lanes];
        _mm_store_ps (lanesOut, state);
        states[0] = lanesOut[0];

        if (isPair)
            states[1] = lanesOut[1];
    }

private:
    const __m128 gain, b0, b1, a1;
    float* const states;
    const bool isPair;
    __m128 state;
};

} // namespace half_band_passes::ends
