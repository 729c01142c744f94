#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** One loaded plug-in, prepared for the benchmark, with its own buffers of noise, timing its
    processing calls and nothing else.
*/
class PluginUnderTest
{
public:
    PluginUnderTest (std::unique_ptr<juce::AudioPluginInstance> plugin, double sampleRate, int blockSize);
    ~PluginUnderTest();

    /** Processes at least this many seconds of noise, in whole blocks; returns the real-time
        factor: seconds of audio processed per second of wall time spent inside processBlock.
    */
    double process (double seconds);

    juce::AudioPluginInstance& getPlugin() noexcept { return *plugin; }
    int getNumInputChannels() const noexcept { return inputChannels; }
    int getNumOutputChannels() const noexcept { return outputChannels; }

    /** Whether every output sample so far was a finite number. */
    bool outputWasFinite() const noexcept { return allFinite; }

    /** The largest output magnitude so far. */
    float getOutputPeak() const noexcept { return outputPeak; }

private:
    void chooseLayout();

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    const double sampleRate;
    const int blockSize;
    int inputChannels = 0, outputChannels = 0;

    juce::AudioBuffer<float> noise;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    int noisePosition = 0;

    bool allFinite = true;
    float outputPeak = 0.0f;
};
