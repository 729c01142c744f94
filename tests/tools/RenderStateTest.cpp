// State files pass between the plug-in and the renderer both ways, byte for byte; a state the
// plug-in would refuse stops the renderer with a message naming the file.

#include "RenderToolRunner.h"

#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "dsp/ExactlyEqual.h"
#include "dsp/SaturationMode.h"
#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Checks the renderer's --state and --save-state against a processor living in the test. SetUp
// writes a short signal to in.wav, moves seven parameters of a plug-in and keeps its state twice:
// as pluginState in memory and as plugin.state on disk. The tests hand the file to the renderer,
// then compare its audio with an in-process render or load the state it saved into a fresh
// processor. The last test feeds it hand-built blocks made by stateBlock() and nested(), each
// expected to be refused for a stated reason.
class RenderStateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("render-state");
        ASSERT_TRUE (folder.createDirectory());

        signal = render_tool::makeSignal (2, 6000, 11);
        render_tool::writeAudio (input(), signal, 48000.0, 32);

        // A state as the plug-in saves it for its host, far from the defaults.
        TindleSaturatorAudioProcessor plugin;
        testing_support::setParameter (plugin, ParamIDs::saturation, 0.85f);
        // A choice parameter takes its index as a float; bloom's is 4, the number the letter-case
        // test expects back.
        testing_support::setParameter (plugin, ParamIDs::saturationMode, static_cast<float> (indexOf (SaturationMode::bloom)));
        testing_support::setParameter (plugin, ParamIDs::oddEvenMix, 0.3f);
        testing_support::setParameter (plugin, ParamIDs::lowPassFreq, 8000.0f);
        testing_support::setParameter (plugin, ParamIDs::tone, -3.0f);
        testing_support::setParameter (plugin, ParamIDs::width, 1.5f);
        testing_support::setParameter (plugin, ParamIDs::moreControl, 0.0f);
        // The state is a snapshot, so it must be taken after the last parameter is set. Changing a
        // value above means changing the numbers the tests below expect.
        plugin.getStateInformation (pluginState);
        ASSERT_TRUE (stateFile().replaceWithData (pluginState.getData(), pluginState.getSize()));
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File input() const { return folder.getChildFile ("in.wav"); }
    juce::File stateFile() const { return folder.getChildFile ("plugin.state"); }

    // Reads the value in the parameter's own units, not normalised to 0..1: tone in decibels, a
    // choice as its index, a switch as 0 or 1. The ID must exist, since the lookup gives null for
    // an unknown one.
    static float valueOf (TindleSaturatorAudioProcessor& processor, const juce::String& id)
    {
        return processor.apvts.getRawParameterValue (id)->load();
    }

    juce::File folder;
    juce::AudioBuffer<float> signal;
    juce::MemoryBlock pluginState;
};

TEST_F (RenderStateTest, renderFromAPluginStateEqualsThePluginInThatState)
{
    const auto output = folder.getChildFile ("out.wav");
    const auto result = render_tool::run ({ input().getFullPathName(), "-o", output.getFullPathName(), "--state",
                                            stateFile().getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    TindleSaturatorAudioProcessor plugin;
    // Loads the bytes kept in memory, while the renderer reads the file, so the two sides share no
    // step but the state itself.
    plugin.setStateInformation (pluginState.getData(), static_cast<int> (pluginState.getSize()));
    plugin.prepareToPlay (48000.0, 512);
    const auto expected = render_tool::processAligned (plugin, signal, 512);

    const auto rendered = render_tool::readAudio (output).buffer;
    ASSERT_EQ (rendered.getNumSamples(), expected.getNumSamples());

    // Compared exactly, with no tolerance: both sides should do the same arithmetic on the same
    // samples.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_EQ (rendered.getSample (channel, i), expected.getSample (channel, i)) << channel << ":" << i;

    // The state made a difference: the same input with the defaults sounds otherwise.
    TindleSaturatorAudioProcessor defaults;
    defaults.prepareToPlay (48000.0, 512);
    const auto plain = render_tool::processAligned (defaults, signal, 512);
    int differing = 0;

    for (int i = 0; i < plain.getNumSamples(); ++i)
        differing += stm::exactlyEqual (rendered.getSample (0, i), plain.getSample (0, i)) ? 0 : 1;

    // Only the left channel is counted: of its 6000 samples, more than 3000 must differ from the
    // render with defaults.
    EXPECT_GT (differing, plain.getNumSamples() / 2);
}

TEST_F (RenderStateTest, savedStateIsThePluginStateWithTheSettingsOnTopAndLoadsIntoThePlugin)
{
    const auto saved = folder.getChildFile ("saved.state");
    // The state holds tone -3 and the mode bloom; both are overridden here, so the saved file must
    // show the new values for these two and the old ones for the rest.
    const auto result = render_tool::run ({ input().getFullPathName(), "-o", folder.getChildFile ("out.wav").getFullPathName(),
                                            "--state", stateFile().getFullPathName(), "--set", "tone=4.5", "--set",
                                            "saturationMode=HARD", "--save-state", saved.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    juce::MemoryBlock bytes;
    ASSERT_TRUE (saved.loadFileAsData (bytes));
    // JUCE wraps the XML in a four-byte tag, a four-byte length and a closing zero byte. Those
    // make 9, so anything larger holds some text.
    ASSERT_GT (bytes.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), 4), "VC2!");

    TindleSaturatorAudioProcessor plugin;
    plugin.setStateInformation (bytes.getData(), static_cast<int> (bytes.getSize()));

    EXPECT_FLOAT_EQ (valueOf (plugin, ParamIDs::tone), 4.5f);
    // HARD, given in capitals, is the choice at index 1.
    EXPECT_FLOAT_EQ (valueOf (plugin, ParamIDs::saturationMode), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (plugin, ParamIDs::saturation), 0.85f);
    EXPECT_FLOAT_EQ (valueOf (plugin, ParamIDs::lowPassFreq), 8000.0f);
    EXPECT_FLOAT_EQ (valueOf (plugin, ParamIDs::width), 1.5f);
    // The switch is on by default, so 0 here can only have come from the state file.
    EXPECT_FLOAT_EQ (valueOf (plugin, ParamIDs::moreControl), 0.0f);

    // Byte for byte what the plug-in itself writes in that state.
    juce::MemoryBlock rewritten;
    plugin.getStateInformation (rewritten);
    // Comparing all the bytes also catches a change in layout or attribute order, which the value
    // checks above would let through.
    EXPECT_EQ (rewritten, bytes);
}

TEST_F (RenderStateTest, stateRoundTripsThroughTheRendererUnchanged)
{
    const auto saved = folder.getChildFile ("copy.state");
    // With no audio named, loading and saving the state is the whole job.
    const auto result = render_tool::run ({ "--state", stateFile().getFullPathName(), "--save-state", saved.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    juce::MemoryBlock bytes;
    ASSERT_TRUE (saved.loadFileAsData (bytes));
    EXPECT_EQ (bytes, pluginState);
}

TEST_F (RenderStateTest, stateInOtherLetterCaseIsStillThisPluginsState)
{
    // The plug-in accepts its root tag without regard to case; so does the renderer.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (pluginState.getData(), static_cast<int> (pluginState.getSize()));
    // Null if the block is not recognised as XML state, so this must stop the test before xml is
    // used.
    ASSERT_NE (xml, nullptr);
    xml->setTagName ("velmor");
    juce::MemoryBlock lowerCase;
    // Wraps the edited XML afresh with a header of its own, so the root tag's case is the only
    // thing changed on purpose.
    juce::AudioProcessor::copyXmlToBinary (*xml, lowerCase);
    const auto file = folder.getChildFile ("lower.state");
    ASSERT_TRUE (file.replaceWithData (lowerCase.getData(), lowerCase.getSize()));

    const auto saved = folder.getChildFile ("saved.state");
    ASSERT_EQ (render_tool::run ({ "--state", file.getFullPathName(), "--save-state", saved.getFullPathName() }).exitCode, 0);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (saved.loadFileAsData (bytes));
    TindleSaturatorAudioProcessor plugin;
    plugin.setStateInformation (bytes.getData(), static_cast<int> (bytes.getSize()));
    EXPECT_FLOAT_EQ (valueOf (plugin, ParamIDs::saturation), 0.85f);
    EXPECT_FLOAT_EQ (valueOf (plugin, ParamIDs::saturationMode), 4.0f);
}
// Builds by hand the wrapper JUCE puts round XML state, so that text no XmlElement could produce
// can reach the renderer. writeInt stores the low byte first: 0x21324356 goes out as 56 43 32 21,
// which reads "VC2!". The length counts the bytes of the text alone, so an empty text gives a
// header announcing 0.
juce::MemoryBlock stateBlock (const std::string& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream stream (block, false);
    stream.writeInt (0x21324356); // "VC2!"
    stream.writeInt (static_cast<int> (text.size()));
    stream.write (text.data(), text.size());
    return block;
}

// Opens all the elements before closing any, so nested (2) gives "<a><a></a></a>". Each level
// costs seven bytes: depth 5000 makes 35,000 and depth 100,000 makes 700,000, which is why one is
// refused for its number of elements and the other for its size.
std::string nested (int depth)
{
    std::string text;

    for (int i = 0; i < depth; ++i)
        text += "<a>";

    for (int i = 0; i < depth; ++i)
        text += "</a>";

    return text;
}

TEST_F (RenderStateTest, stateFilesThePluginRefusesStopTheRenderNamingTheFile)
{
    // The reason is a fragment the message must contain, which ties each block to the check meant
    // to catch it; a refusal for some other cause fails the test.
    struct Hostile { const char* name; juce::MemoryBlock bytes; const char* reason; };
    const Hostile blocks[] = {
        { "selfReferencingEntity",
          stateBlock ("<!DOCTYPE VELMOR [<!ENTITY % p \"<!ENTITY a '&#x26;a;'>\"> %p;]><VELMOR><PARAM id=\"mix\" value=\"1\"/></VELMOR>"),
          "document type" },
        { "undeclaredEntity", stateBlock ("<VELMOR><PARAM id=\"mix\" value=\"&x;\"/></VELMOR>"), "entity" },
        { "deepNesting", stateBlock ("<VELMOR>" + nested (5000) + "</VELMOR>"), "too many elements" },
        { "deeperNesting", stateBlock ("<VELMOR>" + nested (100000) + "</VELMOR>"), "too large" },
        { "processingInstructionThenText", stateBlock ("<VELMOR><?pi?>text</VELMOR>"), "processing instruction" },
        { "commentFullOfBrackets", stateBlock ("<VELMOR><!--" + std::string (300, '<') + "--></VELMOR>"), "too many elements" },
        { "invalidUtf8", stateBlock ("<VELMOR><PARAM id=\"mix\" value=\"\xff\xfe\"/></VELMOR>"), "UTF-8" },
        { "headerOnly", stateBlock (""), "too short" },
        { "notXml", stateBlock ("VELMOR"), "not well-formed" },
    };

    // One output path serves every block, so a file written for one would make the checks after it
    // fail too.
    const auto output = folder.getChildFile ("out.wav");

    for (const auto& block : blocks)
    {
        SCOPED_TRACE (block.name);
        const auto file = folder.getChildFile (juce::String (block.name) + ".state");
        ASSERT_TRUE (file.replaceWithData (block.bytes.getData(), block.bytes.getSize()));

        const auto result = render_tool::run ({ input().getFullPathName(), "-o", output.getFullPathName(), "--state",
                                                file.getFullPathName() });
        const auto message = result.output.trimEnd();

        // The command line itself is sound, so the code is 1, not the 2 given for a misused
        // option.
        EXPECT_EQ (result.exitCode, 1) << message;
        EXPECT_TRUE (message.startsWith ("velmor-render: cannot use state file " + file.getFullPathName() + ": ")) << message;
        EXPECT_TRUE (message.contains (block.reason)) << message;
        // The final line break was trimmed above, so any left would mean the message runs over
        // more than one line.
        EXPECT_FALSE (message.containsChar ('\n')) << message;
        EXPECT_FALSE (output.exists());
    }
}
} // namespace
