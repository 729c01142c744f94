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
    size_t channel = 0;

    // Each sample's recursion waits on the one before it: one channel alone leaves the arithmetic
    // units idle for most of that wait, which a second channel's recursion in the same loop fills.
    for (; channel + 1 < numChannels; channel += 2)
    {
        auto* left = block.getChannelPointer (channel);
        auto* right = block.getChannelPointer (channel + 1);
        auto leftState = states[channel];
        auto rightState = states[channel + 1];

        for (size_t i = 0; i < numSamples; ++i)
        {
            left[i] = step (left[i], leftState);
            right[i] = step (right[i], rightState);
        }

        states[channel] = flushed (leftState);
        states[channel + 1] = flushed (rightState);
    }

    if (channel < numChannels)
    {
        auto* samples = block.getChannelPointer (channel);
        auto state = states[channel];

        for (size_t i = 0; i < numSamples; ++i)
            samples[i] = step (samples[i], state);

        states[channel] = flushed (state);
    }
}

double OutputDCBlocker::flushed (double state) noexcept
{
    return std::abs (state) < flushBelow ? 0.0 : state;
}

void OutputDCBlocker::reset()
{
    std::fill (states.begin(), states.end(), 0.0);
}
} // namespace stm
