#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** "NAME=VALUE" settings for a hosted plug-in's parameters, found by name or ID. */
class PluginSettings
{
public:
    /** Applies each setting in turn; returns a one-line reason for the first that fails, or empty.
        A number from 0 to 1 is a normalised value; anything else is handed to the plug-in as text
        and must come back as the same text (so a plug-in that cannot read text is caught).
    */
    static juce::String apply (juce::AudioPluginInstance& plugin, const juce::StringArray& assignments);

    /** The indices of the parameters to move every block, by name or ID, "all" standing for
        every continuous one (see ParameterSweep); a one-line reason for the first not found, or empty.
    */
    static juce::String findMoving (juce::AudioPluginInstance& plugin, const juce::StringArray& names, std::vector<int>& indices);

    /** Each setting with the plug-in's own text for the value it now has, as "NAME=VALUE" to text. */
    static juce::StringPairArray describe (juce::AudioPluginInstance& plugin, const juce::StringArray& assignments);
};
