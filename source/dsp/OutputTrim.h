#pragma once

#include "dsp/ParameterRamp.h"

#include <juce_dsp/juce_dsp.h>

namespace stm
{
/** The output trim: every channel scaled by a gain given in decibels, 0 at or below -100 dB.
    The decibels, not the gain, move linearly to a new value, so that a fade sounds even.

    While the decibels move, the gains are not taken one power per sample: a linear ramp in
    decibels is a geometric series in gain, one multiply per sample in double precision, started
    afresh from a power every 128 samples and corrected for the ramp's own rounding. The gains
    stay within 1e-6 relative of the power of each sample's decibels.
*/
class OutputTrim
{
public:
    OutputTrim() = default;

    /** The trim to move to, in decibels. */
    void setGainDecibels (float newGainDecibels) noexcept { gainDecibels.setTargetValue (newGainDecibels); }

    /** Takes the sample rate for the ramp and starts the trim at startingDecibels, with no ramp. */
    void prepare (const juce::dsp::ProcessSpec& spec, float startingDecibels);

    void process (const juce::dsp::ProcessContextReplacing<float>& context);

    /** Starts the trim at startingDecibels, with no ramp. */
    void reset (float startingDecibels);

private:
    // The geometric series runs in this many interleaved lanes, so that its multiplies overlap.
    static constexpr size_t seriesLanes = 4;

    /** The gain of the settled trim, converted only when the target changes. */
    float settledGain() noexcept;

    /** The gains of a stretch of the ramp's successive decibel values. */
    void rampGains (const float* decibels, float* gains, size_t numSamples) noexcept;

    ParameterRamp gainDecibels;
    float convertedDecibels = 0.0f;
    float convertedGain = 1.0f;

    // The series' ratios for the last slope: a ramp's stretches between two powers of two step
    // alike, so most stretches find theirs here instead of taking two more powers.
    double ratioSlope = 0.0;
    double ratio = 1.0;
    double laneRatio = 1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputTrim)
};
} // namespace stm
