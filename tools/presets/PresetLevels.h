#pragma once

#include "LevelStats.h"

#include <juce_core/juce_core.h>

/** A saved state's effect on the demo material: the levels going in and coming out, rendered
    in blocks as a host would at the material's own sample rate. */
class PresetLevels
{
public:
    static PresetLevels measure (const juce::MemoryBlock& state);

    /** Output RMS level less input RMS level, in decibels. */
    double gainDb() const;

    LevelStats input, output;
};
