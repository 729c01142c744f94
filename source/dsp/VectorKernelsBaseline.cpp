// The kernels for every CPU of the architecture: SSE2 on x86-64, the native vector unit elsewhere.

#include "dsp/CurveKernels.h"
#include "dsp/GlueKernels.h"
#include "dsp/VectorKernelSets.h"

namespace kernel_sets::baseline
{
#if defined(__x86_64__) || defined(_M_X64)
using Arch = xsimd::sse2;
#else
using Arch = xsimd::default_arch;
#endif

void shapeCurve (int mode, float* samples, const float* drives, std::size_t numSamples, float blend) noexcept
{
    CurveKernels<Arch>::shape (mode, samples, drives, numSamples, blend);
}

void glueReductionTargets (const float* envelopes, const float* amounts, float* targets, std::size_t numSamples) noexcept
{
    GlueKernels<Arch>::reductionTargets (envelopes, amounts, targets, numSamples);
}

void glueApplyReduction (float* samples, const float* reductionDb, const float* amounts, std::size_t numSamples) noexcept
{
    GlueKernels<Arch>::applyReduction (samples, reductionDb, amounts, numSamples);
}
} // namespace kernel_sets::baseline
