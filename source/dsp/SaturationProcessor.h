#pragma once

#include "dsp/DCFilter.h"
#include "dsp/InputFilterVariable.h"
#include "dsp/ParameterRamp.h"
#include "dsp/SaturationMode.h"
#include "dsp/StereoHalfBandOversampler.h"
#include "dsp/VectorKernels.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <vector>

class OrvaneEngine;

/** The stage that gives the effect its sound: 4x oversampling around the transfer curve of one
    of the saturation modes, a mode-dependent output gain, then a DC blocker at the base rate.
*/
class SaturationProcessor : public juce::AudioProcessorValueTreeState::Listener,
                            public juce::dsp::ProcessorBase
{
public:
    SaturationProcessor (juce::AudioProcessorValueTreeState& apvts, OrvaneEngine& engine);
    ~SaturationProcessor() override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override;

    /** Runs the input filters on the block and then the stage: what the filters' process and then
        this stage's process give, with the filters inside the upsampling pass, where their
        recursion and the oversampler's overlap. */
    void processAfter (InputFilterVariable& inputFilter, const juce::dsp::ProcessContextReplacing<float>& context);

    /** Runs the current mode's curve over an oversampled block, in place. */
    void applySaturation (juce::dsp::AudioBlock<float> block);

    /** The output gain of the current mode: 1 + k m^2 for the blend parameter m. */
    float getModeGain() const;

    /** The mode index for a raw "saturationMode" value: nearest integer, clamped to the modes. */
    static int modeFromRawValue (float rawValue);

    /** The drive amount D that a "saturation" value d gives the curves: 0.9 d^3 + 0.1. */
    static float driveAmount (float saturation) noexcept;

private:
    /** Everything after the curve: down to the base rate, then the mode gain and the DC blocker
        inside the downsampling pass. */
    void processDown (const juce::dsp::ProcessContextReplacing<float>& context);

    juce::dsp::ProcessSpec spec {};

    juce::AudioProcessorValueTreeState& apvts;
    OrvaneEngine& engine;

    std::atomic<float>* oddEvenMixValue = nullptr;
    std::atomic<float>* saturationValue = nullptr;
    std::atomic<float>* modeValue = nullptr;

    stm::DCFilter dcFilter;
    StereoHalfBandOversampler oversampling;
    // Baseline until prepare chooses the CPU's best set, once for all the blocks that follow.
    VectorKernels kernels { VectorKernels::InstructionSet::baseline };

    std::atomic<int> mode { 0 };
    stm::ParameterRamp driveSmoother { 0.0f };
    stm::ParameterRamp gainSmoother { 0.0f };
    std::vector<float> modeGains; // the mode gain of each sample of a block, sized in prepare

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaturationProcessor)
};
