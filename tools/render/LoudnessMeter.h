#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

/** Integrated loudness and true peak by ITU-R BS.1770 (gated, as EBU R128 measures), through
    libebur128, over every frame it has seen.

    A mono signal counts as dual mono: it reads as loud as the same signal on both channels of a
    stereo file, as it sounds from two speakers.
*/
class LoudnessMeter
{
public:
    LoudnessMeter (int numChannels, double sampleRate);
    ~LoudnessMeter();

    void add (const juce::AudioBuffer<float>& buffer, int numSamples);

    /** Integrated loudness in LUFS; minus infinity when every block was gated out (silence). */
    double integratedLufs() const;

    /** The largest true peak over the channels, linear (1 is 0 dBTP): 4x oversampled below
        96 kHz, as the standard asks. */
    double truePeak() const;

    /** "-23.0 LUFS" or "-inf LUFS"; "-1.0 dBTP" or "-inf dBTP". */
    static juce::String toLufsText (double lufs);
    static juce::String toTruePeakText (double truePeak);

private:
    struct Meter; // libebur128's state, which its header declares without a name

    std::unique_ptr<Meter> meter;
    int channels;
    std::vector<float> interleaved;

    JUCE_DECLARE_NON_COPYABLE (LoudnessMeter)
};
