/*
 * Asks the CPU which instruction sets it can run and binds the object to the matching table of
 * kernel pointers. The default constructor picks the best set and delegates to the explicit one,
 * which stores the set and its table together. Availability and selection rest on the same two CPU
 * checks, so the default choice always passes isAvailable.
 */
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

bool cpuHasAvx512() noexcept
{
   #if ! VELMOR_HAS_AVX2_KERNELS
    return false;
   #elif defined(__GNUC__)
    // As above, this also asks whether the system saves the AVX-512 registers.
    __builtin_cpu_init();
    // AVX2 and FMA are required too, so wherever avx512 is available, avx2 is as well.
    return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512bw") && __builtin_cpu_supports ("avx512dq")
           && __builtin_cpu_supports ("avx512vl") && cpuHasAvx2AndFma();
   #else
    return juce::SystemStats::hasAVX512F() && juce::SystemStats::hasAVX512BW() && juce::SystemStats::hasAVX512DQ()
           && juce::SystemStats::hasAVX512VL() && cpuHasAvx2AndFma();
   #endif
}

VectorKernels::InstructionSet bestInstructionSet() noexcept
{
    // The widest set is asked for first, because a CPU that passes this test also passes the AVX2
    // one.
    if (cpuHasAvx512())
        return VectorKernels::InstructionSet::avx512;

    return cpuHasAvx2AndFma() ? VectorKernels::InstructionSet::avx2 : VectorKernels::InstructionSet::baseline;
}
} // namespace

VectorKernels::VectorKernels() noexcept
    : VectorKernels (bestInstructionSet())
{
}

VectorKernels::VectorKernels (InstructionSet set) noexcept
    : instructionSet (set),
      kernels (&kernelsOf (set))
{
    // Checked in debug builds only; the caller must ensure availability, since running a kernel
    // the CPU lacks instructions for would crash.
    jassert (isAvailable (set));
}

bool VectorKernels::isAvailable (InstructionSet set) noexcept
{
    switch (set)
    {
        case InstructionSet::baseline: return true;
        case InstructionSet::avx2: return cpuHasAvx2AndFma();
        case InstructionSet::avx512: return cpuHasAvx512();
    }

    // Reached only by a value outside the enumerators.
    return false;
}

const VectorKernelSet& VectorKernels::kernelsOf (InstructionSet set) noexcept
{
   #if VELMOR_HAS_AVX2_KERNELS
    if (set == InstructionSet::avx2)
        return kernel_sets::avx2();

    if (set == InstructionSet::avx512)
        return kernel_sets::avx512();
   #else
    juce::ignoreUnused (set);
   #endif

    return kernel_sets::baseline();
}
