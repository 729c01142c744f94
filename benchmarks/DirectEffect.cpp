#include "DirectEffect.h"

#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"

struct DirectEffect
{
    // This library's own copy of the framework, set up as a plug-in's is.
    juce::ScopedJuceInitialiser_GUI framework;
    TindleSaturatorAudioProcessor processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

namespace
{
void setParameter (TindleSaturatorAudioProcessor& processor, const juce::String& id, float realValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
}
} // namespace

DirectEffect* directEffectCreate (double sampleRate, int blockSize, int numChannels, float saturation, float oddEvenMix)
{
    auto* effect = new DirectEffect();
    auto& processor = effect->processor;
    processor.setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
    setParameter (processor, ParamIDs::saturation, saturation);
    setParameter (processor, ParamIDs::oddEvenMix, oddEvenMix);
    processor.prepareToPlay (sampleRate, blockSize);
    return effect;
}

void directEffectProcess (DirectEffect* effect, float* const* channels, int numChannels, int numSamples)
{
    // Refers to the caller's channels, which needs no allocation for a stereo block.
    effect->buffer.setDataToReferTo (channels, numChannels, numSamples);
    effect->processor.processBlock (effect->buffer, effect->midi);
}

void directEffectDestroy (DirectEffect* effect)
{
    delete effect;
}
