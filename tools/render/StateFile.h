#pragma once

#include "OutputFile.h"

#include <juce_core/juce_core.h>

#include <memory>

/** A saved plug-in state on disk: the very bytes the plug-in hands its host. */
class StateFile
{
public:
    /** The file's bytes, after checking that they hold this effect's state; throws a ToolError. */
    static juce::MemoryBlock load (const juce::File& file);

    /** Writes the state into a temporary beside the file, for the caller to commit once
        everything else has succeeded; throws a ToolError.
    */
    static std::unique_ptr<OutputFile> write (const juce::MemoryBlock& state, const juce::File& file);

    /** Writes and commits at once; throws a ToolError, leaving no partial file. */
    static void save (const juce::MemoryBlock& state, const juce::File& file);
};
