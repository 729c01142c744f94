#include "dsp/OutputTrim.h"

#include "dsp/ParameterRamp.h"

namespace stm
{
void OutputTrim::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    reset();
}

void OutputTrim::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    const auto numSamples = block.getNumSamples();

    // A steady trim converts its decibels once per block instead of once per sample.
    if (! gainDecibels.isSmoothing())
    {
        block.multiplyBy (juce::Decibels::decibelsToGain (gainDecibels.getTargetValue()));
        return;
    }

    float gains[stretchSamples];

    for (size_t start = 0; start < numSamples; start += stretchSamples)
    {
        const auto length = juce::jmin (stretchSamples, numSamples - start);

        for (size_t i = 0; i < length; ++i)
            gains[i] = juce::Decibels::decibelsToGain (gainDecibels.getNextValue());

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        {
            auto* samples = block.getChannelPointer (channel) + start;

            for (size_t i = 0; i < length; ++i)
                samples[i] *= gains[i];
        }
    }
}

void OutputTrim::reset()
{
    if (sampleRate > 0.0)
        gainDecibels.reset (sampleRate, parameterRampSeconds);
}
} // namespace stm
