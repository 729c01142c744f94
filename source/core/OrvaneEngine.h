#pragma once

#include "dsp/BiquadFilter.h"
#include "dsp/DryPathFilter.h"
#include "dsp/InputFilterVariable.h"
#include "dsp/SaturationProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

/** The whole signal chain of one block, in place: dry copy and its filter, input filters,
    oversampled saturation, tone shelf, glue, dry/wet mix, stereo width and output trim.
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

    /** The wet path's delay in whole samples that the last prepare set; the dry path's filter
        delays low frequencies by as much. */
    int getLatencySamples() const noexcept { return latencySamples; }

    /** The glue stage: level-dependent shaping under a soft ceiling, its amount from the smoother. */
    void processGlue (juce::dsp::AudioBlock<float>& block, juce::SmoothedValue<float>& smoother);

    /** The dry/wet mix: each channel becomes (1 - w) dry + w wet, w from the smoother. */
    static void processMix (juce::dsp::AudioBlock<float>& block,
                            const juce::dsp::AudioBlock<float>& dry,
                            juce::SmoothedValue<float>& smoother);

    /** The mid/side width stage on channels 0 and 1; a mono block only advances the smoother. */
    static void processWidth (juce::dsp::AudioBlock<float>& block, juce::SmoothedValue<float>& smoother);

    /** The output trim, its decibels from the smoother, on every channel. */
    static void processOutputGain (juce::dsp::AudioBlock<float>& block, juce::SmoothedValue<float>& smoother);

private:
    void updateToneFilter (float toneDb);

    juce::AudioProcessorValueTreeState& apvts;
    juce::AudioProcessor& processor;

    juce::AudioBuffer<float> dryBuffer;

    std::atomic<float>* mixParam = nullptr;
    std::atomic<float>* toneParam = nullptr;
    std::atomic<float>* widthParam = nullptr;
    std::atomic<float>* analogParam = nullptr;
    std::atomic<float>* outputParam = nullptr;

    juce::SmoothedValue<float> mixSmoother;
    juce::SmoothedValue<float> toneSmoother;
    juce::SmoothedValue<float> widthSmoother;
    juce::SmoothedValue<float> analogSmoother;
    juce::SmoothedValue<float> outputSmoother;

    InputFilterVariable inputFilter;
    SaturationProcessor saturationProcessor;
    DryPathFilter dryFilter;

    stm::BiquadFilter toneFilter;

    double sampleRate = 48000.0;
    int latencySamples = 0;

    float glueAttackCoeff = 0.0f;
    float glueReleaseCoeff = 0.0f;
    float glueLongReleaseCoeff = 0.0f;
    float glueAverageCoeff = 0.0f;

    float glueGainReductionDb[2] {};
    float glueEnvelope[2] {};
    float glueAverage[2] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneEngine)
};
