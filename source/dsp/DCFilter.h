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

    The saturation stage's oversampler can run the same filter inside its downsampling loop,
    where its recursion overlaps the downsampling's (see StereoHalfBandOversampler::processSamplesDown):
    beginBlock hands it the coefficients and states, and finishBlock ends the block as process ends it.
*/
class DCFilter : public juce::dsp::ProcessorBase
{
public:
    DCFilter() = default;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override;

    /** The channel count of the last prepare. */
    size_t getNumChannels() const noexcept { return states.size(); }

    /** For a pass that filters the first one or two channels inside its own loop: the
        coefficients and the states of those channels. */
    DCFilterLanes beginBlock (size_t numChannels) noexcept;

    /** Ends a block that such a pass filtered, flushing the states as process does. */
    void finishBlock() noexcept;

private:
    static constexpr float cutoffHz = 20.0f;

    template <size_t numChannels>
    void processChannels (float* const* channels, float* states, size_t numSamples) const noexcept;

    struct Coefficients
    {
        float b0 = 1.0f, b1 = 0.0f, a1 = 0.0f;
    };

    Coefficients coefficients;
    std::vector<float> states;
};
} // namespace stm
