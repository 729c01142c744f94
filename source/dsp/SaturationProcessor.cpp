#include "dsp/SaturationProcessor.h"

#include "core/OrvaneEngine.h"
#include "core/ParamIDs.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double smoothingSeconds = 0.02;

constexpr float twoOverPi = 0.63661975f;
constexpr float pi = 3.1415927f;

// Mode output gain: 1 + k m^2, by mode.
constexpr float modeGainSlopes[SaturationProcessor::numModes] { 0.05f, 0.1f, 0.15f, 0.25f, 0.2f };

float signOf (float value) noexcept
{
    return value > 0.0f ? 1.0f : -1.0f;
}

float softCurve (float x, float drive, float blend) noexcept
{
    // The bias grows with blend and drive; subtracting tanh(bias) keeps f(0) = 0, so no DC.
    const auto bias = blend * 0.1f * drive;
    const auto v = (8.0f * drive * drive + 1.0f) * x;
    return 0.95f * (blend * (std::tanh (v + bias) - std::tanh (bias)) + (1.0f - blend) * std::tanh (v));
}

float hardCurve (float x, float drive, float blend) noexcept
{
    constexpr float knee = 0.7f;
    constexpr float slopeAboveKnee = 0.3f;

    const auto y = (20.0f * drive + 1.0f) * x * ((0.5f * blend + 0.5f) * 4.0f + 2.0f);
    auto a = std::atan (y) * twoOverPi;

    if (std::abs (a) > knee)
        a = signOf (a) * ((std::abs (a) - knee) * slopeAboveKnee + knee);

    return 0.8f * a;
}

float warmCurve (float x, float drive, float blend) noexcept
{
    const auto y = (8.0f * drive + 1.0f) * x;
    const auto halfWaveGain = y > 0.0f ? 1.0f + 0.2f * blend : 1.0f - 0.2f * blend * 0.5f;
    return 0.9f * std::tanh (y * halfWaveGain);
}

float tubeCurve (float x, float drive, float blend) noexcept
{
    const auto y = (12.0f * drive + 1.0f) * x;
    const auto z = y / (0.3f * std::abs (y) + 1.0f);
    const auto w = z + std::abs (z) * (0.15f * blend * z);
    return std::atan (1.2f * std::tanh (w)) * twoOverPi * 0.85f;
}

float bloomCurve (float x, float drive, float blend) noexcept
{
    const auto y = (6.0f * drive + 1.0f) * x;
    const auto level = std::abs (y);
    const auto r = (0.5f * level * level + 1.0f) * y;
    const auto s = blend * std::tanh (0.8f * r) + (1.0f - blend) * std::atan (r) * twoOverPi;
    // The fold follows the instantaneous level: no envelope in this stage.
    const auto t = std::sin ((s * pi) * 2.0f) * level * 0.15f * blend + s;
    return 0.9f * std::tanh (1.1f * t);
}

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
    return 1.0f + modeGainSlopes[mode.load()] * mixValue * mixValue;
}

int SaturationProcessor::modeFromRawValue (float rawValue)
{
    return juce::jlimit (0, numModes - 1, juce::roundToInt (rawValue));
}

float SaturationProcessor::driveAmount (float saturation) noexcept
{
    return saturation * saturation * saturation * 0.9f + 0.1f;
}

float SaturationProcessor::shapeSample (int curveMode, float x, float drive, float blend) noexcept
{
    switch (curveMode)
    {
        case hard:  return hardCurve (x, drive, blend);
        case warm:  return warmCurve (x, drive, blend);
        case tube:  return tubeCurve (x, drive, blend);
        case bloom: return bloomCurve (x, drive, blend);
        case soft:
        default:    return softCurve (x, drive, blend);
    }
}
