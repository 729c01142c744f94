#pragma once

#include "dsp/DCFilter.h"
#include "dsp/InputFilterVariable.h"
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

    The saturation stage's other filters can run inside its passes: the input filters on the way
    up, the mode gain and the DC blocker on the way down. Each of those filters, like each stage
    here, is a recursion whose speed is set by its own chain of dependent operations, the same for
    one channel as for two; in one loop their chains overlap. The results are those of running the
    units one after another, sample for sample.
*/
struct HalfBandCascades;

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

    /** The same for an oversampler that only runs processSamplesUpAndDown: with AVX2 its one pass
        keeps every signal in registers, and it needs no buffers at all. */
    void initProcessingUpAndDownOnly (size_t maximumNumberOfSamplesBeforeOversampling);

    /** Clears the filter states. */
    void reset() noexcept;

    /** Upsamples the block four times; the result stays valid until the next call. Returns an
        empty block before initProcessing. */
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& inputBlock) noexcept;

    /** Runs the input filters over the block, in place, and upsamples the result: what the
        filters' process and then processSamplesUp give. With AVX2, for one or two channels, it is
        one pass in which the filters' recursion overlaps the upsampling's, which otherwise would
        each wait on its own chain of dependent operations, sample after sample. */
    juce::dsp::AudioBlock<float> processSamplesUp (juce::dsp::AudioBlock<float>& block, InputFilterVariable& inputFilters) noexcept;

    /** Downsamples the last upsampled block, after processing, into the given block. */
    void processSamplesDown (juce::dsp::AudioBlock<float>& outputBlock) noexcept;

    /** Downsamples into the block, multiplies it by the gain and runs the DC filter over it: what
        processSamplesDown, the multiplication and the filter's process give. With AVX2, for one
        or two channels, it is one pass in which the filter's recursion overlaps the downsampling's. */
    void processSamplesDown (juce::dsp::AudioBlock<float>& outputBlock, float gain, stm::DCFilter& dcFilter) noexcept;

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
        AllpassCascade (float normalisedTransitionWidth, float stopbandAmplitudeDb);

        std::vector<float> coefficients; // four lanes per section
        std::vector<float> states;       // four lanes per section
        size_t numSections = 0;
    };

    HalfBandCascades cascadesForAvx2() noexcept;

    AllpassCascade upFirst, upSecond, downFirst, downSecond;
    bool usesAvx2 = false;

    // The last outputs of the downsamplers' delayed branches, in lanes 2 and 3.
    alignas (16) float downFirstDelayed[4] {};
    alignas (16) float downSecondDelayed[4] {};

    std::vector<float> twiceRate;             // the 2x signal without AVX2, four floats a sample
    juce::AudioBuffer<float> fourTimesRate;   // the 4x signal, one channel per input channel
    size_t maximumSamples = 0;
    float latency = 0.0f;
    bool isReady = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoHalfBandOversampler)
};
