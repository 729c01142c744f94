#pragma once

#include "dsp/VectorKernelSet.h"

#include <cstddef>

/** The block kernels of the curves and the glue stage for the CPU in use: a baseline x86-64
    (SSE2) build everywhere, an AVX2/FMA build and an AVX-512 build where the processor and the
    system support them.
    The set is chosen when this object is made, and each call goes straight to its kernel.
    Choosing costs a few CPU feature look-ups and touches no memory of its own, so a kernel set
    can be chosen wherever it is needed, the audio thread included.
*/
class VectorKernels
{
public:
    enum class InstructionSet
    {
        baseline,
        avx2,
        avx512
    };

    /** The best instruction set available here. */
    VectorKernels() noexcept;

    /** A given instruction set; it must be available. */
    explicit VectorKernels (InstructionSet instructionSet) noexcept;

    static bool isAvailable (InstructionSet instructionSet) noexcept;

    InstructionSet getInstructionSet() const noexcept { return instructionSet; }

    /** samples[i] = f(samples[i]) for the mode's curve, drive amount drives[i] and blend b. */
    void shapeCurve (int mode, float* samples, const float* drives, size_t numSamples, float blend) const noexcept
    {
        kernels->shapeCurve (mode, samples, drives, numSamples, blend);
    }

    /** shapeCurve on two channels with the same drives, in one call. */
    void shapeCurvePair (int mode, float* left, float* right, const float* drives, size_t numSamples, float blend) const noexcept
    {
        kernels->shapeCurvePair (mode, left, right, drives, numSamples, blend);
    }

    /** The glue's target reductions in dB for one or two channels' envelopes at the given
        amounts, the channels side by side. */
    void glueReductionTargets (const float* const* envelopes, const float* amounts, float* const* targets, size_t numChannels,
                               size_t numSamples) const noexcept
    {
        kernels->glueReductionTargets (envelopes, amounts, targets, numChannels, numSamples);
    }

    /** The same for one channel. */
    void glueReductionTargets (const float* envelopes, const float* amounts, float* targets, size_t numSamples) const noexcept
    {
        kernels->glueReductionTargets (&envelopes, amounts, &targets, 1, numSamples);
    }

    /** Each channel's reduction gliding towards its targets, in place, from glidedDb[channel] on. */
    void glueGlideReduction (float* const* reductionDb, const float* amounts, float* glidedDb, size_t numChannels, size_t numSamples) const noexcept
    {
        kernels->glueGlideReduction (reductionDb, amounts, glidedDb, numChannels, numSamples);
    }

    /** The glue's drive, reduction, shaping, restoring makeup and ceiling for one or two
        channels, in place. */
    void glueApplyReduction (float* const* samples, const float* const* reductionDb, const float* amounts, size_t numChannels,
                             size_t numSamples) const noexcept
    {
        kernels->glueApplyReduction (samples, reductionDb, amounts, numChannels, numSamples);
    }

    /** The same for one channel. */
    void glueApplyReduction (float* samples, const float* reductionDb, const float* amounts, size_t numSamples) const noexcept
    {
        kernels->glueApplyReduction (&samples, &reductionDb, amounts, 1, numSamples);
    }

private:
    static const VectorKernelSet& kernelsOf (InstructionSet instructionSet) noexcept;

    InstructionSet instructionSet;
    const VectorKernelSet* kernels;
};
