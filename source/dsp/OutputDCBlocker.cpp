#include "dsp/OutputDCBlocker.h"

#include <cmath>

namespace
{
// Below this a state is flushed at the end of a block, so that silence decays to zero and not
// through denormals; it is some 300 dB below full scale.
constexpr double flushBelow = 1.0e-15;
} // namespace

namespace stm
{
void OutputDCBlocker::prepare (const juce::dsp::ProcessSpec& spec)
{
    const auto k = std::tan (juce::MathConstants<double>::pi * cutoffHz / spec.sampleRate);
    b0 = 1.0 / (1.0 + k);
    a1 = (k - 1.0) / (k + 1.0);
    states.assign (spec.numChannels, 0.0);
}

void OutputDCBlocker::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    const auto numChannels = juce::jmin (block.getNumChannels(), states.size());
    const auto numSamples = block.getNumSamples();

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = block.getChannelPointer (channel);
        auto state = states[channel];

        for (size_t i = 0; i < numSamples; ++i)
        {
            const auto input = static_cast<double> (samples[i]);
            const auto output = b0 * input + state;
            state = -b0 * input - a1 * output;
            samples[i] = static_cast<float> (output);
        }

        states[channel] = std::abs (state) < flushBelow ? 0.0 : state;
    }
}

void OutputDCBlocker::reset()
{
    std::fill (states.begin(), states.end(), 0.0);
}
} // namespace stm
