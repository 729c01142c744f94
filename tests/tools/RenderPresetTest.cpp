// Factory presets in the renderer: listed with what each is for, chosen by name, and the same
// as their state files; a name it does not know stops it before anything is written.

#include "RenderToolRunner.h"

#include "FactoryPresets.h"
#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "dsp/ExactlyEqual.h"

#include <gtest/gtest.h>

namespace
{
// Runs the renderer and compares what it prints, renders and saves with the FactoryPresets table
// built into the test and with the state files in the preset folder. SetUp gives each test a
// scratch folder holding a two-channel in.wav, file() and path() name files inside it, and
// TearDown deletes it with all the test wrote. Saved states are compared as bytes or loaded into a
// processor to read the values back; renders are compared sample by sample.
class RenderPresetTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("render-preset");
        ASSERT_TRUE (folder.createDirectory());
        render_tool::writeAudio (file ("in.wav"), render_tool::makeSignal (2, 6000, 21), 48000.0, 32);
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    juce::String path (const juce::String& name) const { return file (name).getFullPathName(); }

    // The preset's name is also its file name, so renaming a preset means renaming its state file.
    // The directory macro must be a string literal, as "/state" is joined to it at compile time.
    static juce::File stateFileOf (const FactoryPresets::Preset& preset)
    {
        return juce::File (VELMOR_FACTORY_PRESET_DIR "/state").getChildFile (juce::String (preset.name) + ".state");
    }

    juce::File folder;
};

// The middle entry stands for the rest: of five presets, index 2. The table must not be empty.
const FactoryPresets::Preset& somePreset()
{
    return FactoryPresets::all()[FactoryPresets::all().size() / 2];
}
} // namespace

TEST_F (RenderPresetTest, listShowsEveryPresetWithItsPurposeOnALineOfItsOwn)
{
    const auto result = render_tool::run ({ "--list-presets" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    auto lines = juce::StringArray::fromLines (result.output.trimEnd());
    ASSERT_EQ (static_cast<size_t> (lines.size()), FactoryPresets::all().size()) << result.output;

    for (size_t index = 0; index < FactoryPresets::all().size(); ++index)
    {
        const auto& preset = FactoryPresets::all()[index];
        const auto& line = lines[static_cast<int> (index)];
        // Two spaces must follow the name, so a line for a longer name that begins the same way
        // does not pass.
        EXPECT_TRUE (line.startsWith (juce::String (preset.name) + "  ")) << line;
        EXPECT_TRUE (line.endsWith (preset.purpose)) << line;
    }
}

TEST_F (RenderPresetTest, presetByNameInAnyLetterCaseIsItsStateByteForByte)
{
    for (const auto& preset : FactoryPresets::all())
    {
        const auto saved = file ("saved.state");
        // Each preset is saved to the same saved.state, which already exists from the second one
        // on, hence --force.
        const auto result = render_tool::run ({ "--preset", juce::String (preset.name).toUpperCase(), "--save-state",
                                                saved.getFullPathName(), "--force" });
        ASSERT_EQ (result.exitCode, 0) << result.output;

        juce::MemoryBlock bytes, stateFile;
        ASSERT_TRUE (saved.loadFileAsData (bytes));
        ASSERT_TRUE (stateFileOf (preset).loadFileAsData (stateFile)) << stateFileOf (preset).getFullPathName();
        // Checked against both the built-in bytes and the file on disk, so the two copies of a
        // preset cannot drift apart unnoticed.
        EXPECT_EQ (bytes, juce::MemoryBlock (preset.state, preset.stateSize)) << preset.name;
        EXPECT_EQ (bytes, stateFile) << preset.name;
    }
}

TEST_F (RenderPresetTest, renderWithAPresetEqualsRenderWithItsStateFileAndSettingsGoOnTop)
{
    const auto& preset = somePreset();
    ASSERT_EQ (render_tool::run ({ path ("in.wav"), "-o", path ("preset.wav"), "--preset", preset.name }).exitCode, 0);
    ASSERT_EQ (render_tool::run ({ path ("in.wav"), "-o", path ("state.wav"), "--state",
                                   stateFileOf (preset).getFullPathName() })
                   .exitCode,
               0);
    // A render with neither preset nor state is the control: without it, a renderer that ignored
    // both options would pass the comparison below.
    ASSERT_EQ (render_tool::run ({ path ("in.wav"), "-o", path ("plain.wav") }).exitCode, 0);

    const auto withPreset = render_tool::readAudio (file ("preset.wav")).buffer;
    const auto withState = render_tool::readAudio (file ("state.wav")).buffer;
    const auto plain = render_tool::readAudio (file ("plain.wav")).buffer;
    ASSERT_EQ (withPreset.getNumSamples(), withState.getNumSamples());

    int differingFromPlain = 0;

    for (int channel = 0; channel < withPreset.getNumChannels(); ++channel)
        for (int i = 0; i < withPreset.getNumSamples(); ++i)
        {
            ASSERT_EQ (withPreset.getSample (channel, i), withState.getSample (channel, i)) << channel << ":" << i;
            differingFromPlain += stm::exactlyEqual (withPreset.getSample (channel, i), plain.getSample (channel, i)) ? 0 : 1;
        }

    // The count runs over both channels, 12000 samples for the 6000 frames of in.wav, so more than
    // half of them must differ from the plain render.
    EXPECT_GT (differingFromPlain, withPreset.getNumSamples());

    // No input or output audio is given here: the renderer only builds the state and saves it.
    const auto result = render_tool::run ({ "--preset", preset.name, "--set", "tone=-7", "--save-state", path ("tweaked.state") });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    juce::MemoryBlock tweaked;
    ASSERT_TRUE (file ("tweaked.state").loadFileAsData (tweaked));
    TindleSaturatorAudioProcessor processor;
    processor.setStateInformation (tweaked.getData(), static_cast<int> (tweaked.getSize()));

    for (size_t index = 0; index < preset.numValues; ++index)
    {
        const auto& value = preset.values[index];
        // Only tone may differ from the preset, so a --set that reset the other parameters would
        // show. Wrapping the ID in a juce::String makes the comparison one of text.
        const auto expected = juce::String (value.parameterID) == ParamIDs::tone ? -7.0f : value.value;
        EXPECT_EQ (processor.apvts.getRawParameterValue (value.parameterID)->load(), expected) << value.parameterID;
    }
}

TEST_F (RenderPresetTest, unknownPresetOrPresetWithStateIsAOneLineCommandLineFaultThatWritesNothing)
{
    const juce::File stateFile = stateFileOf (somePreset());

    const std::vector<std::pair<juce::StringArray, const char*>> cases {
        { { path ("in.wav"), "-o", path ("out.wav"), "--preset", "Loudness War" }, "unknown preset \"Loudness War\"" },
        { { "--preset", "Loudness War", "--save-state", path ("out.state") }, "unknown preset \"Loudness War\"" },
        { { path ("in.wav"), "-o", path ("out.wav"), "--preset", somePreset().name, "--state", stateFile.getFullPathName() },
          "give either --preset or --state, not both" },
    };

    // One listing serves all the cases, because none of them may add a file.
    const auto before = render_tool::listFiles (folder);

    for (const auto& [arguments, message] : cases)
    {
        const auto result = render_tool::run (arguments);
        // A fault in the command line ends with 2; RenderStateTest expects 1 for a state file that
        // cannot be used.
        EXPECT_EQ (result.exitCode, 2) << result.output;
        EXPECT_TRUE (result.output.startsWith (juce::String ("velmor-render: ") + message)) << result.output;
        // trim() takes off the final line break, so one found after it would mean a second line of
        // output.
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << result.output;
        EXPECT_EQ (render_tool::listFiles (folder), before) << arguments.joinIntoString (" ");
    }
}
