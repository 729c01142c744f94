/*
 * Gathers peak and sum of squares over successive blocks, so levels can be read at the end without
 * keeping the audio.
 */
#include "LevelStats.h"

#include <cmath>

void LevelStats::add (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto sample = static_cast<double> (samples[i]);
            peakLevel = std::max (peakLevel, std::abs (sample));
            sumOfSquares += sample * sample;
        }
    }

    // Counts the values squared above: 512 stereo samples add 1024.
    count += static_cast<juce::int64> (numSamples) * buffer.getNumChannels();
}

double LevelStats::rms() const noexcept
{
    // Without samples this would divide zero by zero.
    return count > 0 ? std::sqrt (sumOfSquares / static_cast<double> (count)) : 0.0;
}

juce::String LevelStats::toDecibelText (double level)
{
    if (level <= 0.0)
        return "-inf";

    // A level of 0.5 gives "-6.0".
    return juce::String (20.0 * std::log10 (level), 1);
}
