#include "core/OrvaneEngine.h"

#include "core/ParamIDs.h"
#include "dsp/NonFiniteGuard.h"
#include "dsp/VectorKernels.h"

#include <cmath>

namespace
{
constexpr double smoothingSeconds = 0.02;

// Glue time constants; single-precision values widened to double, as the stage was tuned with them.
constexpr double glueAttackSeconds = static_cast<double> (0.01f);
constexpr double glueReleaseSeconds = static_cast<double> (0.06f);
constexpr double glueLongReleaseSeconds = 0.5;
constexpr double glueAverageSeconds = static_cast<double> (0.1f);

// The reduction glides with fixed per-sample factors; 0.00050002337 is 1 - 0.9995 in single precision.
constexpr float glueReductionRetain = 0.9995f;
constexpr float glueReductionTake = 0.00050002337f;

// While a smoother ramps, its per-sample values are taken in stretches of this many, on the stack.
constexpr size_t rampStretchSamples = 128;

constexpr float toneShelfFrequency = 2000.0f;
constexpr float toneShelfQ = 0.7f;

float onePoleCoefficient (double sampleRate, double seconds)
{
    return static_cast<float> (std::exp (-1.0 / (sampleRate * seconds)));
}

float gainFromDb (float db)
{
    return juce::Decibels::decibelsToGain (db);
}
} // namespace

OrvaneEngine::OrvaneEngine (juce::AudioProcessorValueTreeState& state, juce::AudioProcessor& owner)
    : apvts (state),
      processor (owner),
      inputFilter (state),
      saturationProcessor (state, *this)
{
    mixParam = apvts.getRawParameterValue (ParamIDs::mix);
    toneParam = apvts.getRawParameterValue (ParamIDs::tone);
    widthParam = apvts.getRawParameterValue (ParamIDs::width);
    analogParam = apvts.getRawParameterValue (ParamIDs::analog);
    outputParam = apvts.getRawParameterValue (ParamIDs::output);
}

OrvaneEngine::~OrvaneEngine() = default;

void OrvaneEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    dryBuffer.setSize (static_cast<int> (spec.numChannels), static_cast<int> (spec.maximumBlockSize));
    sampleRate = spec.sampleRate;

    glueAttackCoeff = onePoleCoefficient (sampleRate, glueAttackSeconds);
    glueReleaseCoeff = onePoleCoefficient (sampleRate, glueReleaseSeconds);
    glueLongReleaseCoeff = onePoleCoefficient (sampleRate, glueLongReleaseSeconds);
    glueAverageCoeff = onePoleCoefficient (sampleRate, glueAverageSeconds);

    inputFilter.prepare (spec);
    saturationProcessor.prepare (spec);
    dryFilter.prepare (spec);
    toneFilter.prepare (spec);

    const std::pair<juce::SmoothedValue<float>*, std::atomic<float>*> smoothers[] {
        { &mixSmoother, mixParam },
        { &toneSmoother, toneParam },
        { &widthSmoother, widthParam },
        { &analogSmoother, analogParam },
        { &outputSmoother, outputParam },
    };

    for (auto& [smoother, value] : smoothers)
    {
        smoother->reset (sampleRate, smoothingSeconds);
        smoother->setCurrentAndTargetValue (value->load());
    }

    updateToneFilter (toneSmoother.getCurrentValue());
}

void OrvaneEngine::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    const auto numSamples = block.getNumSamples();

    // Before anything keeps state from it, dry copy included.
    stm::NonFiniteGuard::process (block);

    mixSmoother.setTargetValue (mixParam->load());
    widthSmoother.setTargetValue (widthParam->load());
    analogSmoother.setTargetValue (analogParam->load());
    outputSmoother.setTargetValue (outputParam->load());

    auto dry = juce::dsp::AudioBlock<float> (dryBuffer)
                   .getSubsetChannelBlock (0, juce::jmin (static_cast<size_t> (dryBuffer.getNumChannels()), block.getNumChannels()))
                   .getSubBlock (0, numSamples);
    dry.copyFrom (context.getInputBlock());

    // Fully wet, nobody hears the dry copy: its filter only keeps the input, to catch up from
    // when the mix moves.
    if (mixSmoother.isSmoothing() || mixSmoother.getTargetValue() < 1.0f)
        dryFilter.process (juce::dsp::ProcessContextReplacing<float> (dry));
    else
        dryFilter.skip (dry);

    inputFilter.process (context);
    saturationProcessor.process (context);

    toneSmoother.setTargetValue (toneParam->load());
    toneSmoother.skip (static_cast<int> (numSamples));
    updateToneFilter (toneSmoother.getCurrentValue());
    toneFilter.process (context);

    processGlue (block, analogSmoother);

    processMix (block, dry, mixSmoother);
    processWidth (block, widthSmoother);
    processOutputGain (block, outputSmoother);
}

void OrvaneEngine::reset()
{
    inputFilter.reset();
    saturationProcessor.reset();
    dryFilter.reset();
    toneFilter.reset();

    for (auto* state : { glueGainReductionDb, glueEnvelope, glueAverage })
        std::fill (state, state + 2, 0.0f);

    mixSmoother.setCurrentAndTargetValue (mixParam->load());
    toneSmoother.setCurrentAndTargetValue (toneParam->load());
    widthSmoother.setCurrentAndTargetValue (widthParam->load());
    analogSmoother.setCurrentAndTargetValue (analogParam->load());
    outputSmoother.setCurrentAndTargetValue (outputParam->load());
}

void OrvaneEngine::parameterChanged (const juce::String&, float)
{
}

void OrvaneEngine::setLatency (float latency)
{
    latencySamples = juce::roundToInt (latency);
    processor.setLatencySamples (latencySamples);
}

void OrvaneEngine::updateToneFilter (float toneDb)
{
    // Written into the filters' existing coefficient storage: no allocation on the audio thread.
    toneFilter.setCoefficients (juce::dsp::IIR::ArrayCoefficients<float>::makeHighShelf (sampleRate,
                                                                                       toneShelfFrequency,
                                                                                       toneShelfQ,
                                                                                       gainFromDb (toneDb)));
}

void OrvaneEngine::processGlue (juce::dsp::AudioBlock<float>& block, juce::SmoothedValue<float>& smoother)
{
    // Stretches whose per-sample values fit on the stack. The envelope and the reduction glide
    // are recursive and run sample by sample, both channels in one pass so that their chains
    // overlap; the decibel conversions between them run over the whole stretch in SIMD.
    constexpr size_t stretchSamples = 128;
    float amounts[stretchSamples];
    float values[2][stretchSamples];

    const VectorKernels kernels;
    const auto numChannels = juce::jmin (block.getNumChannels(), static_cast<size_t> (2));
    float* samples[2] {};

    // Each one-pole coefficient with its complement, so the envelope's chain only selects them.
    struct OnePole
    {
        float take, keep;
    };
    const OnePole attack { 1.0f - glueAttackCoeff, glueAttackCoeff };
    const OnePole shortRelease { 1.0f - glueReleaseCoeff, glueReleaseCoeff };
    const OnePole longRelease { 1.0f - glueLongReleaseCoeff, glueLongReleaseCoeff };
    const auto averageTake = 1.0f - glueAverageCoeff;

    for (size_t start = 0; start < block.getNumSamples(); start += stretchSamples)
    {
        const auto length = juce::jmin (stretchSamples, block.getNumSamples() - start);
        auto anyActive = false;

        for (size_t i = 0; i < length; ++i)
        {
            amounts[i] = smoother.getNextValue();
            anyActive = anyActive || amounts[i] > 0.0f;
        }

        // At amount 0 the stage and its state stand still.
        if (! anyActive)
            continue;

        for (size_t channel = 0; channel < numChannels; ++channel)
            samples[channel] = block.getChannelPointer (channel) + start;

        // Local copies: the samples could alias the members, which would keep the state in memory.
        float envelope[2] { glueEnvelope[0], glueEnvelope[1] };
        float average[2] { glueAverage[0], glueAverage[1] };
        float reductionDb[2] { glueGainReductionDb[0], glueGainReductionDb[1] };

        for (size_t i = 0; i < length; ++i)
        {
            for (size_t channel = 0; channel < numChannels; ++channel)
            {
                if (amounts[i] > 0.0f)
                {
                    const auto level = std::abs ((1.0f + 3.0f * amounts[i]) * samples[channel][i]);
                    const auto& release = average[channel] > 0.5f ? longRelease : shortRelease;

                    // Both candidates first, then a choice between values: on noise the choice is
                    // a coin toss, which a branch would keep guessing wrong.
                    const auto attacked = attack.take * level + attack.keep * envelope[channel];
                    const auto released = release.take * level + release.keep * envelope[channel];
                    envelope[channel] = level > envelope[channel] ? attacked : released;
                    average[channel] = averageTake * envelope[channel] + glueAverageCoeff * average[channel];
                }

                values[channel][i] = envelope[channel];
            }
        }

        for (size_t channel = 0; channel < numChannels; ++channel)
            kernels.glueReductionTargets (values[channel], amounts, values[channel], length);

        for (size_t i = 0; i < length; ++i)
        {
            for (size_t channel = 0; channel < numChannels; ++channel)
            {
                if (amounts[i] > 0.0f)
                    reductionDb[channel] = values[channel][i] * glueReductionTake + reductionDb[channel] * glueReductionRetain;

                values[channel][i] = reductionDb[channel];
            }
        }

        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            glueEnvelope[channel] = envelope[channel];
            glueAverage[channel] = average[channel];
            glueGainReductionDb[channel] = reductionDb[channel];
        }

        for (size_t channel = 0; channel < numChannels; ++channel)
            kernels.glueApplyReduction (samples[channel], values[channel], amounts, length);
    }
}

void OrvaneEngine::processMix (juce::dsp::AudioBlock<float>& block,
                               const juce::dsp::AudioBlock<float>& dry,
                               juce::SmoothedValue<float>& smoother)
{
    const auto numSamples = block.getNumSamples();
    const auto numChannels = juce::jmin (block.getNumChannels(), dry.getNumChannels());

    // A settled smoother gives its target for every sample: the usual case needs no per-sample values.
    if (! smoother.isSmoothing())
    {
        const auto wet = smoother.getTargetValue();

        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            auto* out = block.getChannelPointer (channel);
            const auto* in = dry.getChannelPointer (channel);

            for (size_t i = 0; i < numSamples; ++i)
                out[i] = (1.0f - wet) * in[i] + wet * out[i];
        }

        return;
    }

    float wets[rampStretchSamples];

    for (size_t start = 0; start < numSamples; start += rampStretchSamples)
    {
        const auto length = juce::jmin (rampStretchSamples, numSamples - start);

        for (size_t i = 0; i < length; ++i)
            wets[i] = smoother.getNextValue();

        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            auto* out = block.getChannelPointer (channel) + start;
            const auto* in = dry.getChannelPointer (channel) + start;

            for (size_t i = 0; i < length; ++i)
                out[i] = (1.0f - wets[i]) * in[i] + wets[i] * out[i];
        }
    }
}

void OrvaneEngine::processWidth (juce::dsp::AudioBlock<float>& block, juce::SmoothedValue<float>& smoother)
{
    const auto numSamples = block.getNumSamples();

    if (block.getNumChannels() < 2)
    {
        smoother.skip (static_cast<int> (numSamples));
        return;
    }

    auto* left = block.getChannelPointer (0);
    auto* right = block.getChannelPointer (1);

    const auto widen = [left, right] (size_t i, float width)
    {
        const auto mid = 0.5f * (left[i] + right[i]);
        const auto side = 0.5f * (left[i] - right[i]) * width;
        left[i] = mid + side;
        right[i] = mid - side;
    };

    if (! smoother.isSmoothing())
    {
        const auto width = smoother.getTargetValue();

        for (size_t i = 0; i < numSamples; ++i)
            widen (i, width);

        return;
    }

    for (size_t i = 0; i < numSamples; ++i)
        widen (i, smoother.getNextValue());
}

void OrvaneEngine::processOutputGain (juce::dsp::AudioBlock<float>& block, juce::SmoothedValue<float>& smoother)
{
    const auto numSamples = block.getNumSamples();

    // A steady trim converts its decibels once per block instead of once per sample.
    if (! smoother.isSmoothing())
    {
        block.multiplyBy (gainFromDb (smoother.getTargetValue()));
        return;
    }

    float gains[rampStretchSamples];

    for (size_t start = 0; start < numSamples; start += rampStretchSamples)
    {
        const auto length = juce::jmin (rampStretchSamples, numSamples - start);

        for (size_t i = 0; i < length; ++i)
            gains[i] = gainFromDb (smoother.getNextValue());

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        {
            auto* samples = block.getChannelPointer (channel) + start;

            for (size_t i = 0; i < length; ++i)
                samples[i] *= gains[i];
        }
    }
}
