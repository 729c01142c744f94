#pragma once

#include "dsp/InputFilterLanes.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

/** The input filter pair at the head of the wet path: a high-pass following "hiPassFreq",
    then a low-pass following "lowPassFreq". New cutoffs apply from the next block, unsmoothed.

    Both are the framework's TPT state-variable filter (same coefficients, same update, same
    rounding, sample for sample). Each filter of each channel is one lane of a four-lane register,
    so that one instruction advances every recursion of a channel pair, or of a single channel,
    by one sample: the low-pass lanes run one sample behind the high-pass lanes whose output they
    take.

    The filters can also run as a stage inside another unit's pass, such as the oversampler's
    upsampling, where their recursion overlaps the pass's: the pass takes the filters' lanes from
    beginBlock, runs InputFilterLanes::Kernel on them, and hands the block back with finishBlock.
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

    /** Whether a pass can run the filters for this many channels, one or two. */
    bool canRunInside (size_t numChannels) const noexcept { return numChannels <= numPreparedChannels; }

    /** For a pass that filters the first one or two channels inside its own loop: brings the
        cutoffs up to date as process does and returns those channels' lanes. */
    InputFilterLanes beginBlock (size_t numChannels) noexcept;

    /** Ends a block that such a pass filtered, as process ends it. */
    void finishBlock() noexcept;

private:
    /** The per-cutoff values of one state-variable filter, computed as the framework does. */
    struct Coefficients
    {
        float g = 0.0f, h = 0.0f, R2 = 0.0f;

        static Coefficients forCutoff (float cutoffHz, double sampleRate, float resonance);
    };

    /** One coefficient for every lane: for a channel pair the high-pass's in lanes 0 and 1 and
        the low-pass's in lanes 2 and 3; for a single channel the high-pass's in lane 0, the
        low-pass's in lane 1 and zero in the two lanes it leaves idle. */
    using LaneValues = std::array<float, 4>;

    struct LaneCoefficients
    {
        LaneValues g {}, h {}, damping {};
    };

    /** Hands the stored cutoffs to the filters, each limited to just below half the sample rate,
        once after they moved; coefficients are recomputed only for a cutoff that changed. */
    void applyCutoffs();

    /** Lays both filters' coefficients out in the lanes of a channel pair and of a single channel. */
    void spreadOverLanes();

    juce::AudioProcessorValueTreeState& apvts;

    std::atomic<float> lowPassCutoff { 20000.0f };
    std::atomic<float> highPassCutoff { 20.0f };
    std::atomic<bool> cutoffsMoved { true }; // raised after each cutoff is stored

    Coefficients lowPass, highPass;
    float lowPassApplied = -1.0f, highPassApplied = -1.0f; // the cutoffs the coefficients are for, in Hz
    LaneCoefficients pairLanes, singleLanes;
    std::vector<float> highPassStates, lowPassStates; // s1 then s2 of each channel, then unused ones up to a multiple of four
    size_t numPreparedChannels = 0;

    double sampleRate = 44100.0;
    float maximumCutoff = 20000.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputFilterVariable)
};
