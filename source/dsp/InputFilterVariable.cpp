#include "dsp/InputFilterVariable.h"
#include "dsp/ChannelPairs.h"
#include "dsp/ExactlyEqual.h"
#include "dsp/SnapToZero.h"

#include "core/ParamIDs.h"

#include <xsimd/xsimd.hpp>

#include <cmath>

namespace
{
using Lanes = xsimd::make_sized_batch_t<float, 4>;

// Butterworth damping.
const auto butterworthResonance = static_cast<float> (1.0 / std::sqrt (2.0));

// The state-variable filter has no valid coefficients at or above half the sample rate, and the
// cutoff parameters reach 20 kHz, beyond that below 40 kHz: cutoffs stop just short of it.
constexpr double maximumCutoffPerSampleRate = 0.49;
} // namespace

InputFilterVariable::Coefficients InputFilterVariable::Coefficients::forCutoff (float cutoffHz, double rate, float resonance)
{
    // The framework's update(), operation for operation, so that the results are the same floats.
    Coefficients c;
    c.g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoffHz / rate));
    c.R2 = static_cast<float> (1.0 / resonance);
    c.h = static_cast<float> (1.0 / (1.0 + c.R2 * c.g + c.g * c.g));
    return c;
}

InputFilterVariable::InputFilterVariable (juce::AudioProcessorValueTreeState& state)
    : apvts (state)
{
    apvts.addParameterListener (ParamIDs::lowPassFreq, this);
    apvts.addParameterListener (ParamIDs::hiPassFreq, this);
}

InputFilterVariable::~InputFilterVariable()
{
    apvts.removeParameterListener (ParamIDs::lowPassFreq, this);
    apvts.removeParameterListener (ParamIDs::hiPassFreq, this);
}

void InputFilterVariable::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    maximumCutoff = static_cast<float> (maximumCutoffPerSampleRate * spec.sampleRate);

    lowPassCutoff = apvts.getRawParameterValue (ParamIDs::lowPassFreq)->load();
    highPassCutoff = apvts.getRawParameterValue (ParamIDs::hiPassFreq)->load();

    numPreparedChannels = spec.numChannels;
    highPassStates.assign (stm::paddedStateCount (2 * numPreparedChannels), 0.0f);
    lowPassStates.assign (stm::paddedStateCount (2 * numPreparedChannels), 0.0f);

    // A new sample rate changes every coefficient.
    lowPassApplied = highPassApplied = -1.0f;
    cutoffsMoved = true;
    applyCutoffs();
}

void InputFilterVariable::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    applyCutoffs();

    auto& block = context.getOutputBlock();
    const auto numChannelsToFilter = juce::jmin (block.getNumChannels(), numPreparedChannels);
    const auto numSamples = block.getNumSamples();

    // The low-pass lanes' skew needs a sample to start on; an empty block leaves the states as
    // they were, already flushed.
    if (numSamples == 0)
        return;

    stm::forEachChannelPair (block, numChannelsToFilter, [&] (auto count, float* const* channels, size_t first)
    {
        constexpr auto isPair = decltype (count)::value == 2;
        const auto& coefficients = isPair ? pairLanes : singleLanes;
        const InputFilterLanes filters { coefficients.g.data(), coefficients.h.data(), coefficients.damping.data(),
                                         highPassStates.data() + 2 * first, lowPassStates.data() + 2 * first };

        InputFilterLanes::Kernel<Lanes, isPair> kernel (filters, channels[0], channels[isPair ? 1 : 0], numSamples);

        auto state = kernel.begin();

        for (size_t t = 0; t < numSamples; ++t)
            kernel.next (state, t);

        kernel.finish (state);
    });

    finishBlock();
}

InputFilterLanes InputFilterVariable::beginBlock (size_t numChannels) noexcept
{
    jassert (numChannels >= 1 && numChannels <= 2 && canRunInside (numChannels));
    applyCutoffs();

    const auto& lanes = numChannels == 2 ? pairLanes : singleLanes;
    return { lanes.g.data(), lanes.h.data(), lanes.damping.data(), highPassStates.data(), lowPassStates.data() };
}

void InputFilterVariable::finishBlock() noexcept
{
    // Integrator states this small are flushed at the end of each block, as the framework does,
    // so that silence after a signal does not leave them decaying through denormals.
    stm::snapToZero (highPassStates.data(), highPassStates.size());
    stm::snapToZero (lowPassStates.data(), lowPassStates.size());
}

void InputFilterVariable::reset()
{
    std::fill (highPassStates.begin(), highPassStates.end(), 0.0f);
    std::fill (lowPassStates.begin(), lowPassStates.end(), 0.0f);
}

void InputFilterVariable::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID == ParamIDs::lowPassFreq)
        lowPassCutoff = newValue;
    else if (parameterID == ParamIDs::hiPassFreq)
        highPassCutoff = newValue;
    else
        return;

    cutoffsMoved = true;
}

void InputFilterVariable::applyCutoffs()
{
    // Most blocks find the cutoffs where they were. The flag is cleared before they are read, so
    // a cutoff stored after that raises it again for the next block.
    if (! cutoffsMoved.load())
        return;

    cutoffsMoved = false;
    const auto lowPassHz = juce::jmin (lowPassCutoff.load(), maximumCutoff);
    const auto highPassHz = juce::jmin (highPassCutoff.load(), maximumCutoff);

    // The same cutoff gives the same coefficients: small blocks need not pay two tangents each.
    if (! stm::exactlyEqual (lowPassHz, lowPassApplied))
        lowPass = Coefficients::forCutoff (lowPassHz, sampleRate, butterworthResonance);

    if (! stm::exactlyEqual (highPassHz, highPassApplied))
        highPass = Coefficients::forCutoff (highPassHz, sampleRate, butterworthResonance);

    if (! (stm::exactlyEqual (lowPassHz, lowPassApplied) && stm::exactlyEqual (highPassHz, highPassApplied)))
        spreadOverLanes();

    lowPassApplied = lowPassHz;
    highPassApplied = highPassHz;
}

void InputFilterVariable::spreadOverLanes()
{
    // The framework's damping term, g + R2, rounded as it rounds it.
    const auto highPassDamping = highPass.g + highPass.R2;
    const auto lowPassDamping = lowPass.g + lowPass.R2;

    pairLanes = { { highPass.g, highPass.g, lowPass.g, lowPass.g },
                  { highPass.h, highPass.h, lowPass.h, lowPass.h },
                  { highPassDamping, highPassDamping, lowPassDamping, lowPassDamping } };
    singleLanes = { { highPass.g, lowPass.g, 0.0f, 0.0f },
                    { highPass.h, lowPass.h, 0.0f, 0.0f },
                    { highPassDamping, lowPassDamping, 0.0f, 0.0f } };
}
