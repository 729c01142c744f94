// The kernels for x86-64 CPUs with AVX2 and FMA; this file alone is compiled with those flags.

#include "dsp/CurveKernels.h"
#include "dsp/GlueKernels.h"
#include "dsp/VectorKernelSet.h"

const VectorKernelSet& kernel_sets::avx2() noexcept
{
    static constexpr auto set = makeVectorKernelSet<xsimd::fma3<xsimd::avx2>>();
    return set;
}
