#include "dsp/BiquadFilter.h"
#include "dsp/ChannelPairs.h"
#include "dsp/ExactlyEqual.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>

namespace stm
{
BiquadFilter::PairSteps::PairSteps (BiquadFilter& owner) noexcept
    : filter (&owner),
      coefficients (owner.laneCoefficients())
{
    jassert (owner.states.size() >= 2);
    const auto& left = owner.states[0];
    const auto& right = owner.states[1];
    v1 = Lanes { left.v1, right.v1, left.v1, right.v1 };
    v2 = Lanes { left.v2, right.v2, left.v2, right.v2 };
}

void BiquadFilter::PairSteps::finish() noexcept
{
    filter->states[0] = { v1.get (0), v2.get (0) };
    filter->states[1] = { v1.get (1), v2.get (1) };
    filter->flushStates();
}

void BiquadFilter::setCoefficients (const std::array<float, 6>& design) noexcept
{
    coefficients = design;
}

void BiquadFilter::prepare (const juce::dsp::ProcessSpec& spec)
{
    states.assign (spec.numChannels, {});
}

bool BiquadFilter::stepsAsPair (size_t numChannels) const noexcept
{
    return numChannels == 2 && states.size() >= 2 && ! passesThroughUnchanged();
}

BiquadFilter::LaneCoefficients BiquadFilter::laneCoefficients() const noexcept
{
    const auto* c = coefficients.getRawCoefficients();
    return { Lanes (c[0]), Lanes (c[1]), Lanes (c[2]), Lanes (c[3]), Lanes (c[4]) };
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

    flushStates();
}

void BiquadFilter::flushStates() noexcept
{
    // Once per block, as the framework does, so that silence decays to zero, not denormals.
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

    const auto c = laneCoefficients();

    const auto& firstState = channelStates[0];
    const auto& secondState = channelStates[numChannels - 1];
    auto v1 = lanesOf (firstState.v1, secondState.v1);
    auto v2 = lanesOf (firstState.v2, secondState.v2);

    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto output = step (lanesOf (first[i], second[i]), c, v1, v2);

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
