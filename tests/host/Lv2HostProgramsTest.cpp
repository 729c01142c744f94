// Real LV2 hosts that Debian 12 ships, each processing a file through the built bundle:
// lv2file, GStreamer's lv2 element (gst-launch-1.0) and Audacity 3.2 through its scripting
// pipe. Each result must equal velmor-render --keep-latency on the same input, sample for
// sample. lv2proc offers no feature and takes no event port: it must get past its feature
// check and refuse the event port, as it refuses every plug-in with one.
#include "host/HostProgram.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <string>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int programTimeoutMs = 120000;

const juce::File bundle { VELMOR_LV2_BUNDLE };

juce::String lv2Path() { return bundle.getParentDirectory().getFullPathName(); }

/** One second of two tones per channel and a little noise, loud enough to saturate. */
juce::AudioBuffer<float> testSignal()
{
    juce::AudioBuffer<float> signal (2, static_cast<int> (sampleRate));
    juce::Random noise (42);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < signal.getNumSamples(); ++i)
        {
            const auto t = i / sampleRate;
            const auto tones = 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * (channel + 1) * t)
                               + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * (1375.0 + 250.0 * channel) * t);
            signal.setSample (channel, i, static_cast<float> (tones + 0.05 * (noise.nextDouble() - 0.5)));
        }

    return signal;
}

class Lv2HostProgramsTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("velmor-lv2-hosts-" + juce::Uuid().toString());
        folder.createDirectory();
        input = folder.getChildFile ("input.wav");
        expected = folder.getChildFile ("rendered.wav");
        ASSERT_TRUE (HostProgram::writeWav (input, testSignal(), sampleRate));

        const auto log = folder.getChildFile ("render.log");
        ASSERT_EQ (HostProgram::runLogged ({ VELMOR_RENDER_PROGRAM, input.getFullPathName(), "-o", expected.getFullPathName(),
                                             "--bits", "32f", "--keep-latency", "--quiet" },
                                           log, programTimeoutMs), 0)
            << log.loadFileAsString();
    }

    static void TearDownTestSuite() { folder.deleteRecursively(); }

    /** The host's output equals the renderer's, and the effect changed the sound. */
    static void expectTheRenderersOutput (const juce::File& output)
    {
        const auto rendered = HostProgram::readWav (expected);
        const auto hosted = HostProgram::readWav (output);
        const auto original = HostProgram::readWav (input);
        ASSERT_NE (rendered, nullptr);
        ASSERT_NE (hosted, nullptr) << output.getFileName() << " is missing or unreadable";
        ASSERT_EQ (hosted->getNumChannels(), 2);
        ASSERT_EQ (hosted->getNumSamples(), rendered->getNumSamples());
        EXPECT_EQ (HostProgram::firstDifference (*hosted, *rendered), -1) << output.getFileName() << " differs from velmor-render";
        EXPECT_NE (HostProgram::firstDifference (*hosted, *original), -1) << output.getFileName() << " is the input unchanged";
    }

    static int runHost (const juce::StringArray& command, const juce::String& name)
    {
        juce::StringArray withEnvironment { "/usr/bin/env", "DISPLAY=none", "LV2_PATH=" + lv2Path(),
                                            "GST_REGISTRY=" + folder.getChildFile ("gst-registry.bin").getFullPathName() };
        withEnvironment.addArray (command);
        return HostProgram::runLogged (withEnvironment, folder.getChildFile (name + ".log"), programTimeoutMs);
    }

    static juce::String logOf (const juce::String& name) { return folder.getChildFile (name + ".log").loadFileAsString(); }

    static inline juce::File folder, input, expected;
};

TEST_F (Lv2HostProgramsTest, lv2fileProcessesAsTheRenderer)
{
    const auto output = folder.getChildFile ("lv2file.wav");
    ASSERT_EQ (runHost ({ "lv2file", "-i", input.getFullPathName(), "-o", output.getFullPathName(), VELMOR_LV2_URI }, "lv2file"), 0)
        << logOf ("lv2file");
    expectTheRenderersOutput (output);
}

TEST_F (Lv2HostProgramsTest, gstreamerElementProcessesAsTheRenderer)
{
    // GStreamer names the element after the URI, and starts toggled ports at false whatever
    // their default: "enabled" must be set, or the element passes the sound through.
    const auto output = folder.getChildFile ("gstreamer.wav");
    ASSERT_EQ (runHost ({ "gst-launch-1.0", "-q", "filesrc", "location=" + input.getFullPathName(), "!", "wavparse", "!",
                          "audioconvert", "!", "urn-velmor-velmor", "enabled=true", "!", "audioconvert", "!",
                          "audio/x-raw,format=F32LE", "!", "wavenc", "!", "filesink", "location=" + output.getFullPathName() },
                        "gstreamer"), 0)
        << logOf ("gstreamer");
    expectTheRenderersOutput (output);
}

TEST_F (Lv2HostProgramsTest, lv2procGetsPastItsFeatureCheck)
{
    const auto output = folder.getChildFile ("lv2proc.wav");
    runHost ({ "lv2proc", "-i", input.getFullPathName(), "-o", output.getFullPathName(), VELMOR_LV2_URI }, "lv2proc");
    const auto log = logOf ("lv2proc");
    EXPECT_FALSE (log.contains ("requires features")) << log;
    EXPECT_TRUE (log.contains ("port 'in' has a port type this program does not understand")) << log;
}

//==============================================================================
/** Audacity 3.2, started with a home of its own on the caller's display, its scripting
    module on. Audacity dies with the test program. */
class Audacity
{
public:
    explicit Audacity (const juce::File& homeIn) : home (homeIn)
    {
        const auto pid = fork();

        if (pid == 0)
        {
            prctl (PR_SET_PDEATHSIG, SIGKILL);
            const auto log = home.getChildFile ("audacity.log").getFullPathName();
            freopen (log.toRawUTF8(), "a", stdout);
            freopen (log.toRawUTF8(), "a", stderr);
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
            setenv ("LV2_PATH", lv2Path().toRawUTF8(), 1);
            execlp ("audacity", "audacity", static_cast<char*> (nullptr));
            _exit (127);
        }

        process = pid;
    }

    ~Audacity()
    {
        if (process > 0)
        {
            kill (process, SIGKILL);
            waitpid (process, nullptr, 0);
        }

        for (const auto& pipe : { toPipe, fromPipe })
            if (pipe >= 0)
                close (pipe);
    }

    /** Waits for the scripting pipes, then sends a command and returns Audacity's answer,
        empty when none came in time. */
    juce::String command (const juce::String& text, int timeoutMs = 60000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

        while (toPipe < 0 && juce::Time::getMillisecondCounter() < deadline)
        {
            toPipe = open (pipeName ("to").toRawUTF8(), O_WRONLY | O_NONBLOCK);

            if (toPipe < 0)
                juce::Thread::sleep (100);
        }

        if (toPipe < 0)
            return {};

        if (fromPipe < 0)
            fromPipe = open (pipeName ("from").toRawUTF8(), O_RDONLY | O_NONBLOCK);

        const auto line = (text + "\n").toStdString();

        if (write (toPipe, line.data(), line.size()) != static_cast<ssize_t> (line.size()))
            return {};

        // An answer ends with an empty line.
        std::string answer;

        while (answer.find ("\n\n") == std::string::npos && juce::Time::getMillisecondCounter() < deadline)
        {
            pollfd readable { fromPipe, POLLIN, 0 };
            poll (&readable, 1, 100);
            char buffer[1024];
            const auto got = read (fromPipe, buffer, sizeof (buffer));

            if (got > 0)
                answer.append (buffer, static_cast<size_t> (got));
        }

        return answer;
    }

    static juce::String pipeName (const char* direction)
    {
        return "/tmp/audacity_script_pipe." + juce::String (direction) + "." + juce::String (static_cast<int> (getuid()));
    }

private:
    juce::File home;
    pid_t process = -1;
    int toPipe = -1, fromPipe = -1;
};

/** A home whose settings turn the scripting module on, take no splash screen, and export
    32-bit floating-point WAV without dither. */
void writeAudacitySettings (const juce::File& home)
{
    const juce::File module ("/usr/lib/audacity/modules/mod-script-pipe.so");
    const auto settings = home.getChildFile (".audacity-data/audacity.cfg");
    settings.getParentDirectory().createDirectory();
    home.getChildFile ("temp").createDirectory();
    settings.replaceWithText ("[GUI]\nShowSplashScreen=0\n"
                              "[Version]\nMajor=3\nMinor=2\nMicro=4\n"
                              "[Directories]\nTempDir=" + home.getChildFile ("temp").getFullPathName() + "\n"
                              // Audacity asks before it loads a module it has not seen at this date.
                              "[Module]\nmod-script-pipe=1\n"
                              "[ModulePath]\nmod-script-pipe=" + module.getFullPathName() + "\n"
                              "[ModuleDateTime]\nmod-script-pipe=" + module.getLastModificationTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n"
                              "[Quality]\nDitherAlgorithmChoice=None\nHQDitherAlgorithmChoice=None\n"
                              // libsndfile's codes: WAV (0x10000) with 32-bit floats (6).
                              "[FileFormats]\nExportFormat_SF1=WAV\n[FileFormats/ExportFormat_SF1_Type]\nWAV_10000=6\n");
}

void forgetOpenProjects (const juce::File& home)
{
    const auto settings = home.getChildFile (".audacity-data/audacity.cfg");
    juce::StringArray lines;
    lines.addLines (settings.loadFileAsString());
    juce::StringArray kept;
    auto inOpenProjects = false;

    for (const auto& line : lines)
    {
        if (line.startsWith ("["))
            inOpenProjects = line == "[ActiveProjects]";

        if (! inOpenProjects)
            kept.add (line);
    }

    settings.replaceWithText (kept.joinIntoString ("\n") + "\n");
    home.getChildFile ("temp").deleteRecursively();
    home.getChildFile ("temp").createDirectory();
}

TEST_F (Lv2HostProgramsTest, audacityAppliesTheEffectAsTheRenderer)
{
    const auto home = folder.getChildFile ("audacity-home");
    writeAudacitySettings (home);

    // Audacity answers no script while it registers plug-ins it has not seen, which its first
    // start in a fresh home does at length; a later start finds them registered. Each start that
    // does not answer is ended, and the next one goes on from what it left.
    std::unique_ptr<Audacity> audacity;
    auto startsLeft = 4;

    for (; startsLeft > 0; --startsLeft)
    {
        unlink (Audacity::pipeName ("to").toRawUTF8());
        unlink (Audacity::pipeName ("from").toRawUTF8());
        forgetOpenProjects (home);
        audacity = std::make_unique<Audacity> (home);

        if (audacity->command ("SelectAll:", 45000).contains ("BatchCommand finished: OK"))
            break;

        audacity.reset();
    }

    ASSERT_NE (audacity, nullptr) << "Audacity answered no script in four starts\n"
                                  << home.getChildFile ("audacity.log").loadFileAsString().getLastCharacters (2000);

    const auto output = folder.getChildFile ("audacity.wav");
    for (const auto& step : { "Import2: Filename=" + input.getFullPathName(),
                              juce::String ("SelectAll:"),
                              juce::String ("VELMOR:"),
                              "Export2: Filename=" + output.getFullPathName() + " NumChannels=2" })
        ASSERT_TRUE (audacity->command (step).contains ("BatchCommand finished: OK")) << step << "\n"
                                                                                      << home.getChildFile ("audacity.log").loadFileAsString().getLastCharacters (2000);

    expectTheRenderersOutput (output);
}
} // namespace
