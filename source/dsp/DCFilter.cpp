/*
 * Runs a first-order recursion over one or two channels at a time, with a single float of state
 * per channel carried between blocks. The prepare call must come first, since it derives the
 * coefficients from the sample rate and sizes the states. A block then goes either through
 * process, or through a caller's own loop between beginBlock and finishBlock. Both routes advance
 * the same states, so a block takes only one of them.
 */
#include "dsp/DCFilter.h"
#include "dsp/ChannelPairs.h"
#include "dsp/SnapToZero.h"

#include <xsimd/xsimd.hpp>

namespace
{
using Lanes = xsimd::make_sized_batch_t<float, 4>;
} // namespace

namespace stm
{
void DCFilter::prepare (const juce::dsp::ProcessSpec& spec)
{
    // The framework's design, normalised by the framework's coefficient object.
    const juce::dsp::IIR::Coefficients<float> designed (
        juce::dsp::IIR::ArrayCoefficients<float>::makeFirstOrderHighPass (spec.sampleRate, cutoffHz));
    const auto* raw = designed.getRawCoefficients();
    coefficients = { raw[0], raw[1], raw[2] };

    // One state per channel, starting from silence; a new sample rate therefore never meets old
    // state.
    states.assign (spec.numChannels, 0.0f);
}

void DCFilter::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    // Channels beyond the prepared count have no state and pass through unfiltered.
    const auto numChannels = juce::jmin (block.getNumChannels(), states.size());
    const auto numSamples = block.getNumSamples();

    forEachChannelPair (block, numChannels, [&] (auto count, float* const* channels, size_t first)
                        { processChannels<decltype (count)::value> (channels, states.data() + first, numSamples); });

    finishBlock();
}

DCFilterLanes DCFilter::beginBlock (size_t numChannels) noexcept
{
    jassert (numChannels >= 1 && numChannels <= 2 && numChannels <= states.size());
    juce::ignoreUnused (numChannels);
    // The pointer leads into the vector itself, so it must not be kept across a prepare, which may
    // reallocate.
    return { coefficients.b0, coefficients.b1, coefficients.a1, states.data() };
}

void DCFilter::finishBlock() noexcept
{
    // Flushed once per block, as the framework does, so that silence decays to zero, not denormals.
    for (auto& state : states)
        stm::snapToZero (state);
}

template <size_t numChannels>
void DCFilter::processChannels (float* const* channels, float* channelStates, size_t numSamples) const noexcept
{
    static_assert (numChannels == 1 || numChannels == 2);
    constexpr auto isPair = numChannels == 2;

    float* const first = channels[0];
    // For a single channel this is the same pointer as first, and lanesOf ignores the duplicate.
    float* const second = channels[numChannels - 1];

    // One channel per lane; the lanes a single channel leaves idle carry zeros.
    const auto lanesOf = [] (float a, float b) noexcept { return isPair ? Lanes { a, b, 0.0f, 0.0f } : Lanes { a, 0.0f, 0.0f, 0.0f }; };

    const Lanes b0 (coefficients.b0), b1 (coefficients.b1), a1 (coefficients.a1);
    auto state = lanesOf (channelStates[0], channelStates[numChannels - 1]);

    // The framework's transposed direct form, in its order of operations.
    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto input = lanesOf (first[i], second[i]);
        const auto output = input * b0 + state;
        // Needs this sample's output, so it comes second. With b0 = 1, b1 = -1, a1 = -0.5 and
        // state 0, an input of 1 gives output 1 and state -1 + 0.5 = -0.5.
        state = (input * b1) - (output * a1);

        first[i] = output.get (0);

        if constexpr (isPair)
            second[i] = output.get (1);
    }

    channelStates[0] = state.get (0);

    if constexpr (isPair)
        channelStates[1] = state.get (1);
}

void DCFilter::reset()
{
    // Coefficients and channel count stay, so processing can go on without another prepare.
    std::fill (states.begin(), states.end(), 0.0f);
}
} // namespace stm
