#pragma once

// The oversampler's two-stage passes, side by side in eight lanes, for x86-64 CPUs with AVX2 and
// FMA. Included only by files compiled with those flags, which include no framework headers, so
// that none of the framework's inline functions is ever compiled with instructions the baseline
// CPU lacks.
//
// A pass takes its base-rate samples from a source and hands them to a sink. The plain ones here
// read and write the samples as they stand; another unit's stage stands in for either through its
// kernel, Stage::Kernel<Quad, isPair>, written over a lane type in the unit's own header (see
// StereoHalfBandOversampler::processSamplesUp and processSamplesDown):
//  - a source kernel, built on the stage and the samples, hands out its State by value from
//    begin(); next (state, t) and nextBeforeLast (state, t) give sample t of both channels as
//    [L, R, L, R] for t from 0 up (the second for a t that is not the last); finish (state) stores
//    it. The state is a local of the pass, so that it stays in registers through its loops;
//  - a sink kernel, built on the stage, has process (t, samples), lanes 0 and 1 the base-rate
//    samples t of both channels, and finish().
//
// The cascades' sections run on xsimd's batches (AllpassSection). Joining two four-lane halves
// into eight lanes and taking them apart again are AVX intrinsics, as xsimd has no operation for
// either; the passes' other four-lane shuffles and sums are intrinsics too: written over xsimd's
// batches, the passes with a stage inside ran 16-23% slower with GCC 12, which then kept the
// stage's states on the stack.

#include "dsp/AllpassSection.h"
#include "dsp/AlwaysInline.h"
#include "dsp/HalfBandCascades.h"

#include <xsimd/xsimd.hpp>

#include <immintrin.h>

#include <algorithm>
#include <cstddef>

namespace half_band_passes
{
// The lane type of the stages' kernels: four floats, with the instructions of this build.
using Quad = xsimd::batch<float, xsimd::sse4_2>;
// The lane type of the cascades side by side: eight floats, with AVX2 and FMA.
using Octet = xsimd::batch<float, xsimd::fma3<xsimd::avx2>>;

constexpr std::size_t lanes = 4;
constexpr std::size_t factor = 4;

enum Step
{
    bothHalves,
    lowHalfOnly,
    highHalfOnly
};

/** Two cascades side by side in eight lanes, each in the oversampler's four-lane order. The high
    half filters what the low half gave some steps earlier, so the two recursions overlap. At the
    edges of a block one half holds still: a section with coefficient -1 and input gain 0 keeps
    its state exactly (0 x + s). The shorter cascade ends in sections with coefficient 1 and zero
    state, which pass their input unchanged; a step of one half runs only that half's sections. */
template <std::size_t numLowSections, std::size_t numHighSections>
class SideBySide
{
public:
    SideBySide (const float* lowCoefficients, float* lowStates, const float* highCoefficients, float* highStates) noexcept
        : lowStateData (lowStates), highStateData (highStates)
    {

        const auto identity = _mm_set1_ps (1.0f), held = _mm_set1_ps (-1.0f), zero = _mm_setzero_ps();

        for (std::size_t n = 0; n < numSections; ++n)
        {
            const auto low = n < numLowSections ? _mm_loadu_ps (lowCoefficients + lanes * n) : identity;
            const auto high = n < numHighSections ? _mm_loadu_ps (highCoefficients + lanes * n) : identity;
            coefficients[bothHalves][n] = _mm256_set_m128 (high, low);
            coefficients[lowHalfOnly][n] = _mm256_set_m128 (held, low);
            coefficients[highHalfOnly][n] = _mm256_set_m128 (high, held);

            for (int step = bothHalves; step <= highHalfOnly; ++step)
                inputGains[step][n] = AllpassSection::inputGainFor (Octet (coefficients[step][n]));

            states[n] = _mm256_set_m128 (n < numHighSections ? _mm_loadu_ps (highStates + lanes * n) : zero,
                                         n < numLowSections ? _mm_loadu_ps (lowStates + lanes * n) : zero);
        }
    }

    // Tiny states are flushed to zero on the way out, as the framework does after every block,
    // which keeps denormals out.
    void save() const noexcept
    {
        for (std::size_t n = 0; n < numSections; ++n)
        {
            const Octet state (states[n]);
            const __m256 flushed = xsimd::select (xsimd::abs (state) > Octet (1.0e-8f), state, Octet (0.0f));

            if (n < numLowSections)
                _mm_storeu_ps (lowStateData + lanes * n, _mm256_castps256_ps128 (flushed));

            if (n < numHighSections)
                _mm_storeu_ps (highStateData + lanes * n, _mm256_extractf128_ps (flushed, 1));
        }
    }

    // The oversampler's first-order allpass sections, in eight lanes.
    template <Step step>
    VELMOR_VECTOR_INLINE __m256 process (__m256 samples) noexcept
    {
        Octet input (samples);
        constexpr auto numRunning = step == lowHalfOnly ? numLowSections : step == highHalfOnly ? numHighSections : numSections;

        for (std::size_t n = 0; n < numRunning; ++n)
        {
            Octet state (states[n]);
            input = AllpassSection::process (Octet (coefficients[step][n]), Octet (inputGains[step][n]), state, input);
            states[n] = state;
        }

        return input;
    }

private:
    // Held as the registers themselves: as arrays of xsimd's batches, GCC 12 keeps the states of
    // the up-and-down pass, which runs two of these side by side, on the stack.
    static constexpr std::size_t numSections = std::max (numLowSections, numHighSections);

    __m256 coefficients[3][numSections];
    __m256 inputGains[3][numSections];
    __m256 states[numSections];
    float* lowStateData;
    float* highStateData;
};

/** The up pass's input as it stands: each base-rate sample of both channels as [L, R, L, R]. */
class PlainSource
{
public:
    PlainSource (const float* leftSamples, const float* rightSamples) noexcept : left (leftSamples), right (rightSamples) {}

    struct State
    {
    };

    State begin() const noexcept { return {}; }
    __m128 next (State&, std::size_t t) const noexcept { return _mm_set_ps (right[t], left[t], right[t], left[t]); }
    __m128 nextBeforeLast (State& state, std::size_t t) const noexcept { return next (state, t); }
    void finish (const State&) const noexcept {}

private:
    const float* left;
    const float* right;
};

/** The down pass's base-rate samples of both channels, lanes 0 and 1, written as they stand. */
class PlainSink
{
public:
    PlainSink (float* leftSamples, float* rightSamples) noexcept : left (leftSamples), right (rightSamples) {}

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

/** A stage's kernel that works on the samples before they are written. It holds the kernel
    itself, so that the kernel's state stays in registers through the pass. */
template <typename Kernel>
class StageSink : private PlainSink
{
public:
    template <typename Stage>
    StageSink (const Stage& stage, float* leftSamples, float* rightSamples) noexcept
        : PlainSink (leftSamples, rightSamples), kernel (stage) {}

    void write (std::size_t t, __m128 outputs) noexcept { PlainSink::write (t, kernel.process (t, outputs)); }
    void finish() noexcept { kernel.finish(); }

private:
    Kernel kernel;
};

// Left and right of a 4x pair [L, R, L', R'] (lanes 0 and 1 of the direct branch, 2 and 3 of the
// delayed one) for the steps of two consecutive 2x samples, as the next four 4x samples of each channel.
inline void storeFourTimesRate (__m128 first, __m128 second, float* left, float* right) noexcept
{
    const auto low = _mm_unpacklo_ps (first, second);
    const auto high = _mm_unpackhi_ps (first, second);
    _mm_storeu_ps (left, _mm_unpacklo_ps (low, high));

    if (right != nullptr)
        _mm_storeu_ps (right, _mm_unpackhi_ps (low, high));
}

// Base-rate samples by which the first up stage runs ahead of the second, and by which the first
// down stage runs behind the second, so that neither half of a register waits on the other: a
// step's result passes through a whole cascade and a slot before the other half reads it.
constexpr std::size_t upLead = 3, downLag = 4, stepSlots = 8;
static_assert (stepSlots > upLead && stepSlots > downLag);
static_assert (HalfBandCascades::firstUpSections >= HalfBandCascades::secondUpSections
               && HalfBandCascades::firstDownSections >= HalfBandCascades::secondDownSections);

inline __m256 sideBySide (__m128 low, __m128 high) noexcept { return _mm256_set_m128 (high, low); }
inline __m128 lowHalf (__m256 x) noexcept { return _mm256_castps256_ps128 (x); }
inline __m128 highHalf (__m256 x) noexcept { return _mm256_extractf128_ps (x, 1); }


// The second up stage in the low half, twice per base-rate sample; the first stage in the high
// half, upLead samples ahead, once (it holds still on the second step). The steps where both
// halves run have a loop of their own, without branches, so that every state stays in a register;
// the source's too, inlined.
template <typename Source>
VELMOR_VECTOR_INLINE void upsample (const HalfBandCascades& cascades, Source& source, float* leftOut, float* rightOut, std::size_t numSamples) noexcept
{
    using C = HalfBandCascades;

    SideBySide<C::secondUpSections, C::firstUpSections> sections (cascades.secondUpCoefficients, cascades.secondUpStates,
                                                                  cascades.firstUpCoefficients, cascades.firstUpStates);
    const auto zero = _mm_setzero_ps();
    __m128 twiceRateSteps[stepSlots]; // the first stage's steps [L, R, L', R'], each two 2x samples
    // The source's state, a local of the pass so that it stays in registers through the loops.
    auto sourceState = source.begin();

    // The first stage alone, until the second has something to take; a block shorter than the
    // lead leaves steps with nothing to do.
    for (std::size_t t = 0; t < std::min (upLead, numSamples); ++t)
        twiceRateSteps[t % stepSlots] = highHalf (sections.template process<highHalfOnly> (sideBySide (zero, source.next (sourceState, t))));

    const auto secondStage = [&] (std::size_t t, __m256 even)
    {
        const auto twice = twiceRateSteps[(t - upLead) % stepSlots];
        const auto odd = sections.template process<lowHalfOnly> (sideBySide (_mm_movehl_ps (twice, twice), zero));
        twiceRateSteps[t % stepSlots] = highHalf (even);

        const auto s = factor * (t - upLead);
        storeFourTimesRate (lowHalf (even), lowHalf (odd), leftOut + s, rightOut != nullptr ? rightOut + s : nullptr);
    };

    const auto evenInput = [&] (std::size_t t, __m128 input)
    {
        const auto twice = twiceRateSteps[(t - upLead) % stepSlots];
        return sideBySide (_mm_movelh_ps (twice, twice), input);
    };

    // Both stages; the last input sample, which the source may treat apart, is left to the loop after.
    std::size_t t = upLead;

    for (; t + 1 < numSamples; ++t)
        secondStage (t, sections.template process<bothHalves> (evenInput (t, source.nextBeforeLast (sourceState, t))));

    for (; t < numSamples + upLead; ++t)
    {
        const auto even = t < numSamples ? sections.template process<bothHalves> (evenInput (t, source.next (sourceState, t)))
                                         : sections.template process<lowHalfOnly> (evenInput (t, zero));
        secondStage (t, even);
    }

    source.finish (sourceState);
    sections.save();
}
// The second down stage in the low half, twice per base-rate sample; the first stage in the high
// half, downLag samples behind, once (it holds still on the second step). The steps where both
// halves run have a loop of their own, without branches, so that every state stays in a register;
// the sink's too, inlined.
template <typename Sink>
VELMOR_VECTOR_INLINE void downsample (const HalfBandCascades& cascades, const float* left, const float* right, Sink& sink, std::size_t numSamples) noexcept
{
    using C = HalfBandCascades;

    SideBySide<C::secondDownSections, C::firstDownSections> sections (cascades.secondDownCoefficients, cascades.secondDownStates,
                                                                      cascades.firstDownCoefficients, cascades.firstDownStates);
    const auto half = _mm_set1_ps (0.5f);
    const auto zero = _mm_setzero_ps();
    auto previousSecond = _mm_loadu_ps (cascades.secondDownDelayed);
    auto previousFirst = _mm_loadu_ps (cascades.firstDownDelayed);
    __m128 twiceRatePairs[stepSlots]; // [L, R, L', R'] of one base-rate sample, for the first stage

    // Each downsampler's output is the mean of its direct branch and its delayed branch's previous output.
    const auto write = [&] (std::size_t index, __m128 step)
    {
        sink.write (index, _mm_mul_ps (_mm_add_ps (_mm_movehl_ps (step, previousFirst), step), half));
        previousFirst = step;
    };

    // Even 4x samples to the direct branches, odd ones to the delayed branches; the first stage's
    // input waits in its slot.
    const auto evenInput = [&] (std::size_t t, __m128 pending)
    {
        return sideBySide (_mm_unpacklo_ps (_mm_loadu_ps (left + factor * t), _mm_loadu_ps (right + factor * t)), pending);
    };

    const auto secondStage = [&] (std::size_t t, __m256 even)
    {
        const auto odd = sections.template process<lowHalfOnly> (
            sideBySide (_mm_unpackhi_ps (_mm_loadu_ps (left + factor * t), _mm_loadu_ps (right + factor * t)), zero));
        const auto first = lowHalf (even), second = lowHalf (odd);
        twiceRatePairs[t % stepSlots] = _mm_mul_ps (_mm_add_ps (_mm_movehl_ps (first, previousSecond), _mm_movelh_ps (first, second)), half);
        previousSecond = second;
    };

    // The second stage alone, until the first has something to take.
    std::size_t t = 0;

    for (; t < std::min (downLag, numSamples); ++t)
        secondStage (t, sections.template process<lowHalfOnly> (evenInput (t, zero)));

    for (; t < numSamples; ++t)
    {
        const auto even = sections.template process<bothHalves> (evenInput (t, twiceRatePairs[(t - downLag) % stepSlots]));
        secondStage (t, even);
        write (t - downLag, highHalf (even));
    }

    // The first stage alone, to the end; a block shorter than the lag leaves steps with nothing to do.
    for (t = std::max (downLag, numSamples); t < numSamples + downLag; ++t)
        write (t - downLag, highHalf (sections.template process<highHalfOnly> (sideBySide (zero, twiceRatePairs[(t - downLag) % stepSlots]))));

    sink.finish();
    sections.save();
    _mm_storeu_ps (cascades.secondDownDelayed, previousSecond);
    _mm_storeu_ps (cascades.firstDownDelayed, previousFirst);
}

// The pass through a stage's kernel.
template <typename Kernel, typename Stage>
VELMOR_VECTOR_INLINE void upThrough (const HalfBandCascades& cascades, const Stage& before, float* left, float* right,
                                     float* leftOut, float* rightOut, std::size_t numSamples) noexcept
{
    Kernel source (before, left, right, numSamples);
    upsample (cascades, source, leftOut, rightOut, numSamples);
}

// The pass for one channel, a function of its own: its loops then get registers of their own
// from the compiler, which otherwise spills the stage's states there.
template <typename Kernel, typename Stage>
[[gnu::noinline]] void upThroughMono (const HalfBandCascades& cascades, const Stage& before, float* samples,
                                      float* output, std::size_t numSamples) noexcept
{
    upThrough<Kernel> (cascades, before, samples, samples, output, nullptr, numSamples);
}

template <typename Stage>
void upAvx2 (const HalfBandCascades& cascades, const Stage& before, float* left, float* right,
             float* leftOut, float* rightOut, std::size_t numSamples) noexcept
{
    if (rightOut != nullptr)
        upThrough<typename Stage::template Kernel<Quad, true>> (cascades, before, left, right, leftOut, rightOut, numSamples);
    else
        upThroughMono<typename Stage::template Kernel<Quad, false>> (cascades, before, left, leftOut, numSamples);
}

template <typename Stage>
void downAvx2 (const HalfBandCascades& cascades, const Stage& after, const float* left, const float* right,
               float* leftOut, float* rightOut, std::size_t numSamples) noexcept
{
    if (rightOut != nullptr)
    {
        StageSink<typename Stage::template Kernel<Quad, true>> sink (after, leftOut, rightOut);
        downsample (cascades, left, right, sink, numSamples);
    }
    else
    {
        StageSink<typename Stage::template Kernel<Quad, false>> sink (after, leftOut, rightOut);
        downsample (cascades, left, right, sink, numSamples);
    }
}
} // namespace half_band_passes
