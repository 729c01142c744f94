#include "core/OrvaneEngine.h"

#include "core/ParamIDs.h"
#include "dsp/ExactlyEqual.h"
#include "dsp/NonFiniteGuard.h"
#include "dsp/ParameterRamp.h"

namespace
{
constexpr float toneShelfFrequency = 2000.0f;
constexpr float toneShelfQ = 0.7f;
} // namespace

// The saturation stage gets the engine while it is still being built. A latency set from that
// stage's constructor would be lost, because latencySamples is declared later and then initialised
// to 0.
OrvaneEngine::OrvaneEngine (juce::AudioProcessorValueTreeState& state, juce::AudioProcessor& owner)
    : apvts (state),
      processor (owner),
      inputFilter (state),
      saturationProcessor (state, *this)
{
    // The pointers belong to the state, which must outlive the engine. Each ID must exist there:
    // an unknown one yields null, and the loads do not check.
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

    inputFilter.prepare (spec);
    saturationProcessor.prepare (spec);
    dryFilter.prepare (spec);
    toneFilter.prepare (spec);

    glue.prepare (spec, analogParam->load());
    outputDCBlocker.prepare (spec);
    mix.prepare (spec, mixParam->load());
    width.prepare (spec, widthParam->load());
    outputTrim.prepare (spec, outputParam->load());

    toneSmoother.reset (sampleRate, stm::parameterRampSeconds);
    toneSmoother.setCurrentAndTargetValue (toneParam->load());
    updateToneFilter (toneSmoother.getCurrentValue());
}

void OrvaneEngine::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    const auto numSamples = block.getNumSamples();

    // Before anything keeps state from it, dry copy included.
    stm::NonFiniteGuard::process (block);

    setStageTargets();

    auto dry = juce::dsp::AudioBlock<float> (dryBuffer)
                   .getSubsetChannelBlock (0, juce::jmin (static_cast<size_t> (dryBuffer.getNumChannels()), block.getNumChannels()))
                   .getSubBlock (0, numSamples);

    // Fully wet, nobody hears the dry copy: the mix leaves it unread, and its filter only keeps
    // the input, to catch up from when the mix moves.
    if (mix.hearsDry())
        dryFilter.process (juce::dsp::ProcessContextNonReplacing<float> (context.getInputBlock(), dry));
    else
        dryFilter.skip (context.getInputBlock());

    // The input filters, then the saturation stage: one call, so that the filters run inside the
    // stage's upsampling pass.
    saturationProcessor.processAfter (inputFilter, context);

    toneSmoother.setTargetValue (toneParam->load());
    toneSmoother.skip (static_cast<int> (numSamples));

    // A settled tone keeps the shelf it has.
    if (! stm::exactlyEqual (toneSmoother.getCurrentValue(), toneFilterDb))
        updateToneFilter (toneSmoother.getCurrentValue());

    // In a stereo block the shelf runs inside the glue's envelope follower, so that the two
    // recursions overlap; the result is that of the shelf, then the glue.
    if (toneFilter.stepsAsPair (block.getNumChannels()))
    {
        stm::BiquadFilter::PairSteps shelf (toneFilter);
        glue.process (context, shelf);
        shelf.finish();
    }
    else
    {
        toneFilter.process (context);
        processGlue (block);
    }
    outputDCBlocker.process (context);

    processMix (block, dry);
    processWidth (block);
    processOutputGain (block);
}

void OrvaneEngine::reset()
{
    inputFilter.reset();
    saturationProcessor.reset();
    dryFilter.reset();
    toneFilter.reset();

    glue.reset (analogParam->load());
    outputDCBlocker.reset();
    mix.reset (mixParam->load());
    width.reset (widthParam->load());
    outputTrim.reset (outputParam->load());

    toneSmoother.setCurrentAndTargetValue (toneParam->load());
}

void OrvaneEngine::parameterChanged (const juce::String&, float)
{
}

void OrvaneEngine::setLatency (float latency)
{
    // A latency of 12.6 samples is reported as 13.
    latencySamples = juce::roundToInt (latency);
    processor.setLatencySamples (latencySamples);
}

void OrvaneEngine::updateToneFilter (float toneDb)
{
    toneFilterDb = toneDb;

    // Written into the filters' existing coefficient storage: no allocation on the audio thread.
    toneFilter.setCoefficients (juce::dsp::IIR::ArrayCoefficients<float>::makeHighShelf (sampleRate,
                                                                                       toneShelfFrequency,
                                                                                       toneShelfQ,
                                                                                       juce::Decibels::decibelsToGain (toneDb)));
}

// Tone is absent because its smoother is driven directly in process, prepare and reset.
void OrvaneEngine::setStageTargets()
{
    glue.setAmount (analogParam->load());
    mix.setWetProportion (mixParam->load());
    width.setWidth (widthParam->load());
    outputTrim.setGainDecibels (outputParam->load());
}

void OrvaneEngine::processGlue (juce::dsp::AudioBlock<float>& block)
{
    glue.process (juce::dsp::ProcessContextReplacing<float> (block));
}

void OrvaneEngine::processMix (juce::dsp::AudioBlock<float>& block, const juce::dsp::AudioBlock<float>& dry)
{
    mix.process (dry, juce::dsp::ProcessContextReplacing<float> (block));
}

void OrvaneEngine::processWidth (juce::dsp::AudioBlock<float>& block)
{
    width.process (juce::dsp::ProcessContextReplacing<float> (block));
}

void OrvaneEngine::processOutputGain (juce::dsp::AudioBlock<float>& block)
{
    outputTrim.process (juce::dsp::ProcessContextReplacing<float> (block));
}
