#pragma once

#include <juce_core/juce_core.h>

/** The factory presets as the renderer offers them: by name, and as a list to choose from. */
class FactoryPresetLookup
{
public:
    /** The saved state of the preset of that name, in any letter case; throws a ToolError. */
    static juce::MemoryBlock stateFor (const juce::String& name);

    /** One line per preset: its name and what it is for. */
    static juce::String list();
};
