#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <vector>

/** The input filter pair at the head of the wet path: a high-pass following "hiPassFreq",
    then a low-pass following "lowPassFreq". New cutoffs apply from the next block, unsmoothed.

    Both are the framework's TPT state-variable filter (same coefficients, same update, same
    rounding, sample for sample), run together over each pair of channels in one loop so that
    the four recursions overlap instead of running one after another.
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
    /** The per-cutoff values of one state-variable filter, computed as the framework does. */
    struct Coefficients
    {
        float g = 0.0f, h = 0.0f, R2 = 0.0f;

        static Coefficients forCutoff (float cutoffHz, double sampleRate, float resonance);
    };

    /** The two integrator states of one filter on one channel. */
    struct State
    {
        float s1 = 0.0f, s2 = 0.0f;
    };

    /** Hands the stored cutoffs to the filters, each limited to just below half the sample rate;
        coefficients are recomputed only for a cutoff that changed. */
    void applyCutoffs();

    template <size_t numChannels>
    void processChannels (float* const* channels, State* highPassState, State* lowPassState, size_t numSamples) const noexcept;

    juce::AudioProcessorValueTreeState& apvts;

    std::atomic<float> lowPassCutoff { 20000.0f };
    std::atomic<float> highPassCutoff { 20.0f };

    Coefficients lowPass, highPass;
    float lowPassApplied = -1.0f, highPassApplied = -1.0f; // the cutoffs the coefficients are for, in Hz
    std::vector<State> lowPassStates, highPassStates;

    double sampleRate = 44100.0;
    float maximumCutoff = 20000.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputFilterVariable)
};
