#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <vector>

/** A .vstpreset file read back by the VST3 SDK's preset layout alone, apart from the writer:
    a 48-byte header ("VST3", the format version, the class ID as 32 ASCII hex digits, the
    chunk list's offset), the data chunks, and the chunk list ("List", the entry count, and per
    entry a four-letter ID, an offset and a size), every number little-endian. The SDK writes the
    list last, so it ends the file, and the chunks fill the space between header and list.
*/
class Vst3PresetReader
{
public:
    struct Chunk
    {
        juce::String id;
        juce::int64 offset = 0, size = 0;
    };

    explicit Vst3PresetReader (const juce::MemoryBlock& file);

    /** Empty if the file keeps to the layout; otherwise where it first departs from it. */
    const juce::String& fault() const noexcept { return firstFault; }

    int version() const noexcept { return formatVersion; }
    const juce::String& classID() const noexcept { return fileClassID; }
    const std::vector<Chunk>& chunks() const noexcept { return chunkList; }

    /** The bytes of the chunk with this ID; empty if the list has none. */
    juce::MemoryBlock chunkData (const juce::String& id) const;

private:
    juce::String read();

    const juce::MemoryBlock& data;
    juce::String firstFault;
    int formatVersion = 0;
    juce::String fileClassID;
    std::vector<Chunk> chunkList;
};

/** Whether a file is a well-formed preset whose component chunk is exactly the given state, under
    the class ID of VELMOR's audio component. */
testing::AssertionResult isPresetOfComponentState (const juce::MemoryBlock& file, const juce::MemoryBlock& componentState);
