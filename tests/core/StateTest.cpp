/*
 * Checks how the processor writes its parameter values to a binary block and reads them back. Some
 * blocks come from getStateInformation, others are put together by hand as text behind a magic
 * number and a length, so that single parts can be made wrong. Blocks that can't be read must
 * leave the values alone, while readable ones are applied parameter by parameter and unknown
 * content in them is ignored.
 */
#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "support/AudioTestHelpers.h"
#include "support/HostileStateBlocks.h"

#include <gtest/gtest.h>

#include <map>

using testing_support::setParameter;

namespace
{
// Values away from every default, so "unchanged" and "reset to default" can be told apart.
const std::map<juce::String, float> nonDefaultValues {
    { "saturation", 0.37f }, { "oddEvenMix", 0.81f }, { "saturationMode", 3.0f }, { "lowPassFreq", 8000.0f },
    { "hiPassFreq", 150.0f }, { "mix", 0.42f }, { "moreControl", 0.0f }, { "tone", -5.5f },
    { "width", 1.7f }, { "analog", 0.66f }, { "output", -7.25f },
};

std::map<juce::String, float> currentValues (TindleSaturatorAudioProcessor& processor)
{
    // The table only supplies the ids here; its values are not used. Each id must name an existing
    // parameter, since getRawParameterValue returns null for an unknown one and the result is
    // dereferenced at once.
    std::map<juce::String, float> values;
    for (const auto& entry : nonDefaultValues)
        values[entry.first] = processor.apvts.getRawParameterValue (entry.first)->load();
    return values;
}

void setAll (TindleSaturatorAudioProcessor& processor, const std::map<juce::String, float>& values)
{
    for (const auto& [id, value] : values)
        setParameter (processor, id, value);
}

// Lays out four bytes of magic number, four of length, the UTF-8 text and a closing zero, both
// integers little-endian, so a block is nine bytes longer than its text. The length is written as
// passed, not measured, which lets a test announce a length the text doesn't have.
juce::MemoryBlock blockWithHeader (juce::uint32 magic, juce::uint32 length, const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (static_cast<int> (magic));
    out.writeInt (static_cast<int> (length));
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::String stateXml (const juce::String& rootTag, const std::map<juce::String, float>& values)
{
    juce::XmlElement root (rootTag);
    for (const auto& [id, value] : values)
    {
        auto* child = root.createNewChildElement ("PARAM");
        child->setAttribute ("id", id);
        child->setAttribute ("value", value);
    }
    // Leaves out the XML declaration and line breaks, so the root tag directly follows the header.
    return root.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

constexpr juce::uint32 magic = 0x21324356;
} // namespace

TEST (StateTest, savedBlockStartsWithMagicAndAnnouncesTheTextLength)
{
    TindleSaturatorAudioProcessor processor;
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    // Nine bytes are the header and the closing zero, so more than nine means there is some text.
    // The check is fatal because the lines below index into the block.
    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (bytes + 8)));
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_TRUE (text.contains ("<VELMOR"));
    EXPECT_TRUE (text.contains ("<PARAM id=\"saturation\" value=\"0.0\"/>"));
}

TEST (StateTest, roundTripRestoresEveryValueInANewInstance)
{
    TindleSaturatorAudioProcessor source;
    setAll (source, nonDefaultValues);
    juce::MemoryBlock block;
    source.getStateInformation (block);

    TindleSaturatorAudioProcessor restored;
    restored.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    // Both instances could agree on wrong values if the source had never taken them, hence the
    // second comparison with the table. Near 8000 neighbouring floats are about 0.0005 apart, so
    // there the tolerance of 0.00001 amounts to exact equality.
    EXPECT_EQ (currentValues (restored), currentValues (source));
    for (const auto& [id, value] : currentValues (restored))
        EXPECT_NEAR (value, nonDefaultValues.at (id), 1.0e-5f) << id;
}

TEST (StateTest, unreadableBlocksChangeNothing)
{
    // These values differ from the 0.37 and 1.7 set before each load, so a block applied by
    // mistake, even in part, shows up.
    const auto valid = stateXml ("VELMOR", { { "saturation", 0.9f }, { "width", 0.1f } });
    const auto validLength = static_cast<juce::uint32> (valid.getNumBytesAsUTF8());

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };
    // The two largest lengths have their top bit set: read as signed 32-bit numbers, 0x80000000 is
    // negative and 0xFFFFFFFF is -1, so a plain upper limit would not stop them.
    const Case cases[] {
        { "empty", {} },
        { "header only", juce::MemoryBlock (blockWithHeader (magic, validLength, valid).getData(), 8) },
        { "shorter than a header", juce::MemoryBlock (blockWithHeader (magic, validLength, valid).getData(), 5) },
        { "no magic number", blockWithHeader (0x12345678, validLength, valid) },
        { "zero length", blockWithHeader (magic, 0, valid) },
        { "length beyond 2^31 - 1", blockWithHeader (magic, 0x80000000u, valid) },
        { "length of all ones", blockWithHeader (magic, 0xFFFFFFFFu, valid) },
        { "not XML", blockWithHeader (magic, 20, "this is not xml at all") },
        { "processing instruction inside the root",
          blockWithHeader (magic, 200, "<?xml version=\"1.0\"?><VELMOR><PARAM id=\"saturation\" value=\"0.9\"/><?x?>text</VELMOR>") },
        { "another root tag", blockWithHeader (magic, validLength + 5, stateXml ("OTHERPLUGIN", { { "saturation", 0.9f } })) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TindleSaturatorAudioProcessor processor;
        setAll (processor, nonDefaultValues);
        const auto before = currentValues (processor);

        processor.setStateInformation (c.block.getData(), static_cast<int> (c.block.getSize()));

        EXPECT_EQ (currentValues (processor), before);
    }
}

TEST (StateTest, rootTagIsMatchedWithoutRegardToCase)
{
    TindleSaturatorAudioProcessor processor;
    const auto text = stateXml ("velmor", { { "saturation", 0.25f } });
    const auto block = blockWithHeader (magic, static_cast<juce::uint32> (text.getNumBytesAsUTF8()), text);

    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    // A fresh processor saves saturation as 0.0, so 0.25 can only come from the block.
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (ParamIDs::saturation)->load(), 0.25f);
}

TEST (StateTest, parameterWithoutAChildKeepsItsCurrentValue)
{
    TindleSaturatorAudioProcessor processor;
    setAll (processor, nonDefaultValues);
    // The changed saturation proves that the block was applied at all; without it, an unread block
    // would also leave width at 1.7. That value is no default, so a reset of the missing parameter
    // would be noticed too.
    auto partial = nonDefaultValues;
    partial.erase ("width");
    partial["saturation"] = 0.5f;

    const auto text = stateXml ("VELMOR", partial);
    const auto block = blockWithHeader (magic, static_cast<juce::uint32> (text.getNumBytesAsUTF8()), text);
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (ParamIDs::saturation)->load(), 0.5f);
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (ParamIDs::width)->load(), 1.7f);
}

TEST (StateTest, restoringClearsTheUndoHistory)
{
    TindleSaturatorAudioProcessor processor;
    auto* undoManager = processor.apvts.undoManager;
    ASSERT_NE (undoManager, nullptr);

    undoManager->beginNewTransaction();
    // A property change made through the undo manager gives the history something to lose; without
    // the check below, the final expectation could pass on an empty history.
    processor.apvts.state.setProperty ("scratch", 1, undoManager);
    ASSERT_TRUE (undoManager->canUndo());

    juce::MemoryBlock block;
    processor.getStateInformation (block);
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    EXPECT_FALSE (undoManager->canUndo());
}

TEST (StateTest, hostileBlocksChangeNothing)
{
    for (const auto& [what, block] : testing_support::hostileStateBlocks())
    {
        SCOPED_TRACE (what);
        TindleSaturatorAudioProcessor processor;
        setAll (processor, nonDefaultValues);
        const auto before = currentValues (processor);
        // The saved block is compared as well as the values, to catch content that got into the
        // state without moving a parameter.
        juce::MemoryBlock savedBefore;
        processor.getStateInformation (savedBefore);

        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

        juce::MemoryBlock savedAfter;
        processor.getStateInformation (savedAfter);
        EXPECT_EQ (currentValues (processor), before);
        EXPECT_TRUE (savedAfter == savedBefore);
    }
}

TEST (StateTest, foreignContentIsDroppedSoTheNextSaveIsClean)
{
    // Of the two outer saturation entries the first wins, giving 0.5 and not 0.2. The mix entry is
    // nested inside another PARAM and doesn't count, so mix stays at 0.42, and width stays at 1.7
    // because nan is no usable value. Tone still becomes 3 despite its 2000 extra attributes.
    const auto text = juce::String ("<VELMOR version=\"9\"><PARAM id=\"saturation\" value=\"0.5\" colour=\"red\">")
                      + "<PARAM id=\"mix\" value=\"0.1\"/></PARAM><PARAM id=\"saturation\" value=\"0.2\"/>"
                      + "<PARAM id=\"drive\" value=\"1\"/><SKIN name=\"dark\"/>"
                      + "<PARAM id=\"tone\" value=\"3\"" + juce::String::repeatedString (" j=\"\"", 2000) + "/>"
                      + "<PARAM id=\"width\" value=\"nan\"/>notes</VELMOR>";
    const auto block = blockWithHeader (magic, static_cast<juce::uint32> (text.getNumBytesAsUTF8()), text);

    TindleSaturatorAudioProcessor restored;
    setAll (restored, nonDefaultValues);
    restored.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    auto expected = nonDefaultValues;
    expected["saturation"] = 0.5f;
    expected["tone"] = 3.0f;
    TindleSaturatorAudioProcessor clean;
    setAll (clean, expected);
    EXPECT_EQ (currentValues (restored), currentValues (clean));

    juce::MemoryBlock restoredSave, cleanSave;
    restored.getStateInformation (restoredSave);
    clean.getStateInformation (cleanSave);
    EXPECT_EQ (restoredSave.toString(), cleanSave.toString());
}
