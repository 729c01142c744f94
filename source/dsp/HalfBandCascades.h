#pragma once

#include <cstddef>

/** The oversampler's four allpass cascades as plain arrays, four lanes per section (left and right
    of the direct branch, then of the delayed branch), for passes built on their own with another
    instruction set. Those files include no framework headers, so that none of the framework's
    inline functions is ever compiled with instructions the baseline CPU lacks. The passes flush
    tiny states to zero as they store them, as the oversampler does after every block.
*/
struct HalfBandCascades
{
    // The sections per branch of the framework's maximum-quality designs (7, 6, 5 and 4
    // coefficients, split between the branches).
    static constexpr std::size_t firstUpSections = 4, secondUpSections = 3, secondDownSections = 2, firstDownSections = 3;

    const float* firstUpCoefficients;
    const float* secondUpCoefficients;
    const float* secondDownCoefficients;
    const float* firstDownCoefficients;
    float* firstUpStates;
    float* secondUpStates;
    float* secondDownStates;
    float* firstDownStates;
    float* secondDownDelayed; // each downsampler's last step, for its delayed branch
    float* firstDownDelayed;
};

namespace half_band_passes
{
/** The two upsampling stages with AVX2 and FMA: the base rate to one buffer per channel at 4x.
    For one channel, right is left and rightOut is null. */
void upAvx2 (const HalfBandCascades& cascades, const float* left, const float* right,
             float* leftOut, float* rightOut, std::size_t numSamples) noexcept;

/** Another unit's stage and then the two upsampling stages, in one pass: the stage's kernel
    (Stage::Kernel) filters the samples in place, and upAvx2 upsamples what it hands on. For
    one channel, right is left and rightOut is null. Defined in HalfBandPasses.h; each stage's
    pass is built in a file of the unit that fuses the stage, compiled with AVX2 and FMA. */
template <typename Stage>
void upAvx2 (const HalfBandCascades& cascades, const Stage& before, float* left, float* right,
             float* leftOut, float* rightOut, std::size_t numSamples) noexcept;

/** The two downsampling stages with AVX2 and FMA: one buffer per channel at 4x to the base rate.
    For one channel, right is left and rightOut is null. */
void downAvx2 (const HalfBandCascades& cascades, const float* left, const float* right,
               float* leftOut, float* rightOut, std::size_t numSamples) noexcept;

/** The two downsampling stages as downAvx2 runs them, then another unit's stage on each
    base-rate sample (Stage::Kernel), in one pass. For one channel, right is left and rightOut is
    null. Defined and built as the stage's upAvx2 is. */
template <typename Stage>
void downAvx2 (const HalfBandCascades& cascades, const Stage& after, const float* left, const float* right,
               float* leftOut, float* rightOut, std::size_t numSamples) noexcept;

/** Up to 4x and straight back down, as the oversampler's two passes give it, with AVX2 and FMA.
    For one channel, right is left and rightOut is null. */
void upAndDownAvx2 (const HalfBandCascades& cascades, const float* left, const float* right,
                    float* leftOut, float* rightOut, std::size_t numSamples) noexcept;
} // namespace half_band_passes
