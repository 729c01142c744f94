#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace stm
{
/** A second-order IIR filter over every channel of a block: the framework's IIR filter (its
    coefficient normalisation and its transposed direct form, sample for sample), with the two
    channels of each pair in the lanes of one register, so that one instruction advances both
    recursions.
*/
class BiquadFilter : public juce::dsp::ProcessorBase
{
public:
    BiquadFilter() = default;

    /** Takes b0, b1, b2, a0, a1, a2 as the framework's array designs return them. Never allocates. */
    void setCoefficients (const std::array<float, 6>& design) noexcept;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override;

private:
    struct State
    {
        float v1 = 0.0f, v2 = 0.0f;
    };

    /** True while the filter would return every sample unchanged, as a flat shelf at rest does. */
    bool passesThroughUnchanged() const noexcept;

    template <size_t numChannels>
    void processChannels (float* const* channels, State* channelStates, size_t numSamples) const noexcept;

    // Normalised by the framework's own coefficient object; its storage is reserved when constructed.
    juce::dsp::IIR::Coefficients<float> coefficients { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
    std::vector<State> states;
};
} // namespace stm
