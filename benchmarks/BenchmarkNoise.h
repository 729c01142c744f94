#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The benchmarks' input: a long stretch of noise at -6 dBFS, the same in every program and every
    run, from which each block is copied in turn, a small cost per sample at every block size.
    Header-only, since the hosted benchmark builds against its own copy of the framework. */
namespace benchmark_noise
{
inline constexpr int noiseSamples = 1 << 15;

inline juce::AudioBuffer<float> makeNoise (int numChannels)
{
    juce::AudioBuffer<float> noise (numChannels, noiseSamples);
    juce::Random random (1234);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < noiseSamples; ++i)
            noise.setSample (channel, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));

    return noise;
}

/** Copies the next block of noise into every channel of the buffer and returns where the one after starts. */
inline int nextBlockOfNoise (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& noise, int position)
{
    const auto blockSize = buffer.getNumSamples();

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        buffer.copyFrom (channel, 0, noise, channel, position, blockSize);

    return (position + blockSize) % (noiseSamples - blockSize);
}
} // namespace benchmark_noise
