#pragma once

#include "PresetSource.h"

/** The factory presets in a built LV2 bundle: their descriptions in a Turtle file of their own,
    and entries in the bundle's manifest, which is where hosts look for presets.

    Each preset's state holds the processor's state block as the framework's LV2 client stores
    it (a string property under the plug-in's URI), so a host that applies the preset hands the
    plug-in exactly that block.
*/
class Lv2PresetBundle
{
public:
    static constexpr const char* presetFileName = "factory-presets.ttl";

    /** Writes the presets file and puts the presets' entries at the end of the manifest, in place
        of any written before; the rest of the manifest stays as it is. Throws a std::runtime_error. */
    static void write (const std::vector<PresetSource::Preset>& presets, const juce::File& bundle);

    /** The preset's URI: the plug-in's, then "preset:" and the name in lower case with dashes. */
    static juce::String presetUri (const PresetSource::Preset& preset);
};
