#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Finds and instantiates third-party plug-ins through the framework's VST3 and LV2 hosting. */
class PluginLoader
{
public:
    /** The LV2 plug-ins are found in these folders (separated by ':') as well as the usual ones. */
    explicit PluginLoader (const juce::String& lv2Path = {});

    /** A .vst3 bundle's path or an LV2 URI; nullptr and a one-line reason in `error` on failure. */
    std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& location, double sampleRate, int blockSize,
                                                     juce::String& error);

private:
    juce::AudioPluginFormat* formatFor (const juce::String& location, juce::String& error);

    juce::AudioPluginFormatManager formats;
};
