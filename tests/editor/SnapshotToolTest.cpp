#include "EditorTestSupport.h"

#include "EditorSnapshot.h"
#include "SnapshotCommandLine.h"
#include "editor/TindleLookAndFeel.h"

namespace
{
juce::StringArray argumentsOf (const char* line)
{
    // No quote characters are given, so a space always splits and an argument in these lines
    // cannot contain one.
    return juce::StringArray::fromTokens (line, " ", "");
}

class SnapshotToolTest : public editor_testing::DarkThemeTest
{
};
} // namespace

TEST_F (SnapshotToolTest, readsEverySetting)
{
    juce::String error;
    const auto command = parseSnapshotCommandLine (
        argumentsOf ("--mode WARM --theme light --saturation 0.8 --odd-even 0.25 --layout simple --output a.png"), error);

    ASSERT_TRUE (command.has_value()) << error;
    EXPECT_EQ (command->settings.mode, 2);
    EXPECT_TRUE (command->settings.lightTheme);
    EXPECT_FLOAT_EQ (command->settings.saturation, 0.8f);
    EXPECT_FLOAT_EQ (command->settings.oddEven, 0.25f);
    EXPECT_FALSE (command->settings.moreControl);
    EXPECT_EQ (command->outputFile, "a.png");
    EXPECT_TRUE (command->allDirectory.isEmpty());

    const auto defaults = parseSnapshotCommandLine (argumentsOf ("--all docs"), error);
    ASSERT_TRUE (defaults.has_value()) << error;
    EXPECT_EQ (defaults->allDirectory, "docs");
    EXPECT_EQ (defaults->settings.mode, 0);
    EXPECT_FALSE (defaults->settings.lightTheme);
    EXPECT_TRUE (defaults->settings.moreControl);
}

TEST_F (SnapshotToolTest, refusesMistakesWithAMessage)
{
    struct Case
    {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        { "--mode LOUD --output a.png", "unknown mode: LOUD" },
        { "--theme grey --output a.png", "theme must be dark or light: grey" },
        { "--saturation 1.5 --output a.png", "--saturation needs a number from 0 to 1: 1.5" },
        { "--odd-even -0.1 --output a.png", "--odd-even needs a number from 0 to 1: -0.1" },
        { "--saturation abc --output a.png", "--saturation needs a number from 0 to 1: abc" },
        { "--layout wide --output a.png", "layout must be simple or more: wide" },
        { "--colour red --output a.png", "unknown option: --colour" },
        { "--output", "missing value after --output" },
        { "--mode HARD", "give either --output <file.png> or --all <folder>" },
        { "--output a.png --all docs", "give either --output <file.png> or --all <folder>" },
        { "--output a.gif", "--output takes a .png, .jpg or .jpeg file name: a.gif" },
        { "--output picture", "--output takes a .png, .jpg or .jpeg file name: picture" },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        EXPECT_FALSE (parseSnapshotCommandLine (argumentsOf (c.line), error).has_value()) << c.line;
        EXPECT_EQ (error, c.message) << c.line;
    }
}

TEST_F (SnapshotToolTest, takesEveryWordInAnyLetterCase)
{
    struct Case
    {
        const char* line;
        int mode;
        bool light;
        bool moreControl;
    };
    const Case cases[] = {
        { "--mode tube --theme Light --layout Simple --output a.png", 3, true, false },
        { "--mode Bloom --theme LIGHT --layout MORE --output a.png", 4, true, true },
        { "--mode hard --theme Dark --layout simple --output a.png", 1, false, false },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        const auto command = parseSnapshotCommandLine (argumentsOf (c.line), error);
        ASSERT_TRUE (command.has_value()) << c.line << ": " << error;
        EXPECT_EQ (command->settings.mode, c.mode) << c.line;
        EXPECT_EQ (command->settings.lightTheme, c.light) << c.line;
        EXPECT_EQ (command->settings.moreControl, c.moreControl) << c.line;
    }
}

// The file holds the format its name asks for, whatever the letter case of the extension.
TEST_F (SnapshotToolTest, writesTheFormatTheFileNameAsksFor)
{
    struct Case
    {
        const char* extension;
        std::vector<juce::uint8> signature;
    };
    const Case cases[] = {
        { ".png", { 0x89, 'P', 'N', 'G' } },
        { ".jpg", { 0xFF, 0xD8, 0xFF } },
        { ".JPEG", { 0xFF, 0xD8, 0xFF } },
    };
    const auto image = renderEditorSnapshot ({ 2, false, 0.5f, 0.5f, false });

    for (const auto& c : cases)
    {
        const juce::TemporaryFile file (c.extension);
        ASSERT_TRUE (writeImage (image, file.getFile())) << c.extension;

        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.getFile().loadFileAsData (bytes));
        ASSERT_GE (bytes.getSize(), c.signature.size());
        EXPECT_TRUE (std::equal (c.signature.begin(), c.signature.end(), static_cast<const juce::uint8*> (bytes.getData())))
            << c.extension;

        const auto loaded = juce::ImageFileFormat::loadFrom (file.getFile());
        EXPECT_EQ (loaded.getWidth(), 400) << c.extension;
    }

    const juce::TemporaryFile gif (".gif");
    EXPECT_FALSE (writeImage (image, gif.getFile()));
    EXPECT_FALSE (gif.getFile().exists());
}

TEST_F (SnapshotToolTest, writesThePictureOfTheRequestedEditor)
{
    const juce::TemporaryFile file (".png");
    const auto image = renderEditorSnapshot ({ 1, true, 0.3f, 0.5f, false });
    ASSERT_TRUE (writeImage (image, file.getFile()));

    const auto loaded = juce::ImageFileFormat::loadFrom (file.getFile());
    ASSERT_TRUE (loaded.isValid());
    EXPECT_EQ (loaded.getWidth(), 400);
    EXPECT_EQ (loaded.getHeight(), 400);

    // The light HARD background at the top, and the process's theme left as it was.
    lightTheme = true;
    const auto top = TindleLookAndFeel::getModePalette (1, 0.5f).backgroundTop;
    lightTheme = false;
    EXPECT_TRUE (editor_testing::coloursMatch (loaded.getPixelAt (398, 0), top, 1));
    EXPECT_FALSE (lightTheme);

    EXPECT_EQ (renderEditorSnapshot ({ 4, false, 0.0f, 0.0f, true }).getHeight(), 545);
}

TEST_F (SnapshotToolTest, namesThePicturesByModeAndTheme)
{
    EXPECT_EQ (snapshotFileName (0, false), "velmor-soft-dark.png");
    EXPECT_EQ (snapshotFileName (2, true), "velmor-warm-light.png");
    EXPECT_EQ (snapshotFileName (4, true), "velmor-bloom-light.png");
}
