#include "dsp/InputFilterVariable.h"

#include "core/ParamIDs.h"

#include <cmath>

namespace
{
// Butterworth damping.
const auto butterworthResonance = static_cast<float> (1.0 / std::sqrt (2.0));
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
    lowPassCutoff = apvts.getRawParameterValue (ParamIDs::lowPassFreq)->load();
    lowPass.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    lowPass.setResonance (butterworthResonance);
    lowPass.setCutoffFrequency (lowPassCutoff.load());

    highPassCutoff = apvts.getRawParameterValue (ParamIDs::hiPassFreq)->load();
    highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    highPass.setResonance (butterworthResonance);
    highPass.setCutoffFrequency (highPassCutoff.load());

    highPass.prepare (spec);
    lowPass.prepare (spec);
}

void InputFilterVariable::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    lowPass.setCutoffFrequency (lowPassCutoff.load());
    highPass.setCutoffFrequency (highPassCutoff.load());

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
