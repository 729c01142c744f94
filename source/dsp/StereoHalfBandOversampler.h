#pragma once

#include "dsp/HalfBandCascades.h"
#include "dsp/HalfBandDesign.h"
#include "dsp/VectorKernels.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** Four-times oversampling of one or two channels: two cascaded 2x half-band polyphase IIR
    stages with the filters that juce::dsp::Oversampling designs at maximum quality.

    It computes what the framework's oversampler computes, sample for sample to within float
    rounding, but runs both channels and both polyphase branches of a stage together in one
    four-lane SIMD register, where the framework runs them one after another. On CPUs with AVX2
    and FMA the two stages of a direction run side by side in one eight-lane register, one a few
    samples ahead of the other, so that their recursions overlap; a mono block runs there with
    its copy in the right channel's lanes. In the baseline build a mono block runs the two stages
    side by side in the four-lane register instead. Either way a mono block gives exactly the
    first channel of the same signal in a stereo block. The latency it reports is the
    framework's (fractional, no integer-latency compensation).

    It knows no other unit, but another unit's per-sample work can run inside its passes, as a
    stage given at compile time: a filter before the upsampling, or one after the downsampling.
    Each such filter, like each stage here, is a recursion whose speed is set by its own chain of
    dependent operations, the same for one channel as for two; in one loop their chains overlap.
    The results are those of running the stage and the oversampler one after the other, sample
    for sample.

    A stage offers process (a replacing context), the stage on its own; canRunInside
    (numChannels); and beginBlock (numChannels) and finishBlock() around a block that a pass runs
    it in, beginBlock handing out the lanes its kernel works on (see HalfBandPasses.h). The AVX2
    pass for a stage is built by the unit that fuses it.
*/
class StereoHalfBandOversampler
{
public:
    static constexpr size_t maxChannels = 2;
    static constexpr size_t factor = 4;

    /** Runs the passes with the best instruction set available here. */
    StereoHalfBandOversampler();

    /** Runs the passes with the given instruction set; it must be available. Every set above
        the baseline runs the AVX2/FMA passes. */
    explicit StereoHalfBandOversampler (VectorKernels::InstructionSet instructionSet);

    /** Sizes the buffers for blocks of up to the given length and clears the filters. */
    void initProcessing (size_t maximumNumberOfSamplesBeforeOversampling);

    /** Clears the filter states. */
    void reset() noexcept;

    /** Upsamples the block four times; the result stays valid until the next call. Returns an
        empty block before initProcessing. */
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& inputBlock) noexcept;

    /** Runs the stage over the block, in place, and upsamples the result: what the stage's
        process and then processSamplesUp give. With AVX2, for one or two channels, it is one
        pass in which the stage's recursion overlaps the upsampling's, which otherwise would each
        wait on its own chain of dependent operations, sample after sample. */
    template <typename Stage>
    juce::dsp::AudioBlock<float> processSamplesUp (juce::dsp::AudioBlock<float>& block, Stage& before) noexcept;

    /** Downsamples the last upsampled block, after processing, into the given block. */
    void processSamplesDown (juce::dsp::AudioBlock<float>& outputBlock) noexcept;

    /** Downsamples into the block and runs the stage over it: what processSamplesDown and the
        stage's process give. With AVX2, for one or two channels, it is one pass in which the
        stage's recursion overlaps the downsampling's. */
    template <typename Stage>
    void processSamplesDown (juce::dsp::AudioBlock<float>& outputBlock, Stage& after) noexcept;

    /** Upsamples the block and straight away downsamples it into the output block, with nothing
        between: what processSamplesUp and then processSamplesDown give, sharing their filter
        states. With AVX2 it is one pass that keeps the 2x and 4x signals in registers and runs
        up and down stages side by side in eight lanes, to within float rounding of the two
        calls; otherwise it is the two calls, in pieces of the prepared block size. The blocks
        may be the same. */
    void processSamplesUpAndDown (const juce::dsp::AudioBlock<const float>& inputBlock,
                                  juce::dsp::AudioBlock<float>& outputBlock) noexcept;

    /** The delay of the up and down filters together, in base-rate samples. */
    float getLatencyInSamples() const noexcept { return latency; }

    size_t getOversamplingFactor() const noexcept { return factor; }

private:
    /** One half-band filter as a cascade of first-order allpass sections, in four lanes:
        left and right of the direct branch, then left and right of the delayed branch. */
    struct AllpassCascade
    {
        explicit AllpassCascade (const HalfBandDesign& design);

        std::vector<float> coefficients; // four lanes per section
        std::vector<float> states;       // four lanes per section
        size_t numSections = 0;
    };

    /** The 4x signal of the first numChannels, numSamples base-rate samples long. */
    juce::dsp::AudioBlock<float> fourTimesRateBlock (size_t numChannels, size_t numSamples) noexcept;

    AllpassCascade upFirst, upSecond, downFirst, downSecond;
    bool usesAvx2 = false;

    // The last outputs of the downsamplers' delayed branches, in lanes 2 and 3.
    alignas (16) float downFirstDelayed[4] {};
    alignas (16) float downSecondDelayed[4] {};

    // The cascades' arrays for the AVX2 passes, laid out once: they never move.
    HalfBandCascades cascadesForAvx2 {};

    std::vector<float> twiceRate;             // the 2x signal without AVX2, four floats a sample
    juce::AudioBuffer<float> fourTimesRate;   // the 4x signal, one channel per input channel
    size_t maximumSamples = 0;
    float latency = 0.0f;
    bool isReady = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoHalfBandOversampler)
};

template <typename Stage>
juce::dsp::AudioBlock<float> StereoHalfBandOversampler::processSamplesUp (juce::dsp::AudioBlock<float>& block, Stage& before) noexcept
{
    const auto numSamples = block.getNumSamples();
    const auto numChannels = block.getNumChannels();
    jassert (numSamples <= maximumSamples);

   #if VELMOR_HAS_AVX2_KERNELS
    // A stage before the upsampling may run one sample ahead, which needs a sample to start on.
    if (usesAvx2 && isReady && numSamples > 0 && (numChannels == 1 || numChannels == 2) && before.canRunInside (numChannels))
    {
        auto* left = block.getChannelPointer (0);
        const auto isStereo = numChannels > 1;
        half_band_passes::upAvx2 (cascadesForAvx2, before.beginBlock (numChannels), left, isStereo ? block.getChannelPointer (1) : left,
                                  fourTimesRate.getWritePointer (0), isStereo ? fourTimesRate.getWritePointer (1) : nullptr, numSamples);
        before.finishBlock();
        return fourTimesRateBlock (numChannels, numSamples);
    }
   #endif

    before.process (juce::dsp::ProcessContextReplacing<float> (block));
    return processSamplesUp (block);
}

template <typename Stage>
void StereoHalfBandOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& outputBlock, Stage& after) noexcept
{
    const auto numSamples = outputBlock.getNumSamples();
    const auto numChannels = outputBlock.getNumChannels();
    jassert (numSamples <= maximumSamples);

   #if VELMOR_HAS_AVX2_KERNELS
    if (usesAvx2 && isReady && (numChannels == 1 || numChannels == 2) && after.canRunInside (numChannels))
    {
        const auto isStereo = numChannels > 1;
        half_band_passes::downAvx2 (cascadesForAvx2, after.beginBlock (numChannels),
                                    fourTimesRate.getReadPointer (0), fourTimesRate.getReadPointer (isStereo ? 1 : 0),
                                    outputBlock.getChannelPointer (0), isStereo ? outputBlock.getChannelPointer (1) : nullptr, numSamples);
        after.finishBlock();
        return;
    }
   #endif

    processSamplesDown (outputBlock);
    after.process (juce::dsp::ProcessContextReplacing<float> (outputBlock));
}
