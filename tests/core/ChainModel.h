#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

class TindleSaturatorAudioProcessor;

/** The effect's documented chain, one sample at a time in double precision, written from its
    description alone: input high-pass and low-pass, the mode's curve on every sample of the
    framework's own 4x oversampler, mode gain, DC blocker, tone shelf, glue, a 5 Hz DC blocker,
    dry/wet mix against the dry copy through the oversampling filters alone, width and output
    trim, every ramp 20 ms long. Plain and slow on purpose: it shares no code with the effect.
*/
class ChainModel
{
public:
    struct Settings
    {
        int mode = 0;
        double saturation = 0.5, oddEvenMix = 0.5, tone = 0.0, analog = 0.15, mix = 1.0, width = 1.0, output = 0.0;
    };

    ChainModel (double sampleRate, int blockSize, const Settings& initial);

    /** One stereo block, in place, with the settings that hold from its first sample on. */
    void process (juce::AudioBuffer<double>& buffer, const Settings& now);

private:
    struct Integrators
    {
        double s1 = 0.0, s2 = 0.0;
    };

    double stateVariable (Integrators& state, double x, double cutoff, bool highPassOutput) const;
    static double modeGain (const Settings& s);
    void saturate (juce::AudioBuffer<double>& buffer);
    void shelf (juce::AudioBuffer<double>& buffer, double toneDb);
    void glue (juce::AudioBuffer<double>& buffer);
    void blockOutputDC (juce::AudioBuffer<double>& buffer);

    double rate;
    Settings settings;
    juce::SmoothedValue<double> mixRamp, toneRamp, widthRamp, analogRamp, outputRamp, driveRamp, modeGainRamp;
    juce::dsp::Oversampling<double> wetOversampling, dryOversampling;
    Integrators highPass[2], lowPass[2];
    double dcInput[2] {}, dcOutput[2] {};
    std::array<double, 2> shelfStates[2] {};
    double attack = 0.0, release = 0.0, longRelease = 0.0, averaging = 0.0;
    double envelope[2] {}, average[2] {}, reductionDb[2] {};
    double outputDCInput[2] {}, outputDCOutput[2] {};
};

/** Sets the effect's parameters to a model's settings, as a host's automation would. */
void applyChainSettings (TindleSaturatorAudioProcessor& processor, const ChainModel::Settings& settings);
