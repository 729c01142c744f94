#pragma once

#include "FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The factory presets in the standalone program's options menu: one section per saturation
    mode, in the modes' order, each preset under its mode in the order of the preset source.
*/
class FactoryPresetMenu
{
public:
    /** The menu's item IDs start here, clear of the framework's own options. */
    static constexpr int firstItemID = 1000;

    static juce::PopupMenu create();

    /** Applies the preset of a chosen item as one undoable change and returns it, or returns
        nullptr for an ID that is no preset's. "moreControl" stays as it is: it is the window's
        layout, not part of the sound.
    */
    static const FactoryPresets::Preset* applyChosen (int itemID, juce::AudioProcessorValueTreeState& state);

    /** Whether the parameters hold the preset's sound ("moreControl" aside). */
    static bool holds (const FactoryPresets::Preset& preset, const juce::AudioProcessorValueTreeState& state);
};
