#pragma once

#include <cstddef>

template <class Arch> struct CurveKernels;
template <class Arch> struct GlueKernels;

/** The block kernels of one instruction set, as the entry points VectorKernels calls. */
struct VectorKernelSet
{
    void (*shapeCurve) (int mode, float* samples, const float* drives, std::size_t numSamples, float blend) noexcept;
    void (*shapeCurvePair) (int mode, float* left, float* right, const float* drives, std::size_t numSamples, float blend) noexcept;
    void (*glueReductionTargets) (const float* const* envelopes, const float* amounts, float* const* targets, std::size_t numChannels,
                                  std::size_t numSamples) noexcept;
    void (*glueGlideReduction) (float* const* reductionDb, const float* amounts, float* glidedDb, std::size_t numChannels,
                                std::size_t numSamples) noexcept;
    void (*glueApplyReduction) (float* const* samples, const float* const* reductionDb, const float* amounts, std::size_t numChannels,
                                std::size_t numSamples) noexcept;
};

/** Every kernel of one instruction set, from the one definition of each. Each set is made in its
    own source file, compiled with that set's flags, which includes the kernels' definitions. */
template <class Arch>
constexpr VectorKernelSet makeVectorKernelSet() noexcept
{
    return { &CurveKernels<Arch>::shape, &CurveKernels<Arch>::shapePair, &GlueKernels<Arch>::reductionTargets, &GlueKernels<Arch>::glideReduction,
             &GlueKernels<Arch>::applyReduction };
}

namespace kernel_sets
{
const VectorKernelSet& baseline() noexcept;

#if VELMOR_HAS_AVX2_KERNELS
const VectorKernelSet& avx2() noexcept;
const VectorKernelSet& avx512() noexcept;
#endif
} // namespace kernel_sets
