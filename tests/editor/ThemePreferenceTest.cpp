// The theme chosen last in any VELMOR window is the user's preference: kept in a small file of
// its own in the user's configuration folder and read when the next process makes its first
// processor, never in the plug-in's state.

#include "EditorTestSupport.h"

#include "core/TindleSaturatorAudioProcessor.h"
#include "editor/ThemePreference.h"
#include "editor/TindleLookAndFeel.h"

#include <cstdlib>

using editor_testing::findChild;

namespace
{
// Sets an environment variable for one test and puts it back afterwards.
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* nameToSet, const juce::String& value)
        : name (nameToSet), previous (juce::SystemStats::getEnvironmentVariable (nameToSet, {})),
          wasSet (std::getenv (nameToSet) != nullptr)
    {
        setenv (name, value.toRawUTF8(), 1);
    }

    ~ScopedEnvironment()
    {
        if (wasSet)
            setenv (name, previous.toRawUTF8(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    juce::String previous;
    bool wasSet;
};

class ThemePreferenceTest : public editor_testing::DarkThemeTest
{
protected:
    void SetUp() override
    {
        DarkThemeTest::SetUp();
        folder = juce::File::createTempFile ("theme-preference");
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override
    {
        folder.deleteRecursively();
        DarkThemeTest::TearDown();
    }

    juce::File folder;
};

// Runs one of the steps below in a process of its own, on the same configuration folder.
juce::String runStep (const juce::String& step, const juce::File& configuration)
{
    const ScopedEnvironment handedDown ("VELMOR_TEST_CONFIG_HOME", configuration.getFullPathName());
    const ScopedEnvironment chosenStep ("VELMOR_THEME_STEP", step);

    juce::ChildProcess child;
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();

    if (! child.start (juce::StringArray { self, "--gtest_also_run_disabled_tests",
                                           "--gtest_filter=ThemePreferenceStep.DISABLED_" + step }))
        return "could not start " + self;

    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (30'000);
    return child.getExitCode() == 0 ? output : "exit code " + juce::String (child.getExitCode()) + ":\n" + output;
}

bool ranAndPassed (const juce::String& output)
{
    return output.contains ("[  PASSED  ] 1 test") && ! output.contains ("SKIPPED");
}
} // namespace

TEST_F (ThemePreferenceTest, liesInTheUsersConfigurationFolder)
{
    const ScopedEnvironment home ("HOME", folder.getFullPathName());
    const auto underHome = folder.getChildFile (".config/velmor/preferences");

    struct Case
    {
        juce::String configHome;
        juce::File expected;
    };
    const Case cases[] = {
        { folder.getChildFile ("xdg").getFullPathName(), folder.getChildFile ("xdg/velmor/preferences") },
        { "", underHome },
        { "relative/folder", underHome }, // the XDG base directories ignore relative paths
    };

    for (const auto& c : cases)
    {
        const ScopedEnvironment configHome ("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ (ThemePreference::file(), c.expected) << c.configHome;
    }
}

TEST_F (ThemePreferenceTest, keepsTheThemeAndReadsAnythingElseAsDark)
{
    const ScopedEnvironment configHome ("XDG_CONFIG_HOME", folder.getFullPathName());
    EXPECT_FALSE (ThemePreference::storedLightTheme()); // no file yet

    ASSERT_TRUE (ThemePreference::store (true));
    EXPECT_EQ (ThemePreference::file().loadFileAsString(), "theme=light\n");
    EXPECT_TRUE (ThemePreference::storedLightTheme());

    ASSERT_TRUE (ThemePreference::store (false));
    EXPECT_EQ (ThemePreference::file().loadFileAsString(), "theme=dark\n");
    EXPECT_FALSE (ThemePreference::storedLightTheme());

    struct Case
    {
        const char* text;
        bool light;
    };
    const Case cases[] = {
        { "theme = light\n", true },
        { "# a note\ntheme=light\n", true },
        { "theme=purple\n", false },
        { "light\n", false },
        { "", false },
        { "\xff\xfe\x00garbage", false },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (ThemePreference::file().replaceWithText (c.text));
        EXPECT_EQ (ThemePreference::storedLightTheme(), c.light) << c.text;
    }
}

TEST_F (ThemePreferenceTest, theThemeButtonStoresItsChoiceOutsideThePluginsState)
{
    const ScopedEnvironment configHome ("XDG_CONFIG_HOME", folder.getFullPathName());
    TindleSaturatorAudioProcessor processor;
    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    juce::MemoryBlock stateBefore;
    processor.getStateInformation (stateBefore);

    auto& button = findChild<juce::TextButton> (*editor, "themeButton");
    button.triggerClick();
    editor_testing::dispatchPendingMessages();
    EXPECT_TRUE (ThemePreference::storedLightTheme());

    juce::MemoryBlock stateAfter;
    processor.getStateInformation (stateAfter);
    EXPECT_EQ (stateAfter, stateBefore);

    button.triggerClick();
    editor_testing::dispatchPendingMessages();
    EXPECT_FALSE (ThemePreference::storedLightTheme());
}

TEST_F (ThemePreferenceTest, survivesARestartOfTheProcess)
{
    const auto configuration = folder.getChildFile ("config");
    ASSERT_TRUE (configuration.createDirectory());

    const auto chosen = runStep ("choosesTheLightTheme", configuration);
    ASSERT_TRUE (ranAndPassed (chosen)) << chosen;
    EXPECT_EQ (configuration.getChildFile ("velmor/preferences").loadFileAsString(), "theme=light\n");

    const auto reopened = runStep ("opensInTheChosenTheme", configuration);
    EXPECT_TRUE (ranAndPassed (reopened)) << reopened;
}

// The two halves of the restart above, each in a process of its own; they run only from there.
TEST (ThemePreferenceStep, DISABLED_choosesTheLightTheme)
{
    if (juce::SystemStats::getEnvironmentVariable ("VELMOR_THEME_STEP", {}) != "choosesTheLightTheme")
        GTEST_SKIP() << "a step of ThemePreferenceTest.survivesARestartOfTheProcess";

    const std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    ASSERT_FALSE (lightTheme) << "a fresh configuration starts dark";
    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    findChild<juce::TextButton> (*editor, "themeButton").triggerClick();
    editor_testing::dispatchPendingMessages();
    EXPECT_TRUE (lightTheme);
}

TEST (ThemePreferenceStep, DISABLED_opensInTheChosenTheme)
{
    if (juce::SystemStats::getEnvironmentVariable ("VELMOR_THEME_STEP", {}) != "opensInTheChosenTheme")
        GTEST_SKIP() << "a step of ThemePreferenceTest.survivesARestartOfTheProcess";

    ASSERT_FALSE (lightTheme) << "every process starts dark until it makes its first processor";
    const std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    EXPECT_TRUE (lightTheme);

    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    EXPECT_EQ (findChild<juce::TextButton> (*editor, "themeButton").getButtonText(), "DARK");
    EXPECT_TRUE (editor_testing::coloursMatch (editor_testing::render (*editor).getPixelAt (395, 0),
                                               TindleLookAndFeel::getModePalette (0, 0.5f).backgroundTop, 1));
}
