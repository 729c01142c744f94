#pragma once

#include "SignalLevels.h"

#include <juce_core/juce_core.h>

/** A saved state's effect on generated material: the levels going in and coming out, rendered
    in blocks as a host would at the material's own sample rate. */
class PresetLevels
{
public:
    enum class Material
    {
        pinkNoise,    // pink noise at -18 dBFS RMS, close to programme material's spectrum
        quietNoise,   // the same at -30 dBFS
        demo,         // velmor-render's demo
        drumLoop      // the demo's drums alone, peaking at -1 dBFS
    };

    static PresetLevels measure (const juce::MemoryBlock& state, Material material);

    /** What the material is called in a table. */
    static juce::String nameOf (Material material);

    /** Output integrated loudness less the input's, in LU. */
    double loudnessChange() const;

    SignalLevels input, output;
};
