#pragma once

#include "core/TindleSaturatorAudioProcessor.h"
#include "support/AudioTestHelpers.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstring>

namespace robustness
{
/** A stereo test signal: different sines on the two channels, loud enough to drive every stage. */
inline juce::AudioBuffer<float> makeStereoSignal (int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> buffer (2, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto t = static_cast<double> (i) / sampleRate;
        buffer.setSample (0, i, 0.6f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 220.0 * t)));
        buffer.setSample (1, i, 0.4f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 331.0 * t + 0.5)));
    }

    return buffer;
}

/** Settings away from the defaults, so that every stage of the chain changes the sound. */
inline void setColouredSound (TindleSaturatorAudioProcessor& processor)
{
    const std::pair<const char*, float> values[] {
        { "saturation", 0.6f }, { "oddEvenMix", 0.7f }, { "saturationMode", 3.0f }, { "lowPassFreq", 9000.0f },
        { "hiPassFreq", 60.0f }, { "mix", 0.8f }, { "tone", 4.0f }, { "width", 1.4f }, { "analog", 0.5f },
        { "output", -2.0f },
    };

    for (const auto& [id, value] : values)
        testing_support::setParameter (processor, id, value);
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;

    return true;
}

/** True when both buffers have the same shape and the same bits in every sample. */
inline bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * static_cast<size_t> (a.getNumSamples())) != 0)
            return false;

    return true;
}
} // namespace robustness
