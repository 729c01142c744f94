#pragma once

#include "dsp/ParameterRamp.h"

#include <juce_dsp/juce_dsp.h>

namespace stm
{
/** The dry/wet mix: each channel of the wet block becomes (1 - w) dry + w wet, against a dry
    block of the same length that the owner keeps in step with the wet path. The wet share w
    moves linearly to a new value.
*/
class DryWetMix
{
public:
    DryWetMix() = default;

    /** The wet share to move to, 0 to 1. */
    void setWetProportion (float newProportion) noexcept { wetProportion.setTargetValue (newProportion); }

    /** True while some of the dry signal is heard. Otherwise process leaves the wet block as it
        is and never reads the dry one, so the owner may skip preparing it. */
    bool hearsDry() const noexcept;

    /** Takes the sample rate for the ramp and starts the wet share at startingProportion, with no ramp. */
    void prepare (const juce::dsp::ProcessSpec& spec, float startingProportion) noexcept;

    /** Blends the dry block into the wet one, channel by channel, for as many channels as both have. */
    void process (const juce::dsp::AudioBlock<const float>& dry, const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** Starts the wet share at startingProportion, with no ramp. */
    void reset (float startingProportion) noexcept;

private:

    ParameterRamp wetProportion;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DryWetMix)
};
} // namespace stm
