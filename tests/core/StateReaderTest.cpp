/*
 * Feeds raw state blocks to StateReader::read and checks both parts of its result: a refusal text,
 * empty on success, and a tree that is valid exactly then. Blocks are built in layers: XML text
 * goes into a root element, stateBlockAround wraps it, and some cases then damage the header. One
 * test pins the reason for each refusal, one just that hostile input is refused, and the last what
 * is kept from a readable block with odd contents.
 */
#include "core/StateReader.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "support/HostileStateBlocks.h"

#include <gtest/gtest.h>

using testing_support::stateBlockAround;

namespace
{
juce::String refusalOf (const juce::MemoryBlock& block)
{
    return StateReader::read (block.getData(), static_cast<int> (block.getSize())).refusal;
}

// Takes the block by value, so the caller's stays intact. It needs at least one byte, and the byte
// changed belongs to the magic number.
juce::MemoryBlock withFirstByte (juce::MemoryBlock block, char byte)
{
    static_cast<char*> (block.getData())[0] = byte;
    return block;
}

// Overwrites bytes 4 to 7, the little-endian length, and leaves the text and the block's real size
// alone. The block must hold at least the 8 header bytes. memcpy avoids writing an integer through
// a pointer that may not be aligned.
juce::MemoryBlock withLengthWord (juce::MemoryBlock block, juce::uint32 length)
{
    const auto little = juce::ByteOrder::swapIfBigEndian (length);
    std::memcpy (static_cast<char*> (block.getData()) + 4, &little, 4);
    return block;
}

const std::string saturationParam = R"(<PARAM id="saturation" value="0.9"/>)";

// The two tags take 8 + 9 = 17 characters, the 17 subtracted in the size cases below.
std::string inRoot (const std::string& inside)
{
    return "<VELMOR>" + inside + "</VELMOR>";
}
} // namespace

TEST (StateReaderTest, refusesEachKindOfUnreadableBlockWithItsReason)
{
    const auto valid = stateBlockAround (inRoot (saturationParam));

    // An empty refusal marks a block that must be accepted.
    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
        const char* refusal;
    };
    // The 64 KiB pair sits on both sides of the limit: 17 characters of tags, 36 of
    // saturationParam and 65483 spaces make 65536, which is accepted; one more space is refused.
    // The reasons also fix an order of checks: 300 bare '<' signs are not well-formed XML either,
    // yet must be reported as too many elements.
    const Case cases[] {
        { "empty", {}, "is too short" },
        { "header only", juce::MemoryBlock (valid.getData(), 8), "is too short" },
        { "no magic number", withFirstByte (valid, 'X'), "is not a saved plug-in state" },
        { "zero length", withLengthWord (valid, 0), "is not a saved plug-in state" },
        { "length beyond 2^31 - 1", withLengthWord (valid, 0x80000000u), "is not a saved plug-in state" },
        { "text of 64 KiB", stateBlockAround (inRoot (saturationParam + std::string (65536 - 17 - saturationParam.size(), ' '))), "" },
        { "text of 64 KiB and one byte", stateBlockAround (inRoot (saturationParam + std::string (65537 - 17 - saturationParam.size(), ' '))), "is too large" },
        { "not UTF-8", stateBlockAround (inRoot ("\xc3(")), "is not valid UTF-8" },
        { "300 elements", stateBlockAround (inRoot (std::string (300, '<'))), "holds too many elements" },
        { "document type", stateBlockAround ("<!DOCTYPE VELMOR>" + inRoot (saturationParam)), "declares a document type" },
        { "entity declaration inside the root", stateBlockAround (inRoot ("<!ENTITY a \"b\">")), "declares a document type" },
        { "undeclared entity", stateBlockAround (inRoot (R"(<PARAM id="saturation" value="&x;"/>)")), "uses an undeclared entity" },
        { "predefined entity in capitals", stateBlockAround (inRoot ("&AMP;")), "uses an undeclared entity" },
        { "entity without its semicolon", stateBlockAround (inRoot ("&amp")), "uses an undeclared entity" },
        { "reference to character 0", stateBlockAround (inRoot ("&#0;")), "uses an undeclared entity" },
        { "reference to a surrogate", stateBlockAround (inRoot ("&#xD800;")), "uses an undeclared entity" },
        { "reference beyond Unicode", stateBlockAround (inRoot ("&#x110000;")), "uses an undeclared entity" },
        { "reference with too many digits", stateBlockAround (inRoot ("&#0000000000065;")), "uses an undeclared entity" },
        { "processing instruction after the declaration", stateBlockAround ("<?xml version=\"1.0\"?>" + inRoot ("<?x?>")), "holds a processing instruction" },
        { "not XML", stateBlockAround ("VELMOR saturation=0.9"), "is not well-formed XML" },
        { "unclosed root", stateBlockAround ("<VELMOR>" + saturationParam), "is not well-formed XML" },
        { "another plug-in's root", stateBlockAround ("<OTHER>" + saturationParam + "</OTHER>"), "holds the state of another plug-in" },
        { "saved state", valid, "" },
        { "declaration, comment and character data", stateBlockAround ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + inRoot ("<!-- a -->" + saturationParam + "<![CDATA[x]]>")), "" },
        { "the predefined entities and character references", stateBlockAround (inRoot (R"(<PARAM id="&lt;&gt;&amp;&quot;&apos;&#65;&#x1F600;" value="1"/>)")), "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto result = StateReader::read (c.block.getData(), static_cast<int> (c.block.getSize()));
        EXPECT_EQ (result.refusal, juce::String (c.refusal));
        // A refused block must not hand back a partly read tree.
        EXPECT_EQ (result.state.isValid(), result.refusal.isEmpty());
    }
}

TEST (StateReaderTest, everyHostileBlockIsRefused)
{
    for (const auto& [what, block] : testing_support::hostileStateBlocks())
        EXPECT_NE (refusalOf (block), juce::String()) << what;
}

TEST (StateReaderTest, keepsOnlyTheFirstKnownParamChildWithAFiniteValue)
{
    // Two children survive. The first saturation wins over the later 0.75, its blanks are trimmed,
    // and its extra attribute and nested mix are dropped. Unknown or missing IDs and elements
    // other than PARAM are ignored, as are values that are not finite decimal numbers: 1e999
    // overflows to infinity and 0x10 is hexadecimal. The KNOB does not count as the first tone, so
    // the later PARAM is kept.
    const auto text = inRoot (R"(<PARAM id="saturation" value=" 0.25 " junk="1"><PARAM id="mix" value="0.5"/></PARAM>)"
                              R"(<PARAM id="saturation" value="0.75"/>)"
                              R"(<PARAM id="drive" value="0.5"/><PARAM value="0.5"/><KNOB id="tone" value="3"/>)"
                              R"(<PARAM id="width" value="nan"/><PARAM id="output" value="inf"/><PARAM id="analog" value="1e999"/>)"
                              R"(<PARAM id="hiPassFreq" value="abc"/><PARAM id="lowPassFreq" value="0x10"/><PARAM id="oddEvenMix" value=""/>)"
                              R"(<PARAM id="moreControl" value="  "/><PARAM id="tone" value="-1e9"/>)"
                              "text<EXTRA/>");

    const auto block = stateBlockAround (text);
    const auto state = StateReader::read (block.getData(), static_cast<int> (block.getSize())).state;

    ASSERT_TRUE (state.isValid());
    EXPECT_TRUE (state.hasType (TindleSaturatorAudioProcessor::stateType));
    EXPECT_EQ (state.getNumProperties(), 0);
    ASSERT_EQ (state.getNumChildren(), 2);

    // Out of range is still a number: the parameter limits it.
    const std::pair<const char*, double> expected[] { { "saturation", 0.25 }, { "tone", -1.0e9 } };
    for (int i = 0; i < 2; ++i)
    {
        const auto child = state.getChild (i);
        EXPECT_TRUE (child.hasType ("PARAM"));
        // Just id and value, so the junk attribute did not come through.
        EXPECT_EQ (child.getNumProperties(), 2);
        EXPECT_EQ (child.getNumChildren(), 0);
        EXPECT_EQ (child["id"].toString(), juce::String (expected[i].first));
        EXPECT_DOUBLE_EQ (static_cast<double> (child["value"]), expected[i].second);
    }
}
