#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <vector>

class TindleSaturatorAudioProcessor;

namespace testing_support
{
/** A sine of the given frequency and peak amplitude. */
std::vector<float> makeSine (double frequency, double sampleRate, int numSamples, float amplitude);

/** Uniform white noise of the given peak amplitude, the same for every call. */
juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, float amplitude);

/** Amplitude of the component at the given frequency (a single-bin DFT over the whole signal). */
double amplitudeAt (const float* samples, int numSamples, double frequency, double sampleRate);

/** Steady-state gain in dB of a unit for a sine of the given frequency: one channel of numSamples
    run in blocks of blockSize, measured over the second half once the unit has settled. */
double steadyGainDb (juce::dsp::ProcessorBase& processor, double frequency, double sampleRate, int numSamples, int blockSize);

/** The largest absolute sample difference between two buffers of the same shape. */
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

/** Sets a parameter by its real value, as the host would; the parameter must exist. */
void setParameter (juce::AudioProcessorValueTreeState& state, const juce::String& id, float realValue);

/** Sets one of the processor's parameters by its real value, as the host would. */
void setParameter (TindleSaturatorAudioProcessor& processor, const juce::String& id, float realValue);

/** Runs a buffer through the processor in blocks of the given size. */
void processInBlocks (TindleSaturatorAudioProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize);
} // namespace testing_support
