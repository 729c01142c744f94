#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Ring storage of a delay line: one ring per channel and the position of the next write. */
struct CircularAudioBuffer
{
    /** Sizes the rings (reallocating only when the size changes), clears them and rewinds. */
    void resize (int numSamples, int numChannels);

    juce::AudioBuffer<float> buffer;
    int writeIndex = 0;
};
