// The kernels for x86-64 CPUs with AVX-512 (F, BW, DQ and VL); this file alone is compiled with those flags.

#include "dsp/CurveKernels.h"
#include "dsp/GlueKernels.h"
#include "dsp/VectorKernelSet.h"

const VectorKernelSet& kernel_sets::avx512() noexcept
{
    static constexpr auto set = makeVectorKernelSet<xsimd::avx512bw>();
    return set;
}
