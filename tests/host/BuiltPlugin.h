#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace host_testing
{
enum class PluginFormatKind
{
    vst3,
    lv2
};

const char* formatName (PluginFormatKind kind);

/** Names the cases of a test suite that runs once per format. */
std::string testName (const testing::TestParamInfo<PluginFormatKind>& format);

/** The built VELMOR module of one format, loaded through the framework's plug-in hosting as a
    third-party host would load it. */
class BuiltPlugin
{
public:
    explicit BuiltPlugin (PluginFormatKind kind);

    /** Every description the module offers (a well-formed module offers exactly one). */
    std::vector<juce::PluginDescription> describe();

    /** A new instance, or nullptr with the host's error message added to the test's failures. */
    std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate = 48000.0, int blockSize = 512);

    /** Wraps a processor state block the way this format's host stores it, so that a host-level
        restore hands exactly these bytes to the plug-in. */
    juce::MemoryBlock wrapProcessorState (juce::AudioPluginInstance& instance,
                                          const juce::MemoryBlock& processorState) const;

    PluginFormatKind getKind() const noexcept { return kind; }

private:
    PluginFormatKind kind;
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::String fileOrIdentifier;
};

/** The host parameters of an instance without the format's bypass parameter. */
std::vector<juce::AudioProcessorParameter*> effectParameters (juce::AudioPluginInstance& instance);

/** The host parameter whose name is the given one, or nullptr. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name);

/** Sets a parameter's normalised value as a host does (with a change gesture). */
void setFromHost (juce::AudioProcessorParameter& parameter, float normalisedValue);

/** Runs silence through the instance so that the host passes queued parameter changes on. */
void processSilence (juce::AudioPluginInstance& instance, int numBlocks = 2);

/** Runs a buffer through the instance block by block, in place, as a host's audio thread would. */
void processInBlocks (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer, int blockSize);

/** A sine of the given frequency and peak amplitude on every channel. */
juce::AudioBuffer<float> makeSine (int numChannels, int numSamples, double frequency, double sampleRate, float amplitude);

/** Amplitude of one frequency component (a single-bin DFT over the given range). */
double amplitudeAt (const float* samples, int numSamples, double frequency, double sampleRate);
} // namespace host_testing
