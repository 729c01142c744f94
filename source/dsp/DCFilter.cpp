#include "dsp/DCFilter.h"
#include "dsp/ChannelPairs.h"

namespace stm
{
void DCFilter::prepare (const juce::dsp::ProcessSpec& spec)
{
    // The framework's design, normalised by the framework's coefficient object.
    const juce::dsp::IIR::Coefficients<float> designed (
        juce::dsp::IIR::ArrayCoefficients<float>::makeFirstOrderHighPass (spec.sampleRate, cutoffHz));
    const auto* raw = designed.getRawCoefficients();
    coefficients = { raw[0], raw[1], raw[2] };

    states.assign (spec.numChannels, 0.0f);
}

void DCFilter::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    const auto numChannels = juce::jmin (block.getNumChannels(), states.size());
    const auto numSamples = block.getNumSamples();

    forEachChannelPair (block, numChannels, [&] (auto count, float* const* channels, size_t first)
                        { processChannels<decltype (count)::value> (channels, states.data() + first, numSamples); });

    // Flushed once per block, as the framework does, so that silence decays to zero, not denormals.
    for (auto& state : states)
        juce::dsp::util::snapToZero (state);
}

template <size_t numChannels>
void DCFilter::processChannels (float* const* channels, float* channelStates, size_t numSamples) const noexcept
{
    // Local copies keep the states in registers: the samples could alias the member.
    float state[numChannels];
    float* samples[numChannels];

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        state[channel] = channelStates[channel];
        samples[channel] = channels[channel];
    }

    // Copies too, for the same reason: each store to a sample would otherwise reload them.
    const auto c = coefficients;

    // The framework's transposed direct form, in its order of operations.
    for (size_t i = 0; i < numSamples; ++i)
    {
        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            const auto input = samples[channel][i];
            const auto output = input * c.b0 + state[channel];
            state[channel] = (input * c.b1) - (output * c.a1);
            samples[channel][i] = output;
        }
    }

    for (size_t channel = 0; channel < numChannels; ++channel)
        channelStates[channel] = state[channel];
}

void DCFilter::reset()
{
    std::fill (states.begin(), states.end(), 0.0f);
}
} // namespace stm
