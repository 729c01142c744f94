// The kernels for every CPU of the architecture: SSE2 on x86-64, the native vector unit elsewhere.

#include "dsp/CurveKernels.h"
#include "dsp/GlueKernels.h"
#include "dsp/VectorKernelSet.h"

const VectorKernelSet& kernel_sets::baseline() noexcept
{
   #if defined(__x86_64__) || defined(_M_X64)
    static constexpr auto set = makeVectorKernelSet<xsimd::sse2>();
   #else
    static constexpr auto set = makeVectorKernelSet<xsimd::default_arch>();
   #endif
    return set;
}
