#include "dsp/InputFilterVariable.h"
#include "dsp/ChannelPairs.h"
#include "dsp/ExactlyEqual.h"

#include "core/ParamIDs.h"

#include <cmath>

namespace
{
// Butterworth damping.
const auto butterworthResonance = static_cast<float> (1.0 / std::sqrt (2.0));

// The state-variable filter has no valid coefficients at or above half the sample rate, and the
// cutoff parameters reach 20 kHz, beyond that below 40 kHz: cutoffs stop just short of it.
constexpr double maximumCutoffPerSampleRate = 0.49;

// Integrator states this small are flushed at the end of each block, as the framework does,
// so that silence after a signal does not leave them decaying through denormals.
void snapToZero (float& value) noexcept
{
    juce::dsp::util::snapToZero (value);
}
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

    lowPassStates.assign (spec.numChannels, {});
    highPassStates.assign (spec.numChannels, {});

    // A new sample rate changes every coefficient.
    lowPassApplied = highPassApplied = -1.0f;
    applyCutoffs();
}

void InputFilterVariable::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    applyCutoffs();

    auto& block = context.getOutputBlock();
    const auto numChannels = juce::jmin (block.getNumChannels(), lowPassStates.size());
    const auto numSamples = block.getNumSamples();

    stm::forEachChannelPair (block, numChannels, [&] (auto count, float* const* channels, size_t first)
                             {
                                 processChannels<decltype (count)::value> (channels,
                                                                           highPassStates.data() + first,
                                                                           lowPassStates.data() + first,
                                                                           numSamples);
                             });

    for (auto* states : { &highPassStates, &lowPassStates })
    {
        for (auto& state : *states)
        {
            snapToZero (state.s1);
            snapToZero (state.s2);
        }
    }
}

template <size_t numChannels>
void InputFilterVariable::processChannels (float* const* channels,
                                           State* highPassState,
                                           State* lowPassState,
                                           size_t numSamples) const noexcept
{
    // Local copies keep the states in registers: the samples could alias the members.
    State hp[numChannels], lp[numChannels];
    float* samples[numChannels];

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        hp[channel] = highPassState[channel];
        lp[channel] = lowPassState[channel];
        samples[channel] = channels[channel];
    }

    // Copies too, for the same reason: each store to a sample would otherwise reload them.
    const auto hpG = highPass.g, hpH = highPass.h, hpDamping = highPass.g + highPass.R2;
    const auto lpG = lowPass.g, lpH = lowPass.h, lpDamping = lowPass.g + lowPass.R2;

    // The framework's processSample, with each filter's expressions in its order of operations:
    // the high-pass output of each sample is the low-pass input.
    for (size_t i = 0; i < numSamples; ++i)
    {
        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            auto& hs = hp[channel];
            const auto highPassed = hpH * (samples[channel][i] - hs.s1 * hpDamping - hs.s2);
            const auto highBand = highPassed * hpG + hs.s1;
            hs.s1 = highPassed * hpG + highBand;
            const auto highLow = highBand * hpG + hs.s2;
            hs.s2 = highBand * hpG + highLow;

            auto& ls = lp[channel];
            const auto lowHigh = lpH * (highPassed - ls.s1 * lpDamping - ls.s2);
            const auto lowBand = lowHigh * lpG + ls.s1;
            ls.s1 = lowHigh * lpG + lowBand;
            const auto lowPassed = lowBand * lpG + ls.s2;
            ls.s2 = lowBand * lpG + lowPassed;

            samples[channel][i] = lowPassed;
        }
    }

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        highPassState[channel] = hp[channel];
        lowPassState[channel] = lp[channel];
    }
}

void InputFilterVariable::reset()
{
    std::fill (highPassStates.begin(), highPassStates.end(), State {});
    std::fill (lowPassStates.begin(), lowPassStates.end(), State {});
}

void InputFilterVariable::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID == ParamIDs::lowPassFreq)
        lowPassCutoff = newValue;
    else if (parameterID == ParamIDs::hiPassFreq)
        highPassCutoff = newValue;
}

void InputFilterVariable::applyCutoffs()
{
    const auto lowPassHz = juce::jmin (lowPassCutoff.load(), maximumCutoff);
    const auto highPassHz = juce::jmin (highPassCutoff.load(), maximumCutoff);

    // The same cutoff gives the same coefficients: small blocks need not pay two tangents each.
    if (! stm::exactlyEqual (lowPassHz, lowPassApplied))
        lowPass = Coefficients::forCutoff (lowPassHz, sampleRate, butterworthResonance);

    if (! stm::exactlyEqual (highPassHz, highPassApplied))
        highPass = Coefficients::forCutoff (highPassHz, sampleRate, butterworthResonance);

    lowPassApplied = lowPassHz;
    highPassApplied = highPassHz;
}
