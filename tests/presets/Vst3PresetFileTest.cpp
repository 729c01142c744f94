// The VST3 preset file as the SDK's preset layout reads it: the header with the component's
// class ID, the component state as the one chunk, and the list that finds it.

#include "Vst3PresetFile.h"
#include "Vst3PresetReader.h"

namespace
{
juce::MemoryBlock stateOfSize (size_t size)
{
    juce::MemoryBlock state (size);

    for (size_t i = 0; i < size; ++i)
        state[i] = static_cast<char> (i * 7 + 3);

    return state;
}

juce::int64 int64At (const juce::MemoryBlock& file, size_t offset)
{
    return static_cast<juce::int64> (juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (file.getData()) + offset));
}

void putInt64At (juce::MemoryBlock& file, size_t offset, juce::int64 value)
{
    const auto littleEndian = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint64> (value));
    file.copyFrom (&littleEndian, static_cast<int> (offset), sizeof (littleEndian));
}
} // namespace

TEST (Vst3PresetFileTest, writesTheHeaderTheStateAndTheListThatFindsIt)
{
    for (const size_t stateSize : { size_t { 0 }, size_t { 1 }, size_t { 1234 } })
    {
        SCOPED_TRACE (testing::Message() << stateSize << " bytes of state");
        const auto state = stateOfSize (stateSize);
        const auto file = Vst3PresetFile::create (state);

        EXPECT_TRUE (isPresetOfComponentState (file, state));

        const Vst3PresetReader preset (file);
        ASSERT_EQ (preset.chunks().size(), 1u);
        EXPECT_EQ (preset.chunks()[0].id, "Comp");
        EXPECT_EQ (preset.chunks()[0].offset, 48);
        EXPECT_EQ (preset.chunks()[0].size, static_cast<juce::int64> (stateSize));
        EXPECT_EQ (int64At (file, 40), static_cast<juce::int64> (48 + stateSize));
        EXPECT_EQ (file.getSize(), 48 + stateSize + 8 + 20);
    }
}

TEST (Vst3PresetFileTest, theReaderRefusesEveryDepartureFromTheLayout)
{
    const auto state = stateOfSize (100);
    const auto good = Vst3PresetFile::create (state);
    ASSERT_TRUE (isPresetOfComponentState (good, state));
    const auto listOffset = static_cast<size_t> (int64At (good, 40));

    struct Case
    {
        const char* name;
        void (*damage) (juce::MemoryBlock& file, size_t listOffset);
    };
    const Case cases[] {
        { "wrong magic", [] (juce::MemoryBlock& file, size_t) { file[3] = '2'; } },
        { "class ID not hex", [] (juce::MemoryBlock& file, size_t) { file[20] = 'g'; } },
        // As a writer that counts the header 44 bytes long writes the offsets.
        { "header counted as 44 bytes", [] (juce::MemoryBlock& file, size_t list) { putInt64At (file, 40, int64At (file, 40) - 4); putInt64At (file, list + 12, 44); } },
        { "list offset 4 short", [] (juce::MemoryBlock& file, size_t) { putInt64At (file, 40, int64At (file, 40) - 4); } },
        { "list offset past the end", [] (juce::MemoryBlock& file, size_t) { putInt64At (file, 40, static_cast<juce::int64> (file.getSize())); } },
        { "no entries", [] (juce::MemoryBlock& file, size_t list) { file[list + 4] = 0; } },
        { "two entries", [] (juce::MemoryBlock& file, size_t list) { file[list + 4] = 2; } },
        { "unknown chunk", [] (juce::MemoryBlock& file, size_t list) { file[list + 8] = 'X'; } },
        { "chunk starting inside the header", [] (juce::MemoryBlock& file, size_t list) { putInt64At (file, list + 12, 44); } },
        { "chunk one byte short", [] (juce::MemoryBlock& file, size_t list) { putInt64At (file, list + 20, int64At (file, list + 20) - 1); } },
        { "chunk running into the list", [] (juce::MemoryBlock& file, size_t list) { putInt64At (file, list + 20, int64At (file, list + 20) + 1); } },
        { "a byte after the list", [] (juce::MemoryBlock& file, size_t) { file.append ("", 1); } },
        { "cut short", [] (juce::MemoryBlock& file, size_t) { file.setSize (file.getSize() - 1); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto file = good;
        c.damage (file, listOffset);
        EXPECT_FALSE (isPresetOfComponentState (file, state));
    }

    // Every field the reader does not check for its shape, it checks against what it expects.
    auto otherVersion = good;
    otherVersion[4] = 2;
    EXPECT_FALSE (isPresetOfComponentState (otherVersion, state));

    auto otherClass = good;
    otherClass[16] = 'A';
    EXPECT_FALSE (isPresetOfComponentState (otherClass, state));

    auto otherState = good;
    otherState[60] ^= 1;
    EXPECT_FALSE (isPresetOfComponentState (otherState, state));
}
