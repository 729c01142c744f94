#pragma once

#include <cstddef>

// The kernel entry points of each instruction-set build. Each set lives in its own source file,
// compiled with that set's flags; callers choose between them through VectorKernels.
#define VELMOR_DECLARE_KERNEL_SET(setName)                                                                           \
    namespace kernel_sets::setName                                                                                   \
    {                                                                                                                \
    void shapeCurve (int mode, float* samples, const float* drives, std::size_t numSamples, float blend) noexcept; \
    void glueReductionTargets (const float* envelopes, const float* amounts, float* targets, std::size_t numSamples) noexcept; \
    void glueApplyReduction (float* samples, const float* reductionDb, const float* amounts, std::size_t numSamples) noexcept; \
    }

VELMOR_DECLARE_KERNEL_SET (baseline)

#if VELMOR_HAS_AVX2_KERNELS
VELMOR_DECLARE_KERNEL_SET (avx2)
#endif

#undef VELMOR_DECLARE_KERNEL_SET
