#pragma once

#include "ParameterSweep.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

/** One or more instances of one loaded plug-in, prepared for the benchmark, sharing one
    stretch of noise and one block, timing their processing calls and nothing else. Several
    instances run in turn, block by block, as a session's tracks of the same effect do.
*/
class PluginUnderTest
{
public:
    PluginUnderTest (std::unique_ptr<juce::AudioPluginInstance> plugin, double sampleRate, int blockSize);
    ~PluginUnderTest();

    /** Another instance, prepared as the first was, processed after the others from now on;
        returns it, to be set. */
    juce::AudioPluginInstance& addInstance (std::unique_ptr<juce::AudioPluginInstance> plugin);

    /** From now on, these parameters of every instance move at the start of every block (see
        ParameterSweep); each instance's are found as the first's were. */
    void moveEveryBlock (const std::vector<int>& parameterIndices);

    /** Processes at least this many seconds of noise through every instance in turn, in whole
        blocks; returns the real-time factor of one instance: seconds of audio processed per
        second of wall time spent inside processBlock, times the number of instances.
    */
    double process (double seconds);

    /** The same with the first instance alone. */
    double processFirstAlone (double seconds);

    juce::AudioPluginInstance& getPlugin() noexcept { return *instances.front().plugin; }
    int getNumInstances() const noexcept { return static_cast<int> (instances.size()); }
    int getNumInputChannels() const noexcept { return inputChannels; }
    int getNumOutputChannels() const noexcept { return outputChannels; }

    /** Whether every output sample so far was a finite number. */
    bool outputWasFinite() const noexcept { return allFinite; }

    /** The largest output magnitude so far. */
    float getOutputPeak() const noexcept { return outputPeak; }

private:
    struct Instance
    {
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        ParameterSweep sweep;
    };

    void prepare (juce::AudioPluginInstance& plugin);
    double processInstances (double seconds, size_t count);
    void fillBlock();
    void checkOutput();

    std::vector<Instance> instances;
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
