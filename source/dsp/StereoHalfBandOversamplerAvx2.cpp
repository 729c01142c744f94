// The oversampler's own passes for x86-64 CPUs with AVX2 and FMA; this file alone is compiled
// with those flags, and includes no framework headers.

#include "dsp/HalfBandPasses.h"

namespace half_band_passes
{
namespace
{
// How far each down stage runs behind its up stage: the second in 2x samples (even), the first
// in base-rate samples. A pair of the second down stage is ready innerLag / 2 base-rate samples
// after its input, and waits for the first down stage in one of pairSlots slots.
constexpr std::size_t innerLag = 4, outerLag = 6, pairSlots = 8;
static_assert (innerLag % 2 == 0 && outerLag > innerLag / 2 && pairSlots > outerLag - innerLag / 2);
} // namespace

void upAndDownAvx2 (const HalfBandCascades& cascades, const float* left, const float* right,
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
    SideBySide<C::firstUpSections, C::firstDownSections> outer (cascades.firstUpCoefficients, cascades.firstUpStates,
                                                                cascades.firstDownCoefficients, cascades.firstDownStates);
    // The second up stage in the low half; the second down stage in the high half, innerLag 2x
    // samples behind. The up stage's step is the down stage's input as it stands: its lanes hold
    // the even 4x sample in the direct branches and the odd one in the delayed branches, just
    // where the down stage's polyphase split puts them.
    SideBySide<C::secondUpSections, C::secondDownSections> inner (cascades.secondUpCoefficients, cascades.secondUpStates,
                                                                  cascades.secondDownCoefficients, cascades.secondDownStates);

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

void upAvx2 (const HalfBandCascades& cascades, const float* left, const float* right,
                               float* leftOut, float* rightOut, std::size_t numSamples) noexcept
{
    PlainSource source (left, right);
    upsample (cascades, source, leftOut, rightOut, numSamples);
}

void downAvx2 (const HalfBandCascades& cascades, const float* left, const float* right,
                                 float* leftOut, float* rightOut, std::size_t numSamples) noexcept
{
    PlainSink sink (leftOut, rightOut);
    downsample (cascades, left, right, sink, numSamples);
}
} // namespace half_band_passes
