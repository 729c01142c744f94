#include "Vst3PresetFile.h"

namespace
{
// The framework's VST3 client builds its component's class ID from these two words and the codes.
constexpr juce::uint32 classIDPrefix = 0xABCDEF01;
constexpr juce::uint32 componentClassWord = 0x9182FAEB;

// The SDK's preset format version, and the size of the header before the first chunk.
constexpr int formatVersion = 1;
constexpr juce::int64 headerSize = 4 + 4 + 32 + 8;
} // namespace

juce::String Vst3PresetFile::componentClassID()
{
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
