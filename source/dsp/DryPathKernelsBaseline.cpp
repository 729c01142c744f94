// The dry path's kernel for every CPU of the architecture: SSE2 on x86-64, the native vector unit elsewhere.

#include "dsp/DryPathKernels.h"

namespace
{
#if defined(__x86_64__) || defined(_M_X64)
using Kernels = DryPathKernels<xsimd::sse2>;
#else
using Kernels = DryPathKernels<xsimd::default_arch>;
#endif
static_assert (Kernels::width == dry_path_kernels::baselineWidth);
} // namespace

void dry_path_kernels::filterBaseline (const DryPathTables& blocks, const DryPathTables& single, double* const* tails, const float* const* inputs,
                     float* const* outputs, std::size_t numChannels, std::size_t numSamples) noexcept
{
    Kernels::filter (blocks, single, tails, inputs, outputs, numChannels, numSamples);
}
