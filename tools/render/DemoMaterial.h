#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A few bars of generated stereo material for hearing the effect: kick, snare and hi-hat
    over a bass line and a chord pad; and, for measuring levels, the drums alone and pink noise.
    The same every time, with no sample files shipped.
*/
class DemoMaterial
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr double lengthSeconds = 4.0;

    /** The material, peaking at -6 dBFS. */
    static juce::AudioBuffer<float> generate();

    /** Its drums alone (kick, snare and hi-hat), peaking at -1 dBFS. */
    static juce::AudioBuffer<float> drumLoop();

    /** Pink noise as long, its two channels correlated by 0.7, at the given RMS level: close to
        the long-term spectrum of programme material. */
    static juce::AudioBuffer<float> pinkNoise (float rmsDbfs);
};
