#pragma once

#include <juce_core/juce_core.h>

/** A saved plug-in state on disk: the very bytes the plug-in hands its host. */
class StateFile
{
public:
    /** The file's bytes, after checking that they hold this effect's state; throws a RenderError. */
    static juce::MemoryBlock load (const juce::File& file);

    /** Writes through a temporary file, so a failed write leaves no partial file; throws a RenderError. */
    static void save (const juce::MemoryBlock& state, const juce::File& file);
};
