#include "Vst3PresetReader.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr juce::int64 headerSize = 48;
constexpr juce::int64 classIDOffset = 8, classIDSize = 32, listOffsetPosition = 40;
constexpr juce::int64 listHeaderSize = 8, entrySize = 20;

// The audio component's class ID as hosts see it: 0xABCDEF01, the component's word 0x9182FAEB,
// then the manufacturer code "VlmV" and the plug-in code "Vlmp" as big-endian words.
constexpr const char* componentClassID = "ABCDEF019182FAEB566C6D56566C6D70";

// The chunk IDs the SDK's preset file knows beside its header and list.
const juce::StringArray knownChunkIDs { "Comp", "Cont", "Prog", "Info" };
} // namespace

Vst3PresetReader::Vst3PresetReader (const juce::MemoryBlock& file)
    : data (file)
{
    firstFault = read();
}

juce::String Vst3PresetReader::read()
{
    const auto fileSize = static_cast<juce::int64> (data.getSize());
    const auto* bytes = static_cast<const char*> (data.getData());
    const auto text = [bytes] (juce::int64 offset, juce::int64 length) { return juce::String (bytes + offset, static_cast<size_t> (length)); };
    const auto int32At = [bytes] (juce::int64 offset) { return static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + offset)); };
    const auto int64At = [bytes] (juce::int64 offset) { return static_cast<juce::int64> (juce::ByteOrder::littleEndianInt64 (bytes + offset)); };

    if (fileSize < headerSize + listHeaderSize)
        return "the file has " + juce::String (fileSize) + " bytes, fewer than a header and a list";

    if (text (0, 4) != "VST3")
        return "the file does not start with \"VST3\"";

    formatVersion = int32At (4);
    fileClassID = text (classIDOffset, classIDSize);

    if (fileClassID.length() != classIDSize || ! fileClassID.containsOnly ("0123456789ABCDEF"))
        return "the class ID \"" + fileClassID + "\" is not 32 hex digits";

    const auto listOffset = int64At (listOffsetPosition);

    if (listOffset < headerSize || listOffset > fileSize - listHeaderSize)
        return "the chunk list's offset " + juce::String (listOffset) + " lies outside the file's " + juce::String (fileSize) + " bytes";

    if (text (listOffset, 4) != "List")
        return "no \"List\" at the chunk list's offset " + juce::String (listOffset);

    const auto numEntries = static_cast<juce::int64> (int32At (listOffset + 4));
    const auto listEnd = listOffset + listHeaderSize + numEntries * entrySize;

    if (numEntries < 1 || listEnd != fileSize)
        return "the list of " + juce::String (numEntries) + " entries at " + juce::String (listOffset)
             + " does not end where the file does, at " + juce::String (fileSize);

    for (juce::int64 entry = 0; entry < numEntries; ++entry)
    {
        const auto at = listOffset + listHeaderSize + entry * entrySize;
        const Chunk chunk { text (at, 4), int64At (at + 4), int64At (at + 12) };

        if (! knownChunkIDs.contains (chunk.id))
            return "entry " + juce::String (entry) + " names an unknown chunk \"" + chunk.id + "\"";

        if (std::any_of (chunkList.begin(), chunkList.end(), [&chunk] (const Chunk& c) { return c.id == chunk.id; }))
            return "the list names \"" + chunk.id + "\" twice";

        if (chunk.offset < headerSize || chunk.size < 0 || chunk.offset + chunk.size > listOffset)
            return "\"" + chunk.id + "\" at " + juce::String (chunk.offset) + ", " + juce::String (chunk.size)
                 + " bytes, lies outside the space between the header and the list at " + juce::String (listOffset);

        chunkList.push_back (chunk);
    }

    // Side by side from the header's end to the list, with no gap and no overlap.
    auto sorted = chunkList;
    std::sort (sorted.begin(), sorted.end(), [] (const Chunk& a, const Chunk& b) { return a.offset < b.offset; });
    auto expectedOffset = headerSize;

    for (const auto& chunk : sorted)
    {
        if (chunk.offset != expectedOffset)
            return "\"" + chunk.id + "\" starts at " + juce::String (chunk.offset) + ", not at " + juce::String (expectedOffset)
                 + " where the header or the chunk before it ends";

        expectedOffset += chunk.size;
    }

    if (expectedOffset != listOffset)
        return "the chunks end at " + juce::String (expectedOffset) + ", not at the list's offset " + juce::String (listOffset);

    return {};
}

juce::MemoryBlock Vst3PresetReader::chunkData (const juce::String& id) const
{
    for (const auto& chunk : chunkList)
        if (chunk.id == id)
            return { static_cast<const char*> (data.getData()) + chunk.offset, static_cast<size_t> (chunk.size) };

    return {};
}

testing::AssertionResult isPresetOfComponentState (const juce::MemoryBlock& file, const juce::MemoryBlock& componentState)
{
    const Vst3PresetReader preset (file);

    if (preset.fault().isNotEmpty())
        return testing::AssertionFailure() << preset.fault();

    if (preset.version() != 1)
        return testing::AssertionFailure() << "format version " << preset.version() << ", not 1";

    if (preset.classID() != componentClassID)
        return testing::AssertionFailure() << "class ID " << preset.classID() << ", not the component's " << componentClassID;

    // Compared by hand: the framework's comparison hands an empty block's null data to memcmp.
    const auto chunk = preset.chunkData ("Comp");

    if (chunk.getSize() != componentState.getSize()
        || (chunk.getSize() > 0 && std::memcmp (chunk.getData(), componentState.getData(), chunk.getSize()) != 0))
        return testing::AssertionFailure() << "the \"Comp\" chunk of " << chunk.getSize()
                                           << " bytes is not the component state of " << componentState.getSize() << " bytes";

    return testing::AssertionSuccess();
}
