// The renderer among real folders: names that are not UTF-8, a working folder deeper than the
// system's longest path, a shared folder where another user's file stands in the way, and an
// input that changes while it is rendered.

#include "RenderToolRunner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr int fileFault = 1;
constexpr uid_t nobody = 65534;

class RenderFoldersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("render-folders");
        ASSERT_TRUE (folder.createDirectory());
        render_tool::writeAudio (file ("in.wav"), render_tool::makeSignal (2, 3000, 1), 44100.0, 16);
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    std::string bytes (const juce::String& name) const { return file (name).getFullPathName().toStdString(); }

    juce::File folder;
};

bool existsAsBytes (const std::string& path)
{
    struct stat status {};
    return ::lstat (path.c_str(), &status) == 0;
}

TEST_F (RenderFoldersTest, namesThatAreNotUtf8AreUsedAsTheBytesGiven)
{
    const std::string latin1Name = "caf\xe9";
    ASSERT_EQ (::link (bytes ("in.wav").c_str(), (bytes ("") + "/" + latin1Name + ".wav").c_str()), 0);

    struct Case
    {
        const char* name;
        std::vector<std::string> arguments;
        std::string written;
    };

    const auto base = bytes ("") + "/";
    const Case cases[] = {
        { "outputFile", { base + "in.wav", "-o", base + latin1Name + "-out.wav" }, base + latin1Name + "-out.wav" },
        { "outputFolder", { base + "in.wav", "--out-dir", base + latin1Name + "-dir" }, base + latin1Name + "-dir/in.wav" },
        { "inputAndItsFolder", { base + latin1Name + ".wav", "--out-dir", base + latin1Name + "-dir2" },
          base + latin1Name + "-dir2/" + latin1Name + ".wav" },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        const auto result = render_tool::runWithBytes (testCase.arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (existsAsBytes (testCase.written));

        // The line naming what was written shows the very bytes of the name.
        EXPECT_NE (result.bytes.find (" -> " + testCase.written), std::string::npos) << result.output;
    }

    // And a message names such a file by its bytes too.
    const auto refused = render_tool::runWithBytes ({ base + latin1Name + ".wav", "-o", base + latin1Name + "-out.wav" });
    EXPECT_EQ (refused.exitCode, fileFault) << refused.output;
    EXPECT_EQ (refused.bytes, "velmor-render: " + base + latin1Name + "-out.wav already exists: use --force to replace it\n");
}

// Removes a folder tree through descriptors, as deep as it goes.
void removeTree (int parent, const char* name)
{
    const auto folder = ::openat (parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

    if (folder >= 0)
    {
        auto* const entries = ::fdopendir (::dup (folder));

        while (auto* entry = entries != nullptr ? ::readdir (entries) : nullptr)
        {
            if (std::strcmp (entry->d_name, ".") == 0 || std::strcmp (entry->d_name, "..") == 0)
                continue;

            if (entry->d_type == DT_DIR)
                removeTree (folder, entry->d_name);
            else
                ::unlinkat (folder, entry->d_name, 0);
        }

        if (entries != nullptr)
            ::closedir (entries);

        ::close (folder);
    }

    ::unlinkat (parent, name, AT_REMOVEDIR);
}

TEST_F (RenderFoldersTest, aWorkingFolderDeeperThanTheLongestPathStillFindsItsFiles)
{
    // Folders of 200 characters, nested until the whole path is longer than the system allows.
    const std::string level (200, 'd');
    auto deepest = ::open (bytes ("").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE (deepest, 0);
    const auto top = ::dup (deepest);

    for (size_t length = bytes ("").size(); length <= PATH_MAX; length += level.size() + 1)
    {
        ASSERT_EQ (::mkdirat (deepest, level.c_str(), 0755), 0) << std::strerror (errno);
        const auto next = ::openat (deepest, level.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close (deepest);
        deepest = next;
        ASSERT_GE (deepest, 0);
    }

    ASSERT_EQ (::linkat (AT_FDCWD, bytes ("in.wav").c_str(), deepest, "in.wav", 0), 0) << std::strerror (errno);

    const auto result = render_tool::runWithBytes ({ "in.wav", "-o", "out.wav", "--quiet" }, deepest);
    EXPECT_EQ (result.exitCode, 0) << result.output;

    struct stat written {};
    EXPECT_EQ (::fstatat (deepest, "out.wav", &written, 0), 0);
    EXPECT_GT (written.st_size, 3000 * 2 * 2);

    ::close (deepest);
    removeTree (top, level.c_str());
    ::close (top);
}

// Every kind of render writes its outputs through the same all-or-nothing move and reads its
// input with the same checks.
struct RenderKind
{
    const char* name;
    std::vector<std::string> options;
};

const RenderKind renderKinds[] = {
    { "normal", {} },
    { "delta", { "--delta" } },
    { "highQuality", { "--quality", "high" } },
    { "matchLoudness", { "--match-loudness" } },
};

TEST_F (RenderFoldersTest, whenOneOutputCannotBeMovedIntoPlaceNoneIsLeft)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the superuser, to own a file that the renderer, run as nobody, may not replace";

    render_tool::writeAudio (file ("a.wav"), render_tool::makeSignal (2, 3000, 2), 44100.0, 16);
    render_tool::writeAudio (file ("b.wav"), render_tool::makeSignal (2, 3000, 3), 44100.0, 16);
    render_tool::writeAudio (file ("c.wav"), render_tool::makeSignal (2, 3000, 4), 44100.0, 16);

    for (const auto& kind : renderKinds)
    {
        SCOPED_TRACE (kind.name);

        // A shared folder such as /tmp: anyone may add files, only a file's owner may replace it.
        const auto sharedName = juce::String ("shared-") + kind.name;
        const auto shared = file (sharedName);
        ASSERT_TRUE (shared.createDirectory());
        ASSERT_EQ (::chmod (bytes (sharedName).c_str(), 01777), 0);

        // a.wav is nobody's own earlier render, which it may replace; b.wav belongs to the superuser.
        ASSERT_TRUE (shared.getChildFile ("a.wav").replaceWithText ("nobody's earlier a"));
        ASSERT_EQ (::chown (bytes (sharedName + "/a.wav").c_str(), nobody, nobody), 0);
        ASSERT_TRUE (shared.getChildFile ("b.wav").replaceWithText ("root's b"));

        juce::StringArray arguments { bytes ("a.wav"), bytes ("b.wav"), bytes ("c.wav"), "--out-dir", bytes (sharedName),
                                      "--force", "--quiet" };

        for (const auto& option : kind.options)
            arguments.add (option);

        const auto result = render_tool::runAsNobody (arguments);
        const auto message = result.output.trimEnd();

        EXPECT_EQ (result.exitCode, fileFault) << message;
        EXPECT_TRUE (message.startsWith ("velmor-render: cannot move the finished file into place at "
                                         + shared.getChildFile ("b.wav").getFullPathName()))
            << message;
        EXPECT_FALSE (message.containsChar ('\n')) << message;

        // As it was: nobody's file back with its own content, root's untouched, no new file.
        EXPECT_EQ (render_tool::listFiles (shared).joinIntoString (", "), "a.wav, b.wav");
        EXPECT_EQ (shared.getChildFile ("a.wav").loadFileAsString(), "nobody's earlier a");
        EXPECT_EQ (shared.getChildFile ("b.wav").loadFileAsString(), "root's b");
    }
}

// Starts the renderer without waiting for it, so that the test can act while it runs.
pid_t startRenderer (const std::vector<std::string>& arguments, const std::string& outputFile)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);

    const auto child = render_tool::start (arguments, actions);
    posix_spawn_file_actions_destroy (&actions);
    return child;
}

TEST_F (RenderFoldersTest, anInputCutWhileItIsRenderedIsAnError)
{
    // Long enough that rendering takes far longer than the test takes to step in.
    const auto frames = 20 * 48000;

    for (const auto& kind : renderKinds)
    {
        SCOPED_TRACE (kind.name);
        render_tool::writeAudio (file ("long.wav"), render_tool::makeSignal (2, frames, 5), 48000.0, 32);
        const auto fullSize = file ("long.wav").getSize();

        std::vector<std::string> arguments { bytes ("long.wav"), "-o", bytes ("out.wav"), "--block-size", "64", "--quiet" };
        arguments.insert (arguments.end(), kind.options.begin(), kind.options.end());
        const auto renderer = startRenderer (arguments, bytes ("messages.txt"));
        ASSERT_GT (renderer, 0);

        // Once its output's temporary exists the input is open and being read (for a loudness
        // match, read the second time): the renderer is held still while the input is cut to
        // an eighth, then let go on.
        auto stopped = false;

        for (int attempt = 0; attempt < 60000 && ! stopped; ++attempt)
        {
            if (folder.getNumberOfChildFiles (juce::File::findFiles, "out_temp*") > 0)
                stopped = ::kill (renderer, SIGSTOP) == 0;
            else
                std::this_thread::sleep_for (std::chrono::microseconds (500));
        }

        EXPECT_TRUE (stopped) << "the renderer never started its output";
        ASSERT_EQ (::truncate (bytes ("long.wav").c_str(), fullSize / 8), 0);
        ::kill (renderer, SIGCONT);

        int status = 0;
        ASSERT_EQ (::waitpid (renderer, &status, 0), renderer);
        const auto message = file ("messages.txt").loadFileAsString().trimEnd();

        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == fileFault) << message;
        EXPECT_EQ (message, "velmor-render: " + file ("long.wav").getFullPathName() + " changed while it was being rendered");
        EXPECT_EQ (render_tool::listFiles (folder).joinIntoString (", "), "in.wav, long.wav, messages.txt");
    }
}
} // namespace
