#include "dsp/VectorKernels.h"

#include "dsp/VectorKernelSet.h"

#include <juce_core/juce_core.h>

namespace
{
bool cpuHasAvx2AndFma() noexcept
{
   #if ! VELMOR_HAS_AVX2_KERNELS
    return false;
   #elif defined(__GNUC__)
    // The compiler's run-time check also asks whether the system saves the AVX registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
   #else
    return juce::SystemStats::hasAVX2() && juce::SystemStats::hasFMA3();
   #endif
}
} // namespace

VectorKernels::VectorKernels() noexcept
    : VectorKernels (cpuHasAvx2AndFma() ? InstructionSet::avx2 : InstructionSet::baseline)
{
}

VectorKernels::VectorKernels (InstructionSet set) noexcept
    : instructionSet (set),
      kernels (&kernelsOf (set))
{
    jassert (isAvailable (set));
}

bool VectorKernels::isAvailable (InstructionSet set) noexcept
{
    return set == InstructionSet::baseline || cpuHasAvx2AndFma();
}

const VectorKernelSet& VectorKernels::kernelsOf (InstructionSet set) noexcept
{
   #if VELMOR_HAS_AVX2_KERNELS
    if (set == InstructionSet::avx2)
        return kernel_sets::avx2();
   #else
    juce::ignoreUnused (set);
   #endif

    return kernel_sets::baseline();
}
