// Each way the renderer can be handed bad input: one line that says what is wrong, the exit
// code for that kind of fault, and no output file (finished or partial) left behind.

#include "RenderToolRunner.h"

#include "core/TindleSaturatorAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The exit codes tell a fault in the files from one in the command line: a missing input gives 1,
// while tone=13 gives 2 even though every file is fine.
constexpr int fileFault = 1;
constexpr int commandLineFault = 2;

class RenderErrorsTest : public testing::Test
{
protected:
    // Builds one folder that serves every case: good inputs, one file for each kind of bad input,
    // and a file already in the way of an output.
    void SetUp() override
    {
        folder = juce::File::createTempFile ("render-errors");
        ASSERT_TRUE (folder.createDirectory());

        render_tool::writeAudio (file ("stereo.wav"), render_tool::makeSignal (2, 3000, 1), 44100.0, 32);
        render_tool::writeAudio (file ("second.wav"), render_tool::makeSignal (2, 3000, 2), 44100.0, 32);
        render_tool::writeAudio (file ("surround.wav"), render_tool::makeSignal (6, 3000, 3), 48000.0, 24);
        render_tool::writeAudio (file ("three.wav"), render_tool::makeSignal (3, 3000, 4), 48000.0, 16);
        ASSERT_TRUE (file ("sub").createDirectory());
        // Has the same name as the stereo.wav one level up, so with --out-dir both would land on
        // processed/stereo.wav.
        render_tool::writeAudio (file ("sub/stereo.wav"), render_tool::makeSignal (2, 3000, 5), 44100.0, 32);
        ASSERT_TRUE (file ("garbage.wav").replaceWithText ("this is not audio"));
        ASSERT_TRUE (file ("garbage.state").replaceWithText ("<VELMOR/> but not in a state block"));
        // Plain text under an audio name. It is used only as an output path, and its text shows
        // whether a render has replaced it.
        ASSERT_TRUE (file ("taken.wav").replaceWithText ("an earlier render"));

        // A 64-bit float WAV: a 32-bit one with its fmt chunk saying 64 bits.
        render_tool::writeAudio (file ("double.wav"), render_tool::makeSignal (1, 100, 6), 48000.0, 32);
        juce::MemoryBlock wav;
        ASSERT_TRUE (file ("double.wav").loadFileAsData (wav));
        auto* const bytes = static_cast<char*> (wav.getData());
        const juce::String chunkName ("fmt ");
        // Searches the first 256 bytes for the chunk's name. The file is longer than that, as its
        // 100 mono samples of 4 bytes take 400 bytes, so the search stays inside the block.
        // Without a match the result is the end pointer, which the next line rejects before
        // anything is written.
        auto* const fmt = std::search (bytes, bytes + 256, chunkName.toRawUTF8(), chunkName.toRawUTF8() + 4);
        ASSERT_NE (fmt, bytes + 256);
        // The chunk's name and size take 4 bytes each, and the format tag, channels, sample rate,
        // byte rate and block align take 2 + 2 + 4 + 4 + 2 = 14, so the depth starts at 8 + 14 =
        // 22. It is little-endian, so changing the low byte turns 32 into 64. The samples
        // themselves stay 32-bit.
        fmt[22] = 64; // its bits per sample
        ASSERT_TRUE (file ("double.wav").replaceWithData (wav.getData(), wav.getSize()));

        // Nothing ever writes to this pipe, and opening such a pipe for reading normally blocks.
        // The renderer has to look at the file type before it opens the input, or the test hangs.
        ASSERT_EQ (mkfifo (path ("pipe").toRawUTF8(), 0644), 0);

        juce::MemoryBlock foreign;
        // A well-formed state block whose root tag belongs to something else. Unlike garbage.state
        // it can be decoded, so it reaches the check on the name.
        juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("OTHERSATURATOR"), foreign);
        ASSERT_TRUE (file ("foreign.state").replaceWithData (foreign.getData(), foreign.getSize()));

        // Taken last, so it includes everything made above. Anything added to the folder during
        // SetUp must come before this line, or the cases would report it as left behind.
        filesBefore = render_tool::listFiles (folder);
    }

    void TearDown() override
    {
        folder.deleteRecursively();
    }

    juce::String path (const juce::String& name) const { return file (name).getFullPathName(); }
    // The name may contain subfolders, as in "sub/stereo.wav", and an empty one gives the folder
    // itself, which the cases use by writing a bare "@".
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File folder;
    juce::StringArray filesBefore;
};

struct Case
{
    const char* name;
    std::vector<juce::String> arguments; // "@x" is the file x in the test's folder
    int exitCode;
    // Each part must occur somewhere in the message, in any order, so the wording around them can
    // change without touching the table.
    std::vector<const char*> messageParts;
};

const Case cases[] = {
    { "missingInput", { "@missing.wav", "-o", "@out.wav" }, fileFault, { "missing.wav", "no such file" } },
    { "unreadableInput", { "@garbage.wav", "-o", "@out.wav" }, fileFault, { "garbage.wav", "not a WAV, AIFF or FLAC" } },
    { "inputIsAFolder", { "@sub", "-o", "@out.wav" }, fileFault, { "sub", "it is a folder" } },
    { "inputIsAPipe", { "@pipe", "-o", "@out.wav" }, fileFault, { "pipe", "not a regular file" } },
    { "sixtyFourBitInput", { "@double.wav", "-o", "@out.wav" }, fileFault, { "double.wav", "64-bit samples", "32-bit float" } },
    { "unknownParameterListsTheValidOnes",
      { "@stereo.wav", "-o", "@out.wav", "--set", "drive=0.5" },
      commandLineFault,
      { "unknown parameter \"drive\"", "saturation, oddEvenMix, saturationMode, lowPassFreq, hiPassFreq, mix, moreControl, tone, width, analog, output" } },
    { "setWithASpaceForTheEqualsSign",
      { "--set", "saturation", "0.5", "@stereo.wav", "-o", "@out.wav" },
      commandLineFault,
      { "--set takes ID=VALUE", "--set saturation=0.5", "not \"saturation\"" } },
    { "setWithoutAValueAtTheEnd", { "@stereo.wav", "-o", "@out.wav", "--set", "tone" }, commandLineFault, { "--set takes ID=VALUE", "not \"tone\"" } },
    { "glueTakesTheRangeOfAnalog", { "@stereo.wav", "-o", "@out.wav", "--set", "glue=1.5" }, commandLineFault, { "glue=1.5", "0 to 1" } },
    { "valueAboveRangeSaysTheRange", { "@stereo.wav", "-o", "@out.wav", "--set", "tone=13" }, commandLineFault, { "tone=13", "-12 to 12 dB" } },
    { "valueBelowRangeSaysTheRange", { "@stereo.wav", "-o", "@out.wav", "--set", "lowPassFreq=10" }, commandLineFault, { "lowPassFreq=10", "20 to 20000 Hz" } },
    { "valueThatIsNoNumber", { "@stereo.wav", "-o", "@out.wav", "--set", "saturation=lots" }, commandLineFault, { "saturation=lots", "not a number" } },
    { "unknownModeNameListsTheModes",
      { "@stereo.wav", "-o", "@out.wav", "--set", "saturationMode=FUZZ" },
      commandLineFault,
      { "\"FUZZ\"", "SOFT, HARD, WARM, TUBE or BLOOM" } },
    { "modeIndexOutOfRange", { "@stereo.wav", "-o", "@out.wav", "--set", "saturationMode=5" }, commandLineFault, { "saturationMode=5", "0 to 4" } },
    { "missingStateFile", { "@stereo.wav", "-o", "@out.wav", "--state", "@none.state" }, fileFault, { "none.state", "no such file" } },
    { "stateFileIsAFolder", { "@stereo.wav", "-o", "@out.wav", "--state", "@sub" }, fileFault, { "state file", "sub", "it is a folder" } },
    { "unreadableStateFile", { "@stereo.wav", "-o", "@out.wav", "--state", "@garbage.state" }, fileFault, { "garbage.state", "not a saved plug-in state" } },
    { "foreignStateFile", { "@stereo.wav", "-o", "@out.wav", "--state", "@foreign.state" }, fileFault, { "foreign.state", "another plug-in", "OTHERSATURATOR" } },
    { "outputIsTheInput", { "@stereo.wav", "-o", "@stereo.wav" }, commandLineFault, { "is the input" } },
    { "outputIsTheInputUnderAnotherName", { "@stereo.wav", "-o", "@sub/../stereo.wav" }, commandLineFault, { "is the input" } },
    { "outputFolderHoldsTheInput", { "@stereo.wav", "--out-dir", "@" }, commandLineFault, { "is the input" } },
    { "outputFolderMissing", { "@stereo.wav", "-o", "@nowhere/out.wav" }, fileFault, { "nowhere", "does not exist" } },
    { "savedStateFolderMissingWithSeveralInputs",
      { "@stereo.wav", "@second.wav", "--out-dir", "@processed", "--save-state", "@nowhere/saved.state" },
      fileFault,
      { "nowhere", "does not exist" } },
    { "outputFolderIsAFile", { "@stereo.wav", "--out-dir", "@taken.wav" }, fileFault, { "taken.wav", "it is a file" } },
    { "existingOutputWithoutForce", { "@stereo.wav", "-o", "@taken.wav" }, fileFault, { "taken.wav", "already exists", "--force" } },
    { "existingStateOutputWithoutForce", { "@stereo.wav", "-o", "@out.wav", "--save-state", "@foreign.state" }, fileFault, { "foreign.state", "already exists" } },
    { "stateOutputIsTheAudioOutput", { "@stereo.wav", "-o", "@out.wav", "--save-state", "@out.wav" }, commandLineFault, { "also an audio output" } },
    { "stateOutputIsAnInput", { "@stereo.wav", "-o", "@out.wav", "--save-state", "@stereo.wav" }, commandLineFault, { "is the input" } },
    { "moreThanTwoChannels", { "@surround.wav", "-o", "@out.wav" }, fileFault, { "surround.wav", "6 channels", "only mono and stereo are supported" } },
    { "threeChannels", { "@three.wav", "-o", "@out.wav" }, fileFault, { "3 channels", "only mono and stereo are supported" } },
    { "badFileAmongSeveralStopsThemAll", { "@stereo.wav", "@second.wav", "@surround.wav", "--out-dir", "@processed" }, fileFault, { "only mono and stereo" } },
    { "twoInputsOntoOneOutput", { "@stereo.wav", "@sub/stereo.wav", "--out-dir", "@processed" }, commandLineFault, { "both be written to" } },
    { "bitDepthTheFormatCannotHold", { "@stereo.wav", "-o", "@out.flac" }, commandLineFault, { "out.flac", "32f", "--bits 16 or 24" } },
    { "unknownQuality", { "@stereo.wav", "-o", "@out.wav", "--quality", "best" }, commandLineFault, { "--quality takes normal or high", "\"best\"" } },
    { "highQualityWithHostTiming", { "@stereo.wav", "-o", "@out.wav", "--quality", "high", "--keep-latency" }, commandLineFault, { "--keep-latency", "--quality high" } },
    { "unknownOutputFormat", { "@stereo.wav", "-o", "@out.mp3" }, commandLineFault, { "out.mp3", ".wav, .aif, .aiff or .flac" } },
    { "unknownBitDepth", { "@stereo.wav", "-o", "@out.wav", "--bits", "20" }, commandLineFault, { "--bits takes 16, 24 or 32f" } },
    { "unknownOption", { "@stereo.wav", "-o", "@out.wav", "--loud" }, commandLineFault, { "unknown option --loud" } },
    { "noOutputNamed", { "@stereo.wav" }, commandLineFault, { "-o FILE", "--out-dir" } },
    { "oneOutputForSeveralInputs", { "@stereo.wav", "@second.wav", "-o", "@out.wav" }, commandLineFault, { "--out-dir" } },
    { "demoModeIsNotSettable", { "--demo", "@demo", "--set", "saturationMode=TUBE" }, commandLineFault, { "--demo", "saturationMode" } },
};

TEST_F (RenderErrorsTest, eachFaultGetsOneLineItsExitCodeAndLeavesNoFile)
{
    const auto takenBefore = file ("taken.wav").loadFileAsString();

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);

        juce::StringArray arguments;

        // "@sub/stereo.wav" becomes the full path of that file in the test's folder, while "--set"
        // or "tone=13" passes through unchanged. Only a leading "@" counts.
        for (const auto& argument : testCase.arguments)
            arguments.add (argument.startsWith ("@") ? path (argument.substring (1)) : argument);

        const auto result = render_tool::run (arguments);
        // Drops the line break that ends the message, so that a line break found further down
        // means a second line of output.
        const auto message = result.output.trimEnd();

        // These are EXPECTs, so one wrong message does not hide the other checks or the remaining
        // cases.
        EXPECT_EQ (result.exitCode, testCase.exitCode) << message;
        EXPECT_TRUE (message.startsWith ("velmor-render: ")) << message;
        EXPECT_FALSE (message.containsChar ('\n')) << message;

        for (const auto* part : testCase.messageParts)
            EXPECT_TRUE (message.contains (part)) << "\"" << part << "\" not in: " << message;

        // The snapshot is never renewed, so a file left by one case also fails the cases after it;
        // the first failing name in the log is the one to look at.
        EXPECT_EQ (render_tool::listFiles (folder).joinIntoString (", "), filesBefore.joinIntoString (", "));
        // taken.wav exists before and after whether or not it was overwritten, so its content is
        // compared as well.
        EXPECT_EQ (file ("taken.wav").loadFileAsString(), takenBefore);
    }
}

TEST_F (RenderErrorsTest, aFileNamedLikeAnOptionIsAnInputAfterTheEndOfOptions)
{
    ASSERT_TRUE (file ("stereo.wav").copyFileTo (file ("-dash.wav")));

    // Runs inside the folder because the name has to be relative: a full path starts with a slash
    // and could not be mistaken for an option.
    const auto refused = render_tool::runIn (folder, { "-dash.wav", "-o", "out.wav" });
    EXPECT_EQ (refused.exitCode, commandLineFault);
    EXPECT_TRUE (refused.output.contains ("./-dash.wav or put -- before it")) << refused.output;

    // The options come before the "--", since everything after it is read as an input.
    const auto result = render_tool::runIn (folder, { "-o", "out.wav", "--quiet", "--", "-dash.wav" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_EQ (render_tool::readAudio (file ("out.wav")).buffer.getNumSamples(), 3000);
}

TEST_F (RenderErrorsTest, anInputThatCannotBeOpenedSaysWhy)
{
    // Takes away every permission, the owner's included. Deleting the file in TearDown still
    // works, as that depends on the folder's permissions.
    ASSERT_EQ (chmod (path ("stereo.wav").toRawUTF8(), 0), 0);

    // The superuser reads every file: the renderer then runs as nobody, as a user would.
    juce::StringArray arguments { path ("stereo.wav"), "-o", path ("out.wav") };
    const auto result = geteuid() == 0 ? render_tool::runAsNobody (arguments) : render_tool::run (arguments);

    EXPECT_EQ (result.exitCode, fileFault) << result.output;
    // The whole message is compared, so the reason has to be the system's refusal and not a
    // general complaint about the format.
    EXPECT_EQ (result.output.trimEnd(), "velmor-render: cannot read " + path ("stereo.wav") + ": permission denied");
}

TEST_F (RenderErrorsTest, forceReplacesAnExistingOutput)
{
    const auto result = render_tool::run ({ path ("stereo.wav"), "-o", path ("taken.wav"), "--force", "--quiet" });

    ASSERT_EQ (result.exitCode, 0) << result.output;
    // With --quiet a successful run prints nothing at all.
    EXPECT_TRUE (result.output.isEmpty()) << result.output;
    // The old content was text and could not be read as audio, so getting the 3000 samples of
    // stereo.wav shows that the file was replaced.
    EXPECT_EQ (render_tool::readAudio (file ("taken.wav")).buffer.getNumSamples(), 3000);
}
} // namespace
