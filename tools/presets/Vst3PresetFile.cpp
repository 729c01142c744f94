#include "Vst3PresetFile.h"

namespace
{
// The framework's VST3 client declares its component's class ID as the SDK's
// INLINE_UID (0xABCDEF01, 0x9182FAEB, JucePlugin_ManufacturerCode, JucePlugin_PluginCode), inside
// its client source only: neither JUCE 7 nor JUCE 8 gives the ID to code outside the plug-in.
// Those four words, in that order, are formed here from the same codes. With the VST2
// replacement switched on, the client would take a VST2 plug-in's ID instead.
static_assert (JUCE_VST3_CAN_REPLACE_VST2 == 0, "the component's class ID is the framework's own scheme only without VST2 replacement");

constexpr juce::uint32 classIDPrefix = 0xABCDEF01;
constexpr juce::uint32 componentClassWord = 0x9182FAEB;

// The SDK's preset format version, and the size of the header before the first chunk.
constexpr int formatVersion = 1;
constexpr juce::int64 headerSize = 4 + 4 + 32 + 8;
} // namespace

juce::String Vst3PresetFile::componentClassID()
{
    // The SDK writes a class ID as its four words' hex digits, most significant first, on every
    // system.
    juce::String id;

    for (const auto word : { classIDPrefix, componentClassWord,
                             static_cast<juce::uint32> (JucePlugin_ManufacturerCode),
                             static_cast<juce::uint32> (JucePlugin_PluginCode) })
        id << juce::String::toHexString (static_cast<juce::int64> (word)).paddedLeft ('0', 8).toUpperCase();

    return id;
}

juce::MemoryBlock Vst3PresetFile::create (const juce::MemoryBlock& componentState)
{
    const auto stateSize = static_cast<juce::int64> (componentState.getSize());
    juce::MemoryOutputStream file;

    // Every number in the file is little-endian, as the stream writes them.
    file.write ("VST3", 4);
    file.writeInt (formatVersion);
    file.write (componentClassID().toRawUTF8(), 32);
    file.writeInt64 (headerSize + stateSize);

    file.write (componentState.getData(), componentState.getSize());

    file.write ("List", 4);
    file.writeInt (1);
    file.write ("Comp", 4);
    file.writeInt64 (headerSize);
    file.writeInt64 (stateSize);

    return file.getMemoryBlock();
}
