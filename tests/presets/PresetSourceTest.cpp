// The preset generator as the build runs it: a malformed source stops it with one line naming
// the file, the line and the fault, and nothing is written; a sound one gives every file.

#include "Vst3PresetReader.h"
#include "support/TemporaryFolderTest.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
struct GeneratorRun
{
    int exitCode = -1;
    juce::String output;
};

GeneratorRun runGenerator (const juce::StringArray& arguments)
{
    juce::StringArray command { VELMOR_PRESETS_PROGRAM };
    command.addArray (arguments);

    juce::ChildProcess process;
    GeneratorRun run;

    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        ADD_FAILURE() << "could not start " << VELMOR_PRESETS_PROGRAM;
        return run;
    }

    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (-1);
    run.exitCode = static_cast<int> (process.getExitCode());
    return run;
}

class PresetSourceTest : public testing_support::TemporaryFolderTest
{
protected:
    PresetSourceTest() : TemporaryFolderTest ("preset-source") {}

    GeneratorRun generate (const juce::String& source)
    {
        EXPECT_TRUE (sourceFile().replaceWithText (source));
        return runGenerator ({ sourceFile().getFullPathName(),
                               "--state-dir", output ("state").getFullPathName(),
                               "--vst3-dir", output ("vst3").getFullPathName(),
                               "--table", output ("FactoryPresetTable.cpp").getFullPathName() });
    }

    // A preset's VST3 file, read back by the SDK's layout, carries exactly its state file.
    testing::AssertionResult presetFilesAgree (const juce::String& name) const
    {
        juce::MemoryBlock vst3, state;

        if (! output ("vst3").getChildFile (name + ".vstpreset").loadFileAsData (vst3)
            || ! output ("state").getChildFile (name + ".state").loadFileAsData (state))
            return testing::AssertionFailure() << name << ": a file is missing";

        if (state.getSize() <= 8)
            return testing::AssertionFailure() << name << ": a state of " << state.getSize() << " bytes";

        return isPresetOfComponentState (vst3, state) << " (" << name << ")";
    }

    juce::File sourceFile() const { return folder.getChildFile ("presets.ini"); }
    juce::File output (const juce::String& name) const { return folder.getChildFile ("out").getChildFile (name); }
};

struct Case
{
    const char* name;
    const char* source;
    int line; // 0: the fault is the whole file's
    const char* message;
};

const Case malformedSources[] = {
    { "empty", "# nothing but a comment\n", 0, "no presets" },
    { "setting before a name", "saturation = 0.5\n[A]\npurpose = p\n", 1, "\"saturation = 0.5\" comes before the first [Name]" },
    { "name without its bracket", "[Warm\npurpose = p\n", 1, "a preset name needs its closing ]" },
    { "empty name", "[ ]\npurpose = p\n", 1, "a preset needs a name between [ and ]" },
    { "name that is no file name", "[Warm/Cold]\npurpose = p\n", 1, "the name \"Warm/Cold\" must be at most 40 letters" },
    { "same name twice", "[Warm]\npurpose = p\n\n[WARM]\npurpose = q\n", 4, "a second preset named \"WARM\" (first on line 1)" },
    { "no purpose", "[Warm]\nsaturation = 0.5\n", 1, "\"Warm\" has no purpose = line" },
    { "empty purpose", "[Warm]\npurpose =\n", 2, "\"Warm\" has an empty purpose" },
    { "second purpose", "[Warm]\npurpose = p\npurpose = q\n", 3, "\"Warm\" has a second purpose" },
    { "line of words", "[Warm]\npurpose = p\nmore drive please\n", 3, "expected [Name], purpose = ... or ID = VALUE" },
    { "unknown parameter", "[Warm]\npurpose = p\ndrive = 0.5\n", 3, "unknown parameter \"drive\": valid IDs are saturation" },
    { "setting repeated", "[Warm]\npurpose = p\ntone = 1\ntone = 2\n", 4, "\"Warm\" sets tone twice (first on line 3)" },
    { "value above range", "[Warm]\npurpose = p\nsaturation = 1.5\n", 3, "saturation=1.5 is outside its range of 0 to 1" },
    { "value below range", "[Warm]\npurpose = p\nhiPassFreq = 10\n", 3, "hiPassFreq=10 is outside its range of 20 to 20000 Hz" },
    { "value not a number", "[Warm]\npurpose = p\ntone = loud\n", 3, "tone=loud is not a number" },
    { "value not finite", "[Warm]\npurpose = p\noutput = nan\n", 3, "output=nan is not a number" },
    { "value between steps", "[Warm]\npurpose = p\nsaturation = 0.555\n", 3, "lies between the parameter's steps of 0.01 (the nearest is 0.56)" },
    { "unknown mode", "[Warm]\npurpose = p\nsaturationMode = CRUNCH\n", 3, "unknown saturation mode \"CRUNCH\"" },
};

class MalformedSourceTest : public PresetSourceTest,
                            public testing::WithParamInterface<Case>
{
};
} // namespace

TEST_P (MalformedSourceTest, stopsWithOneLineNamingFileLineAndFaultAndWritesNothing)
{
    const auto& testCase = GetParam();
    const auto run = generate (testCase.source);

    EXPECT_EQ (run.exitCode, 1) << run.output;
    const auto place = sourceFile().getFullPathName() + (testCase.line > 0 ? ":" + juce::String (testCase.line) : juce::String());
    EXPECT_TRUE (run.output.startsWith ("velmor-presets: " + place + ": ")) << run.output;
    EXPECT_TRUE (run.output.contains (testCase.message)) << run.output;
    EXPECT_EQ (run.output.trim().indexOfChar ('\n'), -1) << run.output;
    EXPECT_FALSE (folder.getChildFile ("out").exists());
}

INSTANTIATE_TEST_SUITE_P (Sources, MalformedSourceTest, testing::ValuesIn (malformedSources),
                          [] (const testing::TestParamInfo<Case>& source)
                          {
                              return juce::String (source.param.name).replaceCharacter (' ', '_').toStdString();
                          });

const char* const twoPresets = "# two presets\n"
                               "[Warm Bus]\npurpose = warmth\nsaturationMode = WARM\nsaturation = 0.3\n\n"
                               "[Thin (Mono) Fuzz]\npurpose = fuzz\nsaturationMode = hard\nwidth = 0\nlowPassFreq = 2500.5\n";

TEST_F (PresetSourceTest, soundSourceGivesOneFileOfEachKindPerPresetAndDropsItsOwnOldOnes)
{
    // A preset since removed from the source, which an earlier run wrote.
    ASSERT_EQ (generate (juce::String (twoPresets) + "\n[Gone]\npurpose = gone\nsaturation = 0.1\n").exitCode, 0);
    ASSERT_TRUE (output ("state").getChildFile ("Gone.state").existsAsFile());
    ASSERT_TRUE (presetFilesAgree ("Gone"));

    const auto run = generate (twoPresets);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    for (const auto* name : { "Warm Bus", "Thin (Mono) Fuzz" })
        EXPECT_TRUE (presetFilesAgree (name));

    EXPECT_EQ (output ("state").getNumberOfChildFiles (juce::File::findFiles, "*.state"), 2);
    EXPECT_EQ (output ("vst3").getNumberOfChildFiles (juce::File::findFiles, "*.vstpreset"), 2);

    const auto table = output ("FactoryPresetTable.cpp").loadFileAsString();
    EXPECT_TRUE (table.contains ("\"Warm Bus\"")) << table;
    EXPECT_TRUE (table.contains ("{ \"lowPassFreq\", 2500.5f,")) << table;
}

TEST_F (PresetSourceTest, theUsersOwnFilesInItsFoldersAreNeverTouched)
{
    // A host saves its users' presets into the same folder as the factory ones.
    ASSERT_TRUE (output ("vst3").createDirectory() && output ("state").createDirectory());
    const auto snare = output ("vst3").getChildFile ("My Snare.vstpreset");
    const auto session = output ("state").getChildFile ("session.state");
    ASSERT_TRUE (snare.replaceWithText ("the user's snare"));
    ASSERT_TRUE (session.replaceWithText ("the user's session"));

    ASSERT_EQ (generate (twoPresets).exitCode, 0);
    ASSERT_EQ (generate ("[Warm Bus]\npurpose = warmth\nsaturation = 0.4\n").exitCode, 0);

    EXPECT_TRUE (presetFilesAgree ("Warm Bus"));
    EXPECT_EQ (snare.loadFileAsString(), "the user's snare");
    EXPECT_EQ (session.loadFileAsString(), "the user's session");
    EXPECT_FALSE (output ("vst3").getChildFile ("Thin (Mono) Fuzz.vstpreset").exists());
}

TEST_F (PresetSourceTest, aFileThatIsNotItsOwnIsNeitherReplacedNorRemoved)
{
    ASSERT_EQ (generate (twoPresets).exitCode, 0);
    ASSERT_TRUE (presetFilesAgree ("Warm Bus") && presetFilesAgree ("Thin (Mono) Fuzz"));
    const auto warm = output ("vst3").getChildFile ("Warm Bus.vstpreset");
    const auto fuzz = output ("vst3").getChildFile ("Thin (Mono) Fuzz.vstpreset");
    const auto earlierFuzz = fuzz.loadFileAsString();

    // The user saves a preset of their own over a factory one of the same name: the next run
    // refuses, naming it, and writes nothing at all.
    ASSERT_TRUE (warm.replaceWithText ("the user's warm bus"));
    const auto refused = generate ("[Warm Bus]\npurpose = warmth\nsaturation = 0.4\n");

    EXPECT_EQ (refused.exitCode, 1) << refused.output;
    EXPECT_TRUE (refused.output.startsWith ("velmor-presets: " + warm.getFullPathName() + " is not a file velmor-presets wrote"))
        << refused.output;
    EXPECT_EQ (warm.loadFileAsString(), "the user's warm bus");
    EXPECT_EQ (fuzz.loadFileAsString(), earlierFuzz);

    // Changed by the user and no longer a preset: kept as the user left it.
    ASSERT_TRUE (warm.deleteFile());
    ASSERT_TRUE (fuzz.replaceWithText ("the user's own fuzz now"));
    ASSERT_EQ (generate ("[Warm Bus]\npurpose = warmth\nsaturation = 0.4\n").exitCode, 0);
    EXPECT_EQ (fuzz.loadFileAsString(), "the user's own fuzz now");
    EXPECT_TRUE (presetFilesAgree ("Warm Bus"));
}
