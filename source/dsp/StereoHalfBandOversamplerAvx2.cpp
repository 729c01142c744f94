// The oversampler's passes for x86-64 CPUs with AVX2 and FMA, the input filters and the DC
// blocker among them where the saturation stage runs them inside; this file alone is compiled
// with those flags, and includes no framework headers.

#include "dsp/HalfBandCascades.h"
#include "dsp/HalfBandPassEndsAvx2.h"

#include <immintrin.h>

#include <algorithm>

namespace
{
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
    state, which pass their input unchanged. */
template <std::size_t numSections>
class SideBySide
{
public:
    SideBySide (const float* lowCoefficients, float* lowStates, std::size_t lowSections,
                const float* highCoefficients, float* highStates, std::size_t highSections) noexcept
        : lowStateData (lowStates), highStateData (highStates), numLowSections (lowSections), numHighSections (highSections)
    {
        const auto identity = _mm_set1_ps (1.0f), held = _mm_set1_ps (-1.0f), zero = _mm_setzero_ps();

        for (std::size_t n = 0; n < numSections; ++n)
        {
            const auto low = n < lowSections ? _mm_loadu_ps (lowCoefficients + lanes * n) : identity;
            const auto high = n < highSections ? _mm_loadu_ps (highCoefficients + lanes * n) : identity;
            coefficients[bothHalves][n] = _mm256_set_m128 (high, low);
            coefficients[lowHalfOnly][n] = _mm256_set_m128 (held, low);
            coefficients[highHalfOnly][n] = _mm256_set_m128 (high, held);

            for (int step = bothHalves; step <= highHalfOnly; ++step)
                inputGains[step][n] = _mm256_fnmadd_ps (coefficients[step][n], coefficients[step][n], _mm256_set1_ps (1.0f));

            states[n] = _mm256_set_m128 (n < highSections ? _mm_loadu_ps (highStates + lanes * n) : zero,
                                         n < lowSections ? _mm_loadu_ps (lowStates + lanes * n) : zero);
        }
    }

    // Tiny states are flushed to zero on the way out, as the framework does after every block,
    // which keeps denormals out.
    void save() const noexcept
    {
        const auto signBit = _mm256_set1_ps (-0.0f), smallest = _mm256_set1_ps (1.0e-8f);

        for (std::size_t n = 0; n < numSections; ++n)
        {
            const auto isLarge = _mm256_cmp_ps (_mm256_andnot_ps (signBit, states[n]), smallest, _CMP_GT_OQ);
            const auto flushed = _mm256_and_ps (states[n], isLarge);

            if (n < numLowSections)
                _mm_storeu_ps (lowStateData + lanes * n, _mm256_castps256_ps128 (flushed));

            if (n < numHighSections)
                _mm_storeu_ps (highStateData + lanes * n, _mm256_extractf128_ps (flushed, 1));
        }
    }

    // The oversampler's first-order allpass sections, with each multiply-add fused.
    template <Step step>
    __m256 process (__m256 input) noexcept
    {
        for (std::size_t n = 0; n < numSections; ++n)
        {
            const auto output = _mm256_fmadd_ps (coefficients[step][n], input, states[n]);
            states[n] = _mm256_fnmadd_ps (coefficients[step][n], states[n], _mm256_mul_ps (inputGains[step][n], input));
            input = output;
        }

        return input;
    }

private:
    __m256 coefficients[3][numSections];
    __m256 inputGains[3][numSections];
    __m256 states[numSections];
    float* lowStateData;
    float* highStateData;
    std::size_t numLowSections, numHighSections;
};


// Left and right of a 4x pair [L, R, L', R'] (lanes 0 and 1 of the direct branch, 2 and 3 of the
// delayed one) for the steps of two consecutive 2x samples, as the next four 4x samples of each channel.
void storeFourTimesRate (__m128 first, __m128 second, float* left, float* right) noexcept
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

// How far each down stage runs behind its up stage: the second in 2x samples (even), the first
// in base-rate samples. A pair of the second down stage is ready innerLag / 2 base-rate samples
// after its input, and waits for the first down stage in one of pairSlots slots.
constexpr std::size_t innerLag = 4, outerLag = 6, pairSlots = 8;
static_assert (innerLag % 2 == 0 && outerLag > innerLag / 2 && pairSlots > outerLag - innerLag / 2);

__m256 sideBySide (__m128 low, __m128 high) noexcept { return _mm256_set_m128 (high, low); }
__m128 lowHalf (__m256 x) noexcept { return _mm256_castps256_ps128 (x); }
__m128 highHalf (__m256 x) noexcept { return _mm256_extractf128_ps (x, 1); }

// The second up stage in the low half, twice per base-rate sample; the first stage in the high
// half, upLead samples ahead, once (it holds still on the second step). The steps where both
// halves run have a loop of their own, without branches, so that every state stays in a register.
template <typename Input>
void upsample (const HalfBandCascades& cascades, Input& source, float* leftOut, float* rightOut, std::size_t numSamples) noexcept
{
    using C = HalfBandCascades;

    SideBySide<C::firstUpSections> sections (cascades.secondUpCoefficients, cascades.secondUpStates, C::secondUpSections,
                                             cascades.firstUpCoefficients, cascades.firstUpStates, C::firstUpSections);
    const auto zero = _mm_setzero_ps();
    __m128 twiceRateSteps[stepSlots]; // the first stage's steps [L, R, L', R'], each two 2x samples

    // The first stage alone, until the second has something to take; a block shorter than the
    // lead leaves steps with nothing to do.
    for (std::size_t t = 0; t < std::min (upLead, numSamples); ++t)
        twiceRateSteps[t % stepSlots] = highHalf (sections.template process<highHalfOnly> (sideBySide (zero, source.next (t))));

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
        secondStage (t, sections.template process<bothHalves> (evenInput (t, source.nextBeforeLast (t))));

    for (; t < numSamples + upLead; ++t)
    {
        const auto even = t < numSamples ? sections.template process<bothHalves> (evenInput (t, source.next (t)))
                                         : sections.template process<lowHalfOnly> (evenInput (t, zero));
        secondStage (t, even);
    }

    source.finish();
    sections.save();
}
} // namespace


void half_band_passes::upAndDownAvx2 (const HalfBandCascades& cascades, const float* left, const float* right,
                                      float* leftOut, float* rightOut, std::size_t numSamples) noexcept
{
    using C = HalfBandCascades;

    // Both halves, or the one that has something to do while the other holds still. A lambda,
    // which the compiler inlines, so that the states stay in registers.
    const auto run = [] (auto& sections, bool low, bool high, __m256 input)
    {
        if (low && high)
            return sections.template process<bothHalves> (input);

        return low ? sections.template process<lowHalfOnly> (input) : sections.template process<highHalfOnly> (input);
    };

    // The first up stage in the low half; the first down stage in the high half, outerLag
    // base-rate samples behind.
    SideBySide<C::firstUpSections> outer (cascades.firstUpCoefficients, cascades.firstUpStates, C::firstUpSections,
                                          cascades.firstDownCoefficients, cascades.firstDownStates, C::firstDownSections);
    // The second up stage in the low half; the second down stage in the high half, innerLag 2x
    // samples behind. The up stage's step is the down stage's input as it stands: its lanes hold
    // the even 4x sample in the direct branches and the odd one in the delayed branches, just
    // where the down stage's polyphase split puts them.
    SideBySide<C::secondUpSections> inner (cascades.secondUpCoefficients, cascades.secondUpStates, C::secondUpSections,
                                           cascades.secondDownCoefficients, cascades.secondDownStates, C::secondDownSections);

    const auto half = _mm_set1_ps (0.5f);
    const auto zero = _mm_setzero_ps();
    auto previousSecond = _mm_loadu_ps (cascades.secondDownDelayed);
    auto previousFirst = _mm_loadu_ps (cascades.firstDownDelayed);

    // Values in flight between the halves; the lags let each half read what the other gave
    // several steps earlier, so that the two halves never wait on each other.
    __m128 upSecondSteps[innerLag];
    __m128 twiceRatePairs[pairSlots]; // [L, R, L', R'] of one base-rate sample, for the first down stage

    // One step of every stage that has something to do at t. Inlined with every flag true for the
    // steps where all stages run, so that their loop has no branches and every state stays in a register.
    const auto stepAt = [&] (std::size_t t, bool isUp, bool isFirstDown, bool isSecondDown)
    {
        const auto input = isUp ? _mm_set_ps (right[t], left[t], right[t], left[t]) : zero;
        const auto pending = isFirstDown ? twiceRatePairs[(t - outerLag) % pairSlots] : zero;

        // A block shorter than the lag leaves steps where both halves of a stage would wait.
        const auto outerOutput = (isUp || isFirstDown) ? run (outer, isUp, isFirstDown, sideBySide (input, pending))
                                                       : _mm256_setzero_ps();

        if (isFirstDown)
        {
            // Each downsampler's output is the mean of its direct branch and its delayed branch's previous output.
            const auto step = highHalf (outerOutput);
            const auto outputs = _mm_mul_ps (_mm_add_ps (_mm_movehl_ps (step, previousFirst), step), half);
            previousFirst = step;
            leftOut[t - outerLag] = _mm_cvtss_f32 (outputs);

            if (rightOut != nullptr)
                rightOut[t - outerLag] = _mm_cvtss_f32 (_mm_shuffle_ps (outputs, outputs, 1));
        }

        if (! (isUp || isSecondDown))
            return;

        const auto twice = lowHalf (outerOutput);
        __m128 downSteps[2];

        for (std::size_t k = 0; k < 2; ++k)
        {
            const auto j = 2 * t + k;
            const auto upInput = k == 0 ? _mm_movelh_ps (twice, twice) : _mm_movehl_ps (twice, twice);
            const auto output = run (inner, isUp, isSecondDown, sideBySide (isUp ? upInput : zero,
                                                                            isSecondDown ? upSecondSteps[j % innerLag] : zero));
            upSecondSteps[j % innerLag] = lowHalf (output);
            downSteps[k] = highHalf (output);
        }

        if (isSecondDown)
        {
            twiceRatePairs[(t - innerLag / 2) % pairSlots]
                = _mm_mul_ps (_mm_add_ps (_mm_movehl_ps (downSteps[0], previousSecond), _mm_movelh_ps (downSteps[0], downSteps[1])), half);
            previousSecond = downSteps[1];
        }
    };

    // The second down stage works on the base-rate sample innerLag / 2 behind the up stages.
    const auto stepWithFlags = [&] (std::size_t t)
    {
        stepAt (t, t < numSamples, t >= outerLag, t >= innerLag / 2 && t < numSamples + innerLag / 2);
    };

    std::size_t t = 0;

    for (; t < std::min (outerLag, numSamples); ++t)
        stepWithFlags (t);

    for (; t < numSamples; ++t)
        stepAt (t, true, true, true);

    for (; t < numSamples + outerLag; ++t)
        stepWithFlags (t);

    outer.save();
    inner.save();
    _mm_storeu_ps (cascades.secondDownDelayed, previousSecond);
    _mm_storeu_ps (cascades.firstDownDelayed, previousFirst);
}

void half_band_passes::upAvx2 (const HalfBandCascades& cascades, const float* left, const float* right,
                               float* leftOut, float* rightOut, std::size_t numSamples) noexcept
{
    ends::PlainInput source (left, right);
    upsample (cascades, source, leftOut, rightOut, numSamples);
}

void half_band_passes::filterAndUpAvx2 (const HalfBandCascades& cascades, const InputFilterLanes& filters, float* left, float* right,
                                        float* leftOut, float* rightOut, std::size_t numSamples) noexcept
{
    if (numSamples == 0)
        return;

    if (filters.isPair)
    {
        ends::FilteredInput<true> source (filters, left, right, numSamples);
        upsample (cascades, source, leftOut, rightOut, numSamples);
    }
    else
    {
        ends::FilteredInput<false> source (filters, left, right, numSamples);
        upsample (cascades, source, leftOut, rightOut, numSamples);
    }
}

namespace
{
// The second down stage in the low half, twice per base-rate sample; the first stage in the high
// half, downLag samples behind, once (it holds still on the second step). The steps where both
// halves run have a loop of their own, without branches, so that every state stays in a register.
template <typename Output>
void downsample (const HalfBandCascades& cascades, const float* left, const float* right, Output& output, std::size_t numSamples) noexcept
{
    using C = HalfBandCascades;

    SideBySide<C::firstDownSections> sections (cascades.secondDownCoefficients, cascades.secondDownStates, C::secondDownSections,
                                               cascades.firstDownCoefficients, cascades.firstDownStates, C::firstDownSections);
    const auto half = _mm_set1_ps (0.5f);
    const auto zero = _mm_setzero_ps();
    auto previousSecond = _mm_loadu_ps (cascades.secondDownDelayed);
    auto previousFirst = _mm_loadu_ps (cascades.firstDownDelayed);
    __m128 twiceRatePairs[stepSlots]; // [L, R, L', R'] of one base-rate sample, for the first stage

    // Each downsampler's output is the mean of its direct branch and its delayed branch's previous output.
    const auto write = [&] (std::size_t index, __m128 step)
    {
        output.write (index, _mm_mul_ps (_mm_add_ps (_mm_movehl_ps (step, previousFirst), step), half));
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

    output.finish();
    sections.save();
    _mm_storeu_ps (cascades.secondDownDelayed, previousSecond);
    _mm_storeu_ps (cascades.firstDownDelayed, previousFirst);
}
} // namespace

void half_band_passes::downAvx2 (const HalfBandCascades& cascades, const float* left, const float* right,
                                 float* leftOut, float* rightOut, std::size_t numSamples) noexcept
{
    ends::PlainOutput output (leftOut, rightOut);
    downsample (cascades, left, right, output, numSamples);
}

void half_band_passes::downAndFilterAvx2 (const HalfBandCascades& cascades, const DCFilterLanes& dcFilter, float gain, const float* left,
                                          const float* right, float* leftOut, float* rightOut, std::size_t numSamples) noexcept
{
    ends::FilteredOutput output (dcFilter, gain, leftOut, rightOut);
    downsample (cascades, left, right, output, numSamples);
}
