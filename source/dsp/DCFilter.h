#pragma once

#include "dsp/DCFilterLanes.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace stm
{
/** A fixed first-order 20 Hz high-pass that strips the offset asymmetric curves leave behind.

    The framework's first-order IIR high-pass (its coefficients and its arithmetic, sample for
    sample), with the two channels of each pair in the lanes of one register, so that one
    instruction advances both recursions.

    It can follow a gain (afterGain, afterGains) and run as a stage inside another unit's pass,
    such as the oversampler's downsampling, where its recursion overlaps the pass's: the pass takes
    the stage's lanes from beginBlock, runs their kernel, and hands the block back with finishBlock.
*/
class DCFilter : public juce::dsp::ProcessorBase
{
public:
    DCFilter() = default;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override;

    /** The filter after a gain: each sample of a block is multiplied by its gain on its way in. */
    template <typename Gain>
    class AfterGain
    {
    public:
        AfterGain (DCFilter& filter, Gain inputGain) noexcept : dcFilter (filter), gain (inputGain) {}

        void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

        /** Whether a pass can run the stage for this many channels, one or two. */
        bool canRunInside (size_t numChannels) const noexcept { return numChannels <= dcFilter.numPreparedChannels; }

        /** For a pass that runs the stage on the first numChannels inside its own loop. */
        DCFilterLanes::AfterGain<Gain> beginBlock (size_t numChannels) const noexcept;

        /** Ends a block that such a pass ran, as process ends it. */
        void finishBlock() noexcept { dcFilter.finishBlock(); }

    private:
        DCFilter& dcFilter;
        Gain gain;
    };

    /** The filter after one gain for every sample. */
    AfterGain<DCFilterLanes::SettledGain> afterGain (float gain) noexcept { return { *this, { gain } }; }

    /** The filter after a gain per sample index, the same for every channel; the gains must
        outlive the stage. */
    AfterGain<DCFilterLanes::GainPerSample> afterGains (const float* gains) noexcept { return { *this, { gains } }; }

private:
    static constexpr float cutoffHz = 20.0f;

    template <typename Gain>
    void run (juce::dsp::AudioBlock<float>& block, Gain gain) noexcept;

    void finishBlock() noexcept;

    DCFilterLanes lanes { 1.0f, 0.0f, 0.0f, nullptr };
    std::vector<float> states; // one per channel, then unused ones up to a multiple of four
    size_t numPreparedChannels = 0;
};
} // namespace stm
