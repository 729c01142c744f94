#include "dsp/DryWetMix.h"

#include "dsp/ExactlyEqual.h"
#include "dsp/ParameterRamp.h"

namespace stm
{
void DryWetMix::prepare (const juce::dsp::ProcessSpec& spec, float startingProportion) noexcept
{
    wetProportion.reset (spec.sampleRate, parameterRampSeconds);
    reset (startingProportion);
}

bool DryWetMix::hearsDry() const noexcept
{
    // A ramp towards 1 still lets dry signal through although its target is already 1, so the
    // target alone cannot decide.
    return wetProportion.isSmoothing() || ! exactlyEqual (wetProportion.getTargetValue(), 1.0f);
}

void DryWetMix::process (const juce::dsp::AudioBlock<const float>& dry, const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    // Fully wet, (1 - 1) dry + 1 wet is the wet sample itself.
    if (! hearsDry())
        return;

    auto& block = context.getOutputBlock();
    const auto numSamples = block.getNumSamples();
    const auto numChannels = juce::jmin (block.getNumChannels(), dry.getNumChannels());

    // A settled share is the same for every sample: the usual case needs no per-sample values.
    if (! wetProportion.isSmoothing())
    {
        const auto wet = wetProportion.getTargetValue();

        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            auto* out = block.getChannelPointer (channel);
            const auto* in = dry.getChannelPointer (channel);

            for (size_t i = 0; i < numSamples; ++i)
                out[i] = (1.0f - wet) * in[i] + wet * out[i];
        }

        return;
    }

    wetProportion.forEachStretch (numSamples, [&] (size_t start, const float* wets, size_t length)
    {
        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            auto* out = block.getChannelPointer (channel) + start;
            const auto* in = dry.getChannelPointer (channel) + start;

            for (size_t i = 0; i < length; ++i)
                out[i] = (1.0f - wets[i]) * in[i] + wets[i] * out[i];
        }
    });
}

void DryWetMix::reset (float startingProportion) noexcept
{
    wetProportion.setCurrentAndTargetValue (startingProportion);
}
} // namespace stm
