#include "dsp/SaturationProcessor.h"

#include "core/OrvaneEngine.h"
#include "core/ParamIDs.h"
#include "dsp/ParameterRamp.h"

#include <algorithm>

namespace
{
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

    // JUCE returns null for an unknown ID, so all three must be in the state's layout.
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
    // Only the mode is stored here; the other two are read from their atomics in each block. The
    // call can arrive while process runs, hence the atomic mode.
    if (parameterID == ParamIDs::saturationMode)
        mode = modeFromRawValue (newValue);
}

void SaturationProcessor::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    kernels = VectorKernels();
    dcFilter.prepare (spec);

    oversampling.initProcessing (spec.maximumBlockSize);
    modeGains.assign (spec.maximumBlockSize, 1.0f);
    engine.setLatency (oversampling.getLatencyInSamples());

    mode = modeFromRawValue (modeValue->load());

    driveSmoother.reset (spec.sampleRate, stm::parameterRampSeconds);
    driveSmoother.setCurrentAndTargetValue (saturationValue->load());

    gainSmoother.reset (spec.sampleRate, stm::parameterRampSeconds);
    gainSmoother.setCurrentAndTargetValue (getModeGain());
}

void SaturationProcessor::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    applySaturation (oversampling.processSamplesUp (context.getInputBlock()));
    processDown (context);
}

void SaturationProcessor::processAfter (InputFilterVariable& inputFilter, const juce::dsp::ProcessContextReplacing<float>& context)
{
    applySaturation (oversampling.processSamplesUp (context.getOutputBlock(), inputFilter));
    processDown (context);
}

void SaturationProcessor::processDown (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    const auto numSamples = block.getNumSamples();
    gainSmoother.setTargetValue (getModeGain());

    // Before the first prepare there is no room for the gains, nor an oversampler to run.
    if (numSamples > modeGains.size())
    {
        block.multiplyBy (gainSmoother.getCurrentValue());
        return;
    }

    if (gainSmoother.isSmoothing())
    {
        stm::takeNextValues (gainSmoother, modeGains.data(), numSamples);
        auto gainsThenDcBlocker = dcFilter.afterGains (modeGains.data());
        oversampling.processSamplesDown (block, gainsThenDcBlocker);
        return;
    }

    // A settled gain is the same for every sample.
    auto gainThenDcBlocker = dcFilter.afterGain (gainSmoother.getTargetValue());
    oversampling.processSamplesDown (block, gainThenDcBlocker);
}

void SaturationProcessor::reset()
{
    dcFilter.reset();
    oversampling.reset();

    // As from a fresh prepare: the mode, drive and gain start at the parameters, with no ramp.
    mode = modeFromRawValue (modeValue->load());
    driveSmoother.setCurrentAndTargetValue (saturationValue->load());
    gainSmoother.setCurrentAndTargetValue (getModeGain());
}

void SaturationProcessor::applySaturation (juce::dsp::AudioBlock<float> block)
{
    driveSmoother.setTargetValue (saturationValue->load());
    const auto mixValue = oddEvenMixValue->load();
    const auto blend = mixValue * mixValue;

    const auto curveMode = mode.load();

    // The drive steps once per oversampled sample, shared by all channels. A settled drive gives
    // every sample the same amount, computed once.
    float drives[curveChunkSamples];

    for (size_t start = 0; start < block.getNumSamples(); start += curveChunkSamples)
    {
        const auto length = juce::jmin (curveChunkSamples, block.getNumSamples() - start);

        if (driveSmoother.isSmoothing())
        {
            stm::takeNextValues (driveSmoother, drives, length);

            for (size_t i = 0; i < length; ++i)
                drives[i] = driveAmount (drives[i]);
        }
        else
        {
            std::fill (drives, drives + length, driveAmount (driveSmoother.getTargetValue()));
        }

        if (block.getNumChannels() == 2)
        {
            kernels.shapeCurvePair (curveMode, block.getChannelPointer (0) + start, block.getChannelPointer (1) + start, drives, length, blend);
            continue;
        }

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
            kernels.shapeCurve (curveMode, block.getChannelPointer (channel) + start, drives, length, blend);
    }
}

float SaturationProcessor::getModeGain() const
{
    const auto mixValue = oddEvenMixValue->load();
    // TUBE at a mix of 0.5 gives 1 + 0.25 x 0.25 = 1.0625.
    return 1.0f + rowOf (saturationModeAt (mode.load())).outputGainSlope * mixValue * mixValue;
}

int SaturationProcessor::modeFromRawValue (float rawValue)
{
    // 2.6 gives 3 (TUBE), -1 gives 0 (SOFT) and 9 gives 4 (BLOOM).
    return indexOf (saturationModeAt (juce::roundToInt (rawValue)));
}

float SaturationProcessor::driveAmount (float saturation) noexcept
{
    // 0, 0.5 and 1 give 0.1, 0.2125 and 1, so the lower half of the range changes the drive
    // little.
    return saturation * saturation * saturation * 0.9f + 0.1f;
}
