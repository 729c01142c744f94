#pragma once

#include <juce_dsp/juce_dsp.h>

namespace stm
{
/** The output trim: every channel scaled by a gain given in decibels, 0 at or below -100 dB.
    The decibels, not the gain, move linearly to a new value, so that a fade sounds even.
*/
class OutputTrim : public juce::dsp::ProcessorBase
{
public:
    OutputTrim() = default;

    /** The trim to move to, in decibels. */
    void setGainDecibels (float newGainDecibels) noexcept { gainDecibels.setTargetValue (newGainDecibels); }

    /** Takes the sample rate for the ramp and jumps the trim to its target. */
    void prepare (const juce::dsp::ProcessSpec& spec) override;

    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    /** Jumps the trim to its target. */
    void reset() override;

private:
    // While the trim ramps, its per-sample gains are taken in stretches of this many.
    static constexpr size_t stretchSamples = 128;

    juce::SmoothedValue<float> gainDecibels;
    double sampleRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputTrim)
};
} // namespace stm
