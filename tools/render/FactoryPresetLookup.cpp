/*
 * Scans the factory presets in their stored order, to copy out one saved state or to print names
 * and purposes in two aligned columns.
 */
#include "FactoryPresetLookup.h"

#include "FactoryPresets.h"
#include "ToolError.h"

juce::MemoryBlock FactoryPresetLookup::stateFor (const juce::String& name)
{
    // Blanks around the requested name are ignored, but blanks inside it count. The first match
    // wins.
    for (const auto& preset : FactoryPresets::all())
        if (name.trim().equalsIgnoreCase (juce::String::fromUTF8 (preset.name)))
            return { preset.state, preset.stateSize };

    throw ToolError ("unknown preset \"" + name + "\": --list-presets shows them all", ToolError::badCommandLine);
}

juce::String FactoryPresetLookup::list()
{
    int width = 0;

    for (const auto& preset : FactoryPresets::all())
        width = juce::jmax (width, juce::String::fromUTF8 (preset.name).length());

    juce::String text;

    // Two more than the longest name keeps a gap after it.
    for (const auto& preset : FactoryPresets::all())
        text << juce::String::fromUTF8 (preset.name).paddedRight (' ', width + 2) << juce::String::fromUTF8 (preset.purpose) << "\n";

    return text;
}
