// The kernels for x86-64 CPUs with AVX2 and FMA; this file alone is compiled with those flags.

#include "dsp/CurveKernels.h"
#include "dsp/GlueKernels.h"
#include "dsp/VectorKernelSets.h"

namespace kernel_sets::avx2
{
using Arch = xsimd::fma3<xsimd::avx2>;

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
} // namespace kernel_sets::avx2
