#include "dsp/VectorKernels.h"

#include "dsp/VectorKernelSets.h"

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
    : instructionSet (cpuHasAvx2AndFma() ? InstructionSet::avx2 : InstructionSet::baseline)
{
}

VectorKernels::VectorKernels (InstructionSet set) noexcept
    : instructionSet (set)
{
    jassert (isAvailable (set));
}

bool VectorKernels::isAvailable (InstructionSet set) noexcept
{
    return set == InstructionSet::baseline || cpuHasAvx2AndFma();
}

void VectorKernels::shapeCurve (int mode, float* samples, const float* drives, size_t numSamples, float blend) const noexcept
{
   #if VELMOR_HAS_AVX2_KERNELS
    if (instructionSet == InstructionSet::avx2)
        return kernel_sets::avx2::shapeCurve (mode, samples, drives, numSamples, blend);
   #endif

    kernel_sets::baseline::shapeCurve (mode, samples, drives, numSamples, blend);
}

void VectorKernels::glueReductionTargets (const float* envelopes, const float* amounts, float* targets, size_t numSamples) const noexcept
{
   #if VELMOR_HAS_AVX2_KERNELS
    if (instructionSet == InstructionSet::avx2)
        return kernel_sets::avx2::glueReductionTargets (envelopes, amounts, targets, numSamples);
   #endif

    kernel_sets::baseline::glueReductionTargets (envelopes, amounts, targets, numSamples);
}

void VectorKernels::glueApplyReduction (float* samples, const float* reductionDb, const float* amounts, size_t numSamples) const noexcept
{
   #if VELMOR_HAS_AVX2_KERNELS
    if (instructionSet == InstructionSet::avx2)
        return kernel_sets::avx2::glueApplyReduction (samples, reductionDb, amounts, numSamples);
   #endif

    kernel_sets::baseline::glueApplyReduction (samples, reductionDb, amounts, numSamples);
}
