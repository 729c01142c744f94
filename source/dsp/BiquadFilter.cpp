#include "dsp/BiquadFilter.h"
#include "dsp/ChannelPairs.h"
#include "dsp/ExactlyEqual.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>

namespace
{
using Lanes = xsimd::make_sized_batch_t<float, 4>;
} // namespace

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
    static_assert (numChannels == 1 || numChannels == 2);
    constexpr auto isPair = numChannels == 2;

    float* const first = channels[0];
    float* const second = channels[numChannels - 1];

    // One channel per lane; the lanes a single channel leaves idle carry zeros.
    const auto lanesOf = [] (float a, float b) noexcept { return isPair ? Lanes { a, b, 0.0f, 0.0f } : Lanes { a, 0.0f, 0.0f, 0.0f }; };

    const auto* c = coefficients.getRawCoefficients();
    const Lanes b0 (c[0]), b1 (c[1]), b2 (c[2]), a1 (c[3]), a2 (c[4]);

    const auto& firstState = channelStates[0];
    const auto& secondState = channelStates[numChannels - 1];
    auto v1 = lanesOf (firstState.v1, secondState.v1);
    auto v2 = lanesOf (firstState.v2, secondState.v2);

    // The framework's transposed direct form II, in its order of operations.
    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto input = lanesOf (first[i], second[i]);
        const auto output = (input * b0) + v1;
        v1 = (input * b1) - (output * a1) + v2;
        v2 = (input * b2) - (output * a2);

        first[i] = output.get (0);

        if constexpr (isPair)
            second[i] = output.get (1);
    }

    channelStates[0] = { v1.get (0), v2.get (0) };

    if constexpr (isPair)
        channelStates[1] = { v1.get (1), v2.get (1) };
}

void BiquadFilter::reset()
{
    std::fill (states.begin(), states.end(), State {});
}
} // namespace stm
