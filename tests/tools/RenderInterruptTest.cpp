// Interrupted mid-render, the renderer removes the temporary it was writing and ends by the
// signal it was sent, leaving no output.

#include "RenderToolRunner.h"

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

// Starts the renderer as a child process, polls a scratch folder until a name containing "_temp"
// appears, then sends the case's signal and reads the wait status. Both cases share the folder,
// the input and the listing taken before the loop, so a file left behind by the first would also
// fail the second.
extern char** environ;

namespace
{
struct Case
{
    const char* name;
    int signal;
};

const Case cases[] = { { "interrupt", SIGINT }, { "terminate", SIGTERM } };

bool holdsATemporary (const juce::File& folder)
{
    for (const auto& name : render_tool::listFiles (folder))
        if (name.contains ("_temp"))
            return true;

    return false;
}

TEST (RenderInterrupt, signalRemovesTheTemporaryAndEndsTheProgram)
{
    const auto folder = juce::File::createTempFile ("render-interrupt");
    ASSERT_TRUE (folder.createDirectory());

    // A minute of audio in blocks of one sample: seconds of work, time enough to interrupt.
    const auto input = folder.getChildFile ("long.wav");
    render_tool::writeAudio (input, render_tool::makeSignal (1, 48000 * 60, 3), 48000.0, 16);
    const auto before = render_tool::listFiles (folder);

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);

        const auto output = folder.getChildFile ("out.wav").getFullPathName();
        const auto inputPath = input.getFullPathName();
        // The vector keeps bare pointers into inputPath and output, so both strings must outlive
        // the spawn; the closing nullptr ends the argument list.
        std::vector<const char*> arguments { VELMOR_RENDER_PROGRAM, inputPath.toRawUTF8(), "-o", output.toRawUTF8(),
                                             "--block-size", "1", "--quiet", nullptr };
        pid_t child = 0;
        ASSERT_EQ (posix_spawn (&child, VELMOR_RENDER_PROGRAM, nullptr, nullptr, const_cast<char**> (arguments.data()), environ), 0);

        const auto deadline = juce::Time::getMillisecondCounter() + 60000;

        while (! holdsATemporary (folder) && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (5);

        // A non-fatal check, so that a child which never wrote is still signalled and waited for.
        EXPECT_TRUE (holdsATemporary (folder)) << "the render never started writing";
        ::kill (child, testCase.signal);

        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        // A renderer that cleaned up and then exited with some code of its own would fail here:
        // WIFSIGNALED holds only when a signal ended the process.
        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == testCase.signal) << "status " << status;
        EXPECT_EQ (render_tool::listFiles (folder).joinIntoString (", "), before.joinIntoString (", "));
    }

    folder.deleteRecursively();
}
} // namespace
