#include "dsp/BiquadFilter.h"
#include "dsp/ChannelPairs.h"
#include "dsp/ExactlyEqual.h"

#include <algorithm>

namespace stm
{
void BiquadFilter::setCoefficients (const std::array<float, 6>& design) noexcept
{
    coefficients = design;
}

void BiquadFilter::prepare (const juce::dsp::ProcessSpec& spec)
{
    states.assign (spec.numChannels, {});
}

bool BiquadFilter::passesThroughUnchanged() const noexcept
{
    // With b0 = 1, b1 = a1, b2 = a2 and both states exactly zero, every sample leaves as it came
    // (x * 1 + 0) and the states stay exactly zero (x b1 - x a1 = 0), so the loop can be skipped
    // without changing a value. A flat shelf normalises to exactly these coefficients.
    const auto* c = coefficients.getRawCoefficients();

    if (! (exactlyEqual (c[0], 1.0f) && exactlyEqual (c[1], c[3]) && exactlyEqual (c[2], c[4])))
        return false;

    return std::all_of (states.begin(), states.end(), [] (const State& state) { return exactlyEqual (state.v1, 0.0f) && exactlyEqual (state.v2, 0.0f); });
}

void BiquadFilter::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (passesThroughUnchanged())
        return;

    auto& block = context.getOutputBlock();
    const auto numChannels = juce::jmin (block.getNumChannels(), states.size());
    const auto numSamples = block.getNumSamples();

    forEachChannelPair (block, numChannels, [&] (auto count, float* const* channels, size_t first)
                        { processChannels<decltype (count)::value> (channels, states.data() + first, numSamples); });

    // Flushed once per block, as the framework does, so that silence decays to zero, not denormals.
    for (auto& state : states)
    {
        juce::dsp::util::snapToZero (state.v1);
        juce::dsp::util::snapToZero (state.v2);
    }
}

template <size_t numChannels>
void BiquadFilter::processChannels (float* const* channels, State* channelStates, size_t numSamples) const noexcept
{
    const auto* c = coefficients.getRawCoefficients();
    const auto b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];

    // Local copies keep the states in registers: the samples could alias the members.
    State state[numChannels];
    float* samples[numChannels];

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        state[channel] = channelStates[channel];
        samples[channel] = channels[channel];
    }

    // The framework's transposed direct form II, in its order of operations.
    for (size_t i = 0; i < numSamples; ++i)
    {
        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            auto& s = state[channel];
            const auto input = samples[channel][i];
            const auto output = (input * b0) + s.v1;
            s.v1 = (input * b1) - (output * a1) + s.v2;
            s.v2 = (input * b2) - (output * a2);
            samples[channel][i] = output;
        }
    }

    for (size_t channel = 0; channel < numChannels; ++channel)
        channelStates[channel] = state[channel];
}

void BiquadFilter::reset()
{
    std::fill (states.begin(), states.end(), State {});
}
} // namespace stm
