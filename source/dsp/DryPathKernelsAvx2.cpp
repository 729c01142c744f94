// The dry path's kernel for x86-64 CPUs with AVX2 and FMA; this file alone is compiled with those flags.

#include "dsp/DryPathKernels.h"

namespace
{
using Kernels = DryPathKernels<xsimd::fma3<xsimd::avx2>>;
static_assert (Kernels::width == dry_path_kernels::avx2Width);
} // namespace

void dry_path_kernels::filterAvx2 (const DryPathTables& blocks, const DryPathTables& single, double* const* tails, const float* const* inputs,
                     float* const* outputs, std::size_t numChannels, std::size_t numSamples) noexcept
{
    Kernels::filter (blocks, single, tails, inputs, outputs, numChannels, numSamples);
}
