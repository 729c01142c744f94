#pragma once

#include "PresetSource.h"

/** The C++ source of the table that FactoryPresets serves, generated from the preset source. */
class PresetTableSource
{
public:
    static juce::String create (const std::vector<PresetSource::Preset>& presets);
};
