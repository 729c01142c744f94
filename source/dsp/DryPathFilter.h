#pragma once

#include "dsp/StereoHalfBandOversampler.h"

#include <juce_dsp/juce_dsp.h>

/** The dry copy's filter: the saturation stage's 4x up and down filters, the same design, with
    nothing between them. The dry signal takes the phase that the oversampling filters give the
    wet one, so a dry/wet blend lines up at every frequency instead of only at low ones. At low
    frequencies it delays by the oversampler's latency; its magnitude is flat to within 0.001 dB
    up to 0.46 of the sample rate and 12.5 dB down at half of it. The response, in samples, is
    the same at every sample rate.

    A block that nobody will hear can be skipped: only its input is kept. Before the next
    filtered block the filters start from rest on the last inputs kept; their slowest mode has
    decayed far below float rounding over that stretch, so the result is that of filters that
    had run throughout.
*/
class DryPathFilter : public juce::dsp::ProcessorBase
{
public:
    DryPathFilter() = default;

    /** Sizes the buffers for the ProcessSpec's block size (one or two channels) and clears all state. */
    void prepare (const juce::dsp::ProcessSpec& spec) override;

    /** Filters the block. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    /** Clears the filters and the kept input. */
    void reset() override;

    /** Keeps the block's input for later and leaves the block as it is. */
    void skip (const juce::dsp::AudioBlock<const float>& block) noexcept;

private:
    void keepInput (const juce::dsp::AudioBlock<const float>& block) noexcept;
    void catchUp() noexcept;

    StereoHalfBandOversampler filters;
    juce::AudioBuffer<float> recentInput; // the last inputs of every channel, a ring starting at oldest
    juce::AudioBuffer<float> catchUpOutput;
    int oldest = 0;
    bool isUpToDate = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DryPathFilter)
};
