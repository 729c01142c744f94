// A disk that fills while the renderer writes: one line naming the cause, exit 1, and neither
// an output nor a temporary left on it. The disk is a tmpfs of a few hundred KB that the test
// mounts, which takes root; without it the test is skipped.

#include "RenderToolRunner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace
{
constexpr int diskBytes = 256 * 1024;
constexpr int bytesPerFrame = 8; // stereo 32-bit float

class RenderDiskFullTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("render-disk-full");
        ASSERT_TRUE (folder.createDirectory());
        disk = folder.getChildFile ("disk");
        ASSERT_TRUE (disk.createDirectory());

        const auto options = "size=" + juce::String (diskBytes);

        if (::mount ("tmpfs", disk.getFullPathName().toRawUTF8(), "tmpfs", MS_NOSUID | MS_NODEV, options.toRawUTF8()) != 0)
            GTEST_SKIP() << "no small disk to fill: mounting a tmpfs takes root (" << std::strerror (errno) << ")";

        mounted = true;
    }

    void TearDown() override
    {
        if (mounted)
            ::umount2 (disk.getFullPathName().toRawUTF8(), MNT_DETACH);

        folder.deleteRecursively();
    }

    // Writes until the disk refuses, so that nothing more fits.
    void fillTheDisk() const
    {
        juce::FileOutputStream filler (disk.getChildFile ("filler"));
        const juce::HeapBlock<char> zeros (4096, true);

        while (filler.write (zeros, 4096) && filler.getPosition() < 2 * diskBytes)
            filler.flush();
    }

    juce::File folder, disk;
    bool mounted = false;
};

struct Case
{
    const char* name;
    int frames;        // of the input, so of the output
    bool diskFilledFirst;
    bool saveState;    // the state file goes to the disk, the audio elsewhere
};

const Case cases[] = {
    { "fullLongBeforeTheEnd", 4 * diskBytes / bytesPerFrame, false, false },
    { "fullInTheLastKilobytes", (diskBytes + 8 * 1024) / bytesPerFrame, false, false },
    { "noRoomForTheSavedState", 3000, true, true },
};

TEST_F (RenderDiskFullTest, failsWithOneLineAndLeavesNothingOnTheDisk)
{
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);

        const auto input = folder.getChildFile (juce::String (testCase.name) + ".wav");
        render_tool::writeAudio (input, render_tool::makeSignal (2, testCase.frames, 8), 48000.0, 32);

        if (testCase.diskFilledFirst)
            fillTheDisk();

        const auto diskBefore = render_tool::listFiles (disk);
        const auto output = (testCase.saveState ? folder : disk).getChildFile ("out.wav");
        juce::StringArray arguments { input.getFullPathName(), "-o", output.getFullPathName(), "--quiet" };

        if (testCase.saveState)
            arguments.addArray ({ "--save-state", disk.getChildFile ("saved.state").getFullPathName() });

        const auto result = render_tool::run (arguments);
        const auto message = result.output.trimEnd();

        EXPECT_EQ (result.exitCode, 1) << message;
        EXPECT_TRUE (message.startsWith ("velmor-render: cannot write ")) << message;
        EXPECT_TRUE (message.endsWith ("no space left on device")) << message;
        EXPECT_FALSE (message.containsChar ('\n')) << message;
        EXPECT_FALSE (output.exists());
        EXPECT_EQ (render_tool::listFiles (disk).joinIntoString (", "), diskBefore.joinIntoString (", "));

        disk.getChildFile ("filler").deleteFile();
        input.deleteFile();
    }
}
} // namespace
