#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

/** The input filter pair at the head of the wet path: a high-pass following "hiPassFreq",
    then a low-pass following "lowPassFreq". New cutoffs apply from the next block, unsmoothed.
*/
class InputFilterVariable : public juce::dsp::ProcessorBase,
                            public juce::AudioProcessorValueTreeState::Listener
{
public:
    explicit InputFilterVariable (juce::AudioProcessorValueTreeState& apvts);
    ~InputFilterVariable() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

private:
    /** Hands the stored cutoffs to the filters, each limited to just below half the sample rate. */
    void applyCutoffs();

    juce::AudioProcessorValueTreeState& apvts;

    std::atomic<float> lowPassCutoff { 20000.0f };
    std::atomic<float> highPassCutoff { 20.0f };

    juce::dsp::StateVariableTPTFilter<float> lowPass;
    juce::dsp::StateVariableTPTFilter<float> highPass;

    float maximumCutoff = 20000.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputFilterVariable)
};
