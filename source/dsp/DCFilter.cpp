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

    numPreparedChannels = spec.numChannels;
    states.assign (stm::paddedStateCount (numPreparedChannels), 0.0f);
    lanes = { raw[0], raw[1], raw[2], states.data() };
}

void DCFilter::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    run (context.getOutputBlock(), DCFilterLanes::NoGain {});
}

template <typename Gain>
void DCFilter::run (juce::dsp::AudioBlock<float>& block, Gain gain) noexcept
{
    const auto numSamples = block.getNumSamples();

    forEachChannelPair (block, juce::jmin (block.getNumChannels(), numPreparedChannels), [&] (auto count, float* const* channels, size_t first)
    {
        constexpr auto isPair = decltype (count)::value == 2;
        auto* const left = channels[0];
        auto* const right = channels[isPair ? 1 : 0];

        const DCFilterLanes::AfterGain<Gain> stage { { lanes.b0, lanes.b1, lanes.a1, states.data() + first }, gain };
        typename DCFilterLanes::AfterGain<Gain>::template Kernel<Lanes, isPair> filter (stage);

        for (size_t i = 0; i < numSamples; ++i)
        {
            const auto output = filter.process (i, isPair ? Lanes { left[i], right[i], 0.0f, 0.0f } : Lanes { left[i], 0.0f, 0.0f, 0.0f });
            left[i] = output.get (0);

            if constexpr (isPair)
                right[i] = output.get (1);
        }

        filter.finish();
    });

    finishBlock();
}

template <typename Gain>
void DCFilter::AfterGain<Gain>::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    dcFilter.run (context.getOutputBlock(), gain);
}

template <typename Gain>
DCFilterLanes::AfterGain<Gain> DCFilter::AfterGain<Gain>::beginBlock (size_t numChannels) const noexcept
{
    jassert (numChannels >= 1 && numChannels <= 2 && canRunInside (numChannels));
    juce::ignoreUnused (numChannels);
    return { dcFilter.lanes, gain };
}

template class DCFilter::AfterGain<DCFilterLanes::SettledGain>;
template class DCFilter::AfterGain<DCFilterLanes::GainPerSample>;

void DCFilter::finishBlock() noexcept
{
    // Flushed once per block, as the framework does, so that silence decays to zero, not denormals.
    stm::snapToZero (states.data(), states.size());
}

void DCFilter::reset()
{
    // Coefficients and channel count stay, so processing can go on without another prepare.
    std::fill (states.begin(), states.end(), 0.0f);
}
} // namespace stm
