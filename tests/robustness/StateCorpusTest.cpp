// Restoring state blocks that a broken host, a damaged project file or an attacker hands over.
#include "robustness/RobustnessHelpers.h"
#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
// Two snapshots are equal only when the values and the saved bytes both match exactly. Float
// comparison has no tolerance here, and a NaN among the values would make a snapshot differ even
// from its own copy.
struct Snapshot
{
    std::vector<float> values;
    juce::MemoryBlock state;

    bool operator== (const Snapshot& other) const { return values == other.values && state == other.state; }
};

// Values are stored in the order of getParameters(), so the same index means the same parameter in
// snapshots of different processors. The saved state is compared as well, because it can change
// where no parameter value does.
Snapshot snapshotOf (TindleSaturatorAudioProcessor& processor)
{
    Snapshot snapshot;
    for (auto* parameter : processor.getParameters())
        snapshot.values.push_back (parameter->getValue());
    processor.getStateInformation (snapshot.state);
    return snapshot;
}

// The starting point for the truncations, length words and bit flips: a block the processor saved
// itself, so each of those mutations is a known distance from a well-formed state.
juce::MemoryBlock validState()
{
    TindleSaturatorAudioProcessor processor;
    robustness::setColouredSound (processor);
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// The text must parse: parseXML returns a null pointer for malformed XML and the result is
// dereferenced at once. Malformed text goes through blockFromText instead.
juce::MemoryBlock blockFromXml (const juce::String& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), block);
    return block;
}

// A block with the framework's header around any text, parseable or not.
juce::MemoryBlock blockFromText (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    // The announced length counts the zero byte written last, so a text of 10 bytes is announced
    // as 11 and gives a block of 4 + 4 + 11 = 19 bytes.
    out.writeInt (static_cast<int> (text.getNumBytesAsUTF8() + 1));
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

// The params are pasted in as they are, so a caller can pass other elements or deep nesting as
// well as PARAM children.
juce::String stateXmlWithParams (const juce::String& params)
{
    return "<VELMOR>" + params + "</VELMOR>";
}

// Nothing is escaped: an id holding a quote has to arrive as &quot; or the attribute would end
// early.
juce::String param (const juce::String& id, const juce::String& value)
{
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

// The name is what a failed expectation prints, so it has to identify the block on its own.
struct Mutation
{
    std::string name;
    juce::MemoryBlock block;
    // Known refusals must leave everything unchanged; the rest must at least keep every value in range.
    bool mustBeRefused;
};

std::vector<Mutation> makeCorpus()
{
    std::vector<Mutation> corpus;
    const auto valid = validState();
    const auto* bytes = static_cast<const char*> (valid.getData());
    const auto size = valid.getSize();

    // A cut to 12 bytes or fewer leaves at most four bytes of text after the 8-byte header, too
    // few for a root element, so refusal is required. The cuts from half the block upwards need
    // only leave the values in range.
    for (const size_t length : { size_t (0), size_t (1), size_t (4), size_t (7), size_t (8), size_t (9), size_t (12), size / 2, size - 2, size - 1 })
        corpus.push_back ({ "truncated to " + std::to_string (length), juce::MemoryBlock (bytes, length), length <= 12 });

    // Only the length is overwritten, at offset 4 and in little-endian order; the text stays
    // whole. Zero, 3 and the words from 0x80000000 up, which are negative as a signed int, must be
    // refused. The two that announce more bytes than the block holds, 0x7fffffff and size + 1000,
    // are checked for range only.
    for (const juce::uint32 lengthWord : { 0u, 0x7fffffffu, 0x80000000u, 0xffffffffu, static_cast<juce::uint32> (size) + 1000u, 3u })
    {
        auto block = valid;
        const auto little = juce::ByteOrder::swapIfBigEndian (lengthWord);
        std::memcpy (static_cast<char*> (block.getData()) + 4, &little, 4);
        corpus.push_back ({ "length word " + std::to_string (lengthWord), block, lengthWord == 0 || lengthWord >= 0x80000000u || lengthWord == 3u });
    }

    // Fixed seed: the same corpus on every run and every machine (raw engine output only).
    std::mt19937 random (20261220u);
    for (int i = 0; i < 300; ++i)
    {
        // Each round starts from a fresh copy, so flips do not pile up from one block to the next.
        auto block = valid;
        auto* data = static_cast<unsigned char*> (block.getData());
        // Gives 1 to 8 flips. They may land anywhere, header included, and two on the same bit
        // cancel out, so no outcome is presumed and the block is not marked as one that must be
        // refused.
        const auto flips = 1 + random() % 8;
        for (juce::uint32 f = 0; f < flips; ++f)
            data[random() % size] ^= static_cast<unsigned char> (1u << (random() % 8));
        corpus.push_back ({ "bit flips " + std::to_string (i), block, false });
    }

    for (const int depth : { 100, 5000, 100000 })
    {
        // Framed with blockFromText so that the test does not have to parse 100000 nested elements
        // itself. Of the three depths, 100 is below the limit of 256 used here, while 5000 and
        // 100000 must be refused together with the mix value in front of them.
        const auto nested = juce::String::repeatedString ("<n>", depth) + juce::String::repeatedString ("</n>", depth);
        corpus.push_back ({ "nested " + std::to_string (depth), blockFromText (stateXmlWithParams (param ("mix", "0.3") + nested)), depth > 256 });
    }

    // These are all well-formed XML under the right root, so only their content is odd. They are
    // not marked as refused: the test accepts whatever values result, as long as they are in
    // range.
    const std::pair<const char*, juce::String> acceptedTrees[] {
        { "duplicate children", param ("width", "0.2") + param ("width", "1.9") + param ("width", "0.7") },
        { "unknown ids", param ("drive", "7") + param ("", "1") + param ("mix&quot;x", "0.1") },
        { "unknown element types", "<KNOB id=\"mix\" value=\"0.25\"/><PARAM/><PARAM id=\"tone\"/>" },
        { "non-numeric values", param ("mix", "abc") + param ("tone", "") + param ("width", "0x10") + param ("output", "--3") },
        { "non-finite values", param ("mix", "nan") + param ("tone", "inf") + param ("width", "-inf") + param ("analog", "NaN")
                                   + param ("output", "1e999") + param ("saturation", "-nan") },
        { "out of range values", param ("width", "1e9") + param ("tone", "-1e9") + param ("lowPassFreq", "0") + param ("saturationMode", "17")
                                     + param ("moreControl", "-3") + param ("hiPassFreq", "3.4e38") },
        { "long number", param ("mix", juce::String::repeatedString ("9", 100000)) },
    };
    for (const auto& [name, params] : acceptedTrees)
        corpus.push_back ({ name, blockFromXml (stateXmlWithParams (params)), false });

    // The header and length are correct for each of these, so a refusal has to come from the text
    // itself.
    const std::pair<const char*, juce::String> refusedTexts[] {
        { "other root tag", "<OTHER>" + param ("mix", "0.1") + "</OTHER>" },
        { "unclosed root", "<VELMOR>" + param ("mix", "0.1") },
        { "not XML", "VELMOR mix=0.1" },
        { "empty text", "" },
        { "binary garbage", juce::String::repeatedString (juce::String::charToString (0x7f), 50) },
    };
    for (const auto& [name, text] : refusedTexts)
        corpus.push_back ({ name, blockFromText (text), true });

    // Bytes that are not UTF-8 inside the text: lead bytes that announce more bytes than follow.
    const std::pair<const char*, std::string> notUtf8[] {
        { "invalid lead bytes", "<VELMOR><PARAM id=\"mix\" value=\"0.5\"/></" + std::string (60, '\xff') + "VELMOR>" },
        { "sequence cut at the end", "<VELMOR><PARAM id=\"mix\" value=\"0.5\"/></VELMOR>\xf0\x9f" },
        { "lone continuation bytes", "<VELMOR><PARAM id=\"mix\" value=\"0.5\x80\x80\"/></VELMOR>" },
    };
    // The bytes are written raw from a std::string, without a juce::String in between that would
    // have to interpret them as text. The length word here leaves out the final zero, unlike in
    // blockFromText.
    for (const auto& [name, text] : notUtf8)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt (static_cast<int> (text.size()));
        out.write (text.data(), text.size());
        out.writeByte (0);
        corpus.push_back ({ name, out.getMemoryBlock(), true });
    }

    return corpus;
}

bool everyParameterInRange (TindleSaturatorAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto normalised = parameter->getValue();
        // Written as a negated "inside" test so that NaN fails too: every comparison with NaN is
        // false, and "value < 0 || value > 1" would let it through.
        if (! (normalised >= 0.0f && normalised <= 1.0f))
            return false;
    }

    // The normalised value and the raw value the audio code can read are separate, so the raw one
    // is checked against its range in real units. Every parameter must be a RangedAudioParameter,
    // as the cast result is used directly.
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto& range = ranged->getNormalisableRange();
        const auto raw = processor.apvts.getRawParameterValue (ranged->paramID)->load();
        if (! (raw >= range.start && raw <= range.end))
            return false;
    }

    return true;
}

TEST (StateCorpusTest, mutatedBlocksNeverLeaveAParameterOutOfRangeAndRefusedOnesChangeNothing)
{
    for (const auto& mutation : makeCorpus())
    {
        // A new processor for each block keeps one mutation from hiding or causing the failure of
        // the next.
        TindleSaturatorAudioProcessor processor;
        testing_support::setParameter (processor, "mix", 0.55f);
        testing_support::setParameter (processor, "width", 0.35f);
        // Taken after both parameters are set. The mix of 0.55 differs from the 0.1, 0.3 and 0.5
        // in the hand-written refused blocks, so one applied in part would show.
        const auto before = snapshotOf (processor);

        processor.setStateInformation (mutation.block.getData(), static_cast<int> (mutation.block.getSize()));

        EXPECT_TRUE (everyParameterInRange (processor)) << mutation.name;
        if (mutation.mustBeRefused)
        {
            EXPECT_TRUE (snapshotOf (processor) == before) << mutation.name;
        }

        // The restored processor still plays.
        processor.prepareToPlay (48000.0, 256);
        // 1024 samples in blocks of 256 make four calls, none longer than the size given to
        // prepareToPlay.
        auto buffer = robustness::makeStereoSignal (1024, 48000.0);
        testing_support::processInBlocks (processor, buffer, 256);
        EXPECT_TRUE (robustness::allFinite (buffer)) << mutation.name;
    }
}
} // namespace
