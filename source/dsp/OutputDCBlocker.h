#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace stm
{
/** The last stage of the wet path: a first-order 5 Hz high-pass that takes out the steady offset
    the glue stage makes when its drive and ceiling act on a wave that the curves left asymmetric.

    The saturation stage's own 20 Hz blocker comes before the glue, which re-creates an offset
    after it; this one sits after the glue, so no setting leaves DC at the output. At 5 Hz it
    takes 0.26 dB off at 20 Hz and nothing audible above. The recursion runs in double
    precision: with its pole this close to 1, single-precision rounding alone would leave an
    offset of about -80 dB relative to the signal's.

    The bilinear design of the framework's first-order high-pass (prewarped cutoff), one state
    per channel; no delay.
*/
class OutputDCBlocker : public juce::dsp::ProcessorBase
{
public:
    static constexpr double cutoffHz = 5.0;

    OutputDCBlocker() = default;

    /** Designs the filter for the sample rate and sizes and clears the channels' states. */
    void prepare (const juce::dsp::ProcessSpec& spec) override;

    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    /** Clears every channel's state. */
    void reset() override;

private:
    /** One sample through the recursion, in transposed direct form: y = b0 x + s, s = b1 x - a1 y,
        with b1 = -b0. */
    float step (float sample, double& state) const noexcept
    {
        const auto input = static_cast<double> (sample);
        const auto output = b0 * input + state;
        state = -b0 * input - a1 * output;
        return static_cast<float> (output);
    }

    /** A channel's state at the end of a block, 0 once it has decayed below audibility. */
    static double flushed (double state) noexcept;

    double b0 = 1.0, a1 = 0.0;
    std::vector<double> states;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputDCBlocker)
};
} // namespace stm
