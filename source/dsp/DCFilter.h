#pragma once

#include <juce_dsp/juce_dsp.h>

namespace stm
{
/** A fixed first-order 20 Hz high-pass that strips the offset asymmetric curves leave behind. */
class DCFilter : public juce::dsp::ProcessorBase
{
public:
    DCFilter();

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override;

private:
    static constexpr float cutoffHz = 20.0f;

    juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>> filter;
};
} // namespace stm
