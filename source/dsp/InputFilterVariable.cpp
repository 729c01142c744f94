#include "dsp/InputFilterVariable.h"

#include "core/ParamIDs.h"

#include <cmath>

namespace
{
// Butterworth damping.
const auto butterworthResonance = static_cast<float> (1.0 / std::sqrt (2.0));

// The state-variable filter has no valid coefficients at or above half the sample rate, and the
// cutoff parameters reach 20 kHz, beyond that below 40 kHz: cutoffs stop just short of it.
constexpr double maximumCutoffPerSampleRate = 0.49;
} // namespace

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
    maximumCutoff = static_cast<float> (maximumCutoffPerSampleRate * spec.sampleRate);

    lowPassCutoff = apvts.getRawParameterValue (ParamIDs::lowPassFreq)->load();
    lowPass.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    lowPass.setResonance (butterworthResonance);

    highPassCutoff = apvts.getRawParameterValue (ParamIDs::hiPassFreq)->load();
    highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    highPass.setResonance (butterworthResonance);

    // Prepared before the cutoffs are set, so that they are checked against the new sample rate.
    highPass.prepare (spec);
    lowPass.prepare (spec);
    applyCutoffs();
}

void InputFilterVariable::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    applyCutoffs();

    highPass.process (context);
    lowPass.process (context);
}

void InputFilterVariable::reset()
{
    highPass.reset();
    lowPass.reset();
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
    lowPass.setCutoffFrequency (juce::jmin (lowPassCutoff.load(), maximumCutoff));
    highPass.setCutoffFrequency (juce::jmin (highPassCutoff.load(), maximumCutoff));
}
