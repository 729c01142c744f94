#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

class TindleSaturatorAudioProcessor;

namespace testing_support
{
/** A sine of the given frequency and peak amplitude. */
std::vector<float> makeSine (double frequency, double sampleRate, int numSamples, float amplitude);

/** Amplitude of the component at the given frequency (a single-bin DFT over the whole signal). */
double amplitudeAt (const float* samples, int numSamples, double frequency, double sampleRate);

/** Sets a parameter by its real value, as the host would. */
void setParameter (TindleSaturatorAudioProcessor& processor, const juce::String& id, float realValue);

/** Runs a buffer through the processor in blocks of the given size. */
void processInBlocks (TindleSaturatorAudioProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize);
} // namespace testing_support
