#pragma once

#include "dsp/BiquadFilter.h"
#include "dsp/DryPathFilter.h"
#include "dsp/DryWetMix.h"
#include "dsp/GlueStage.h"
#include "dsp/InputFilterVariable.h"
#include "dsp/OutputDCBlocker.h"
#include "dsp/OutputTrim.h"
#include "dsp/SaturationProcessor.h"
#include "dsp/StereoWidth.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

/** The whole signal chain of one block, in place: dry copy and its filter, input filters,
    oversampled saturation, tone shelf, glue, output DC blocker, dry/wet mix, stereo width and output trim.
*/
class OrvaneEngine : public juce::dsp::ProcessorBase,
                     public juce::AudioProcessorValueTreeState::Listener
{
public:
    OrvaneEngine (juce::AudioProcessorValueTreeState& apvts, juce::AudioProcessor& processor);
    ~OrvaneEngine() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override;

    // The engine reads raw values every block instead of listening.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Takes the saturation stage's latency, rounded to whole samples. */
    void setLatency (float latency);

    /** Runs the stages whose behaviour is written per sample (the glue's glide) as at a rate that
        many times lower, for a render of the chain at a multiple of the material's rate. */
    void setRateMultiple (int multiple) noexcept { glue.setRateMultiple (multiple); }

    /** The wet path's delay in whole samples that the last prepare set; the dry path's filter
        delays low frequencies by as much. */
    int getLatencySamples() const noexcept { return latencySamples; }

private:
    /** Hands the stages after the tone shelf their parameters' current values to move to; their
        prepare and reset start them at those values. */
    void setStageTargets();

    void updateToneFilter (float toneDb);

    /** The glue stage: level-dependent shaping under a soft ceiling. */
    void processGlue (juce::dsp::AudioBlock<float>& block);

    /** The dry/wet mix against the filtered dry copy. */
    void processMix (juce::dsp::AudioBlock<float>& block, const juce::dsp::AudioBlock<float>& dry);

    /** The mid/side width stage on channels 0 and 1. */
    void processWidth (juce::dsp::AudioBlock<float>& block);

    /** The output trim on every channel. */
    void processOutputGain (juce::dsp::AudioBlock<float>& block);

    juce::AudioProcessorValueTreeState& apvts;
    juce::AudioProcessor& processor;

    juce::AudioBuffer<float> dryBuffer;

    std::atomic<float>* mixParam = nullptr;
    std::atomic<float>* toneParam = nullptr;
    std::atomic<float>* widthParam = nullptr;
    std::atomic<float>* analogParam = nullptr;
    std::atomic<float>* outputParam = nullptr;

    juce::SmoothedValue<float> toneSmoother;
    float toneFilterDb = 0.0f; // the tone that the shelf's coefficients were made for

    InputFilterVariable inputFilter;
    SaturationProcessor saturationProcessor;
    DryPathFilter dryFilter;

    stm::BiquadFilter toneFilter;
    GlueStage glue;
    stm::OutputDCBlocker outputDCBlocker;
    stm::DryWetMix mix;
    stm::StereoWidth width;
    stm::OutputTrim outputTrim;

    double sampleRate = 48000.0;
    int latencySamples = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneEngine)
};
