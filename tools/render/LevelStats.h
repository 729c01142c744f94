#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Peak and RMS level over every sample of every channel it has seen. */
class LevelStats
{
public:
    void add (const juce::AudioBuffer<float>& buffer, int numSamples);

    double peak() const noexcept { return peakLevel; }
    double rms() const noexcept;

    /** Level in dBFS with one decimal, or "-inf" for silence. */
    static juce::String toDecibelText (double level);

private:
    double peakLevel = 0.0;
    double sumOfSquares = 0.0;
    juce::int64 count = 0;
};
