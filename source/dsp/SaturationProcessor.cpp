#include "dsp/SaturationProcessor.h"

#include "core/OrvaneEngine.h"
#include "core/ParamIDs.h"

#include <algorithm>

namespace
{
constexpr double smoothingSeconds = 0.02;

// The drive amounts of one stretch of oversampled samples live on the stack.
constexpr size_t curveChunkSamples = 256;
} // namespace

SaturationProcessor::SaturationProcessor (juce::AudioProcessorValueTreeState& state, OrvaneEngine& owner)
    : apvts (state),
      engine (owner)
{
    apvts.addParameterListener (ParamIDs::saturation, this);
    apvts.addParameterListener (ParamIDs::oddEvenMix, this);
    apvts.addParameterListener (ParamIDs::saturationMode, this);

    oddEvenMixValue = apvts.getRawParameterValue (ParamIDs::oddEvenMix);
    saturationValue = apvts.getRawParameterValue (ParamIDs::saturation);
    modeValue = apvts.getRawParameterValue (ParamIDs::saturationMode);
}

SaturationProcessor::~SaturationProcessor()
{
    apvts.removeParameterListener (ParamIDs::saturation, this);
    apvts.removeParameterListener (ParamIDs::oddEvenMix, this);
    apvts.removeParameterListener (ParamIDs::saturationMode, this);
}

void SaturationProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID == ParamIDs::saturationMode)
        mode = modeFromRawValue (newValue);
}

void SaturationProcessor::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    kernels = VectorKernels();
    dcFilter.prepare (spec);

    oversampling.initProcessing (spec.maximumBlockSize);
    engine.setLatency (oversampling.getLatencyInSamples());

    mode = modeFromRawValue (modeValue->load());

    driveSmoother.reset (spec.sampleRate, smoothingSeconds);
    driveSmoother.setCurrentAndTargetValue (saturationValue->load());

    gainSmoother.reset (spec.sampleRate, smoothingSeconds);
    gainSmoother.setCurrentAndTargetValue (getModeGain());
}

void SaturationProcessor::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();

    applySaturation (oversampling.processSamplesUp (context.getInputBlock()));
    oversampling.processSamplesDown (block);

    gainSmoother.setTargetValue (getModeGain());

    // A settled gain is the same for every sample: one vector multiply per channel.
    if (! gainSmoother.isSmoothing())
    {
        block.multiplyBy (gainSmoother.getTargetValue());
    }
    else
    {
        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            const auto gain = gainSmoother.getNextValue();

            for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
                block.getChannelPointer (channel)[i] *= gain;
        }
    }

    dcFilter.process (context);
}

void SaturationProcessor::reset()
{
    dcFilter.reset();
    oversampling.reset();
}

void SaturationProcessor::applySaturation (juce::dsp::AudioBlock<float> block)
{
    driveSmoother.setTargetValue (saturationValue->load());
    const auto mixValue = oddEvenMixValue->load();
    const auto blend = mixValue * mixValue;

    const auto curveMode = mode.load();

    // The drive steps once per oversampled sample, shared by all channels.
    float drives[curveChunkSamples];

    for (size_t start = 0; start < block.getNumSamples(); start += curveChunkSamples)
    {
        const auto length = juce::jmin (curveChunkSamples, block.getNumSamples() - start);

        if (driveSmoother.isSmoothing())
        {
            for (size_t i = 0; i < length; ++i)
                drives[i] = driveAmount (driveSmoother.getNextValue());
        }
        else
        {
            std::fill (drives, drives + length, driveAmount (driveSmoother.getTargetValue()));
        }

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
            kernels.shapeCurve (curveMode, block.getChannelPointer (channel) + start, drives, length, blend);
    }
}

float SaturationProcessor::getModeGain() const
{
    const auto mixValue = oddEvenMixValue->load();
    return 1.0f + rowOf (saturationModeAt (mode.load())).outputGainSlope * mixValue * mixValue;
}

int SaturationProcessor::modeFromRawValue (float rawValue)
{
    return indexOf (saturationModeAt (juce::roundToInt (rawValue)));
}

float SaturationProcessor::driveAmount (float saturation) noexcept
{
    return saturation * saturation * saturation * 0.9f + 0.1f;
}
