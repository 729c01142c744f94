// The standalone program on a JACK server, as a Linux studio runs it: a private dummy server, the
// program started without a display, and a JACK client of the test's own that plays a sine into
// VELMOR's inputs and records its outputs. What comes back is what velmor-render --keep-latency
// makes of the same input, once the lag of the server's graph is found.

#include "FactoryPresets.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <jack/jack.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int period = 256;
constexpr int channels = 2;

// A program of the test's, ended when the test ends, and with the test if the test dies. It is
// asked to end with SIGTERM: a JACK server killed outright leaves its entry in the user's server
// registry, and the library refuses new servers once the registry is full.
class ChildProgram
{
public:
    ChildProgram (const juce::StringArray& arguments, const juce::StringArray& settings, const juce::File& log)
    {
        // Everything is made before the fork: the child of a process with threads only execs.
        std::vector<std::string> words, environment;
        for (const auto& argument : arguments)
            words.push_back (argument.toStdString());

        for (auto** entry = environ; *entry != nullptr; ++entry)
        {
            const juce::String setting (*entry);
            const auto name = setting.upToFirstOccurrenceOf ("=", true, false);
            if (! std::any_of (settings.begin(), settings.end(), [&] (const juce::String& own) { return own.startsWith (name); }))
                environment.push_back (*entry);
        }

        for (const auto& setting : settings)
            environment.push_back (setting.toStdString());

        std::vector<char*> argv, envp;
        for (auto& word : words)
            argv.push_back (word.data());
        argv.push_back (nullptr);
        for (auto& setting : environment)
            envp.push_back (setting.data());
        envp.push_back (nullptr);

        const auto output = open (log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        pid = fork();

        if (pid == 0)
        {
            prctl (PR_SET_PDEATHSIG, SIGTERM);
            dup2 (output, STDOUT_FILENO);
            dup2 (output, STDERR_FILENO);
            execvpe (argv[0], argv.data(), envp.data());
            _exit (127);
        }

        close (output);
    }

    ~ChildProgram() { stop (SIGTERM); }

    bool isRunning() const { return pid > 0 && waitpid (pid, nullptr, WNOHANG) == 0; }

    /** Sends the signal and waits up to 20 s for the end, then kills. Returns the exit status. */
    int stop (int signalNumber)
    {
        if (pid <= 0)
            return status;

        kill (pid, signalNumber);

        for (int waited = 0; waited < 200 && waitpid (pid, &status, WNOHANG) == 0; ++waited)
            usleep (100'000);

        if (waitpid (pid, &status, WNOHANG) == 0)
        {
            kill (pid, SIGKILL);
            waitpid (pid, &status, 0);
        }

        pid = -1;
        return status;
    }

private:
    pid_t pid = -1;
    int status = -1;
};

template <typename Condition>
bool waitFor (int seconds, Condition condition)
{
    for (int tenth = 0; tenth < seconds * 10; ++tenth)
    {
        if (condition())
            return true;

        usleep (100'000);
    }

    return condition();
}

// Plays a buffer into VELMOR and records the same number of frames back, in the same cycles.
class PlayAndRecord
{
public:
    explicit PlayAndRecord (const juce::AudioBuffer<float>& signalToPlay)
        : signal (signalToPlay), recording (channels, signalToPlay.getNumSamples())
    {
        recording.clear();
        client = jack_client_open ("velmor-test", JackNoStartServer, nullptr);

        if (client == nullptr)
            return;

        for (int channel = 0; channel < channels; ++channel)
        {
            const auto number = juce::String (channel + 1);
            outputs[channel] = jack_port_register (client, ("play_" + number).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
            inputs[channel] = jack_port_register (client, ("record_" + number).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        }

        jack_set_process_callback (client, process, this);
        jack_activate (client);
    }

    ~PlayAndRecord()
    {
        if (client != nullptr)
            jack_client_close (client);
    }

    bool isOpen() const { return client != nullptr; }

    bool connectTo (const juce::String& program)
    {
        for (int channel = 0; channel < channels; ++channel)
        {
            const auto number = juce::String (channel + 1);

            if (jack_connect (client, jack_port_name (outputs[channel]), (program + ":in_" + number).toRawUTF8()) != 0
                || jack_connect (client, (program + ":out_" + number).toRawUTF8(), jack_port_name (inputs[channel])) != 0)
                return false;
        }

        return true;
    }

    int countPorts (const char* pattern, unsigned long flags) const
    {
        const char** ports = jack_get_ports (client, pattern, JACK_DEFAULT_AUDIO_TYPE, flags);
        int count = 0;

        while (ports != nullptr && ports[count] != nullptr)
            ++count;

        jack_free (ports);
        return count;
    }

    void start() { playing = true; }
    bool isDone() const { return position.load() >= signal.getNumSamples(); }
    int getSampleRate() const { return static_cast<int> (jack_get_sample_rate (client)); }

    const juce::AudioBuffer<float>& getRecording() const { return recording; }

private:
    static int process (jack_nframes_t frames, void* self)
    {
        auto& that = *static_cast<PlayAndRecord*> (self);
        const auto start = that.playing ? that.position.load() : that.signal.getNumSamples();
        const auto count = juce::jlimit (0, static_cast<int> (frames), that.signal.getNumSamples() - start);

        for (int channel = 0; channel < channels; ++channel)
        {
            auto* out = static_cast<float*> (jack_port_get_buffer (that.outputs[channel], frames));
            const auto* in = static_cast<const float*> (jack_port_get_buffer (that.inputs[channel], frames));
            std::fill (out, out + frames, 0.0f);

            if (count > 0)
            {
                std::copy_n (that.signal.getReadPointer (channel, start), count, out);
                std::copy_n (in, count, that.recording.getWritePointer (channel, start));
            }
        }

        if (count > 0)
            that.position = start + count;

        return 0;
    }

    const juce::AudioBuffer<float>& signal;
    juce::AudioBuffer<float> recording;
    jack_client_t* client = nullptr;
    jack_port_t* outputs[channels] {};
    jack_port_t* inputs[channels] {};
    std::atomic<bool> playing { false };
    std::atomic<int> position { 0 };
};

// Silence, then a sine on each channel (another pitch on the right): its onset marks the lag.
juce::AudioBuffer<float> makeSine (int frames, int silentFrames)
{
    juce::AudioBuffer<float> buffer (channels, frames);
    buffer.clear();

    for (int channel = 0; channel < channels; ++channel)
        for (int frame = silentFrames; frame < frames; ++frame)
            buffer.setSample (channel, frame, 0.5f * std::sin (2.0 * juce::MathConstants<double>::pi * (220.0 + 110.0 * channel)
                                                                * (frame - silentFrames) / sampleRate));

    return buffer;
}

int firstSound (const juce::AudioBuffer<float>& buffer)
{
    for (int frame = 0; frame < buffer.getNumSamples(); ++frame)
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            if (std::abs (buffer.getSample (channel, frame)) > 1.0e-6f)
                return frame;

    return -1;
}

const FactoryPresets::Preset& presetNamed (const char* name)
{
    for (const auto& preset : FactoryPresets::all())
        if (juce::String (preset.name) == name)
            return preset;

    throw std::runtime_error ("no preset of that name");
}

class JackRoundTripTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("velmor-jack");
        ASSERT_TRUE (folder.getChildFile (".config").createDirectory());
        serverName = "velmor-test-" + juce::String (getpid()) + "-" + juce::String (juce::Random::getSystemRandom().nextInt (1'000'000));
        setenv ("JACK_DEFAULT_SERVER", serverName.toRawUTF8(), 1);
        setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
    }

    void TearDown() override
    {
        program.reset();
        server.reset();
        folder.deleteRecursively();
    }

    juce::File folder;
    juce::String serverName;
    std::unique_ptr<ChildProgram> server, program;
};
} // namespace

TEST_F (JackRoundTripTest, theProgramWithoutADisplayPlaysThroughJackAsTheRendererRenders)
{
    server = std::make_unique<ChildProgram> (
        juce::StringArray { "jackd", "--no-realtime", "--sync", "-n", serverName, "-d", "dummy", "-r", "48000",
                            "-p", juce::String (period), "-C", "2", "-P", "2" },
        juce::StringArray(), folder.getChildFile ("jackd.log"));

    ASSERT_TRUE (waitFor (20, [] {
        auto* probe = jack_client_open ("velmor-probe", JackNoStartServer, nullptr);
        return probe != nullptr && jack_client_close (probe) == 0;
    })) << folder.getChildFile ("jackd.log").loadFileAsString();

    // The program's settings: a preset's state, and the input not muted (the framework mutes it
    // by default in case a microphone feeds the speakers).
    const auto& preset = presetNamed ("Tube Preamp");
    const juce::MemoryBlock state (preset.state, preset.stateSize);
    const auto stateFile = folder.getChildFile ("preset.state");
    ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));
    {
        juce::PropertiesFile settings (folder.getChildFile (".config/VELMOR.settings"), {});
        settings.setValue ("filterState", state.toBase64Encoding());
        settings.setValue ("shouldMuteInput", false);
        ASSERT_TRUE (settings.save());
    }

    program = std::make_unique<ChildProgram> (
        juce::StringArray { VELMOR_STANDALONE_PROGRAM },
        // Under AddressSanitizer the display libraries the framework tried and unloaded leak
        // under no library's name (see StandaloneWithoutDisplayTest.sh).
        juce::StringArray { "DISPLAY=none", "HOME=" + folder.getFullPathName(), "XDG_CONFIG_HOME=" + folder.getFullPathName() + "/.config",
                            "ASAN_OPTIONS=" + juce::SystemStats::getEnvironmentVariable ("ASAN_OPTIONS", {}) + ":detect_leaks=0" },
        folder.getChildFile ("program.log"));

    const auto signal = makeSine (static_cast<int> (sampleRate), 4800);
    PlayAndRecord client (signal);
    ASSERT_TRUE (client.isOpen());
    ASSERT_EQ (client.getSampleRate(), static_cast<int> (sampleRate));

    // Two inputs and two outputs under the program's name, once it has opened the server.
    ASSERT_TRUE (waitFor (30, [&] { return client.countPorts ("^VELMOR:in_", JackPortIsInput) == channels
                                          && client.countPorts ("^VELMOR:out_", JackPortIsOutput) == channels; }))
        << folder.getChildFile ("program.log").loadFileAsString();

    ASSERT_TRUE (client.connectTo ("VELMOR"));
    client.start();
    ASSERT_TRUE (waitFor (60, [&] { return client.isDone(); }));
    EXPECT_TRUE (program->isRunning());

    // The renderer on the same input, late by the effect's internal delay as a host hears it.
    const auto input = folder.getChildFile ("sine.wav");
    const auto rendered = folder.getChildFile ("rendered.wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> stream (input.createOutputStream().release());
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, channels, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples()));
    }

    juce::ChildProcess renderer;
    ASSERT_TRUE (renderer.start (juce::StringArray { VELMOR_RENDER_PROGRAM, input.getFullPathName(), "-o", rendered.getFullPathName(),
                                                     "--state", stateFile.getFullPathName(), "--keep-latency", "--block-size",
                                                     juce::String (period), "--quiet" }));
    const auto renderOutput = renderer.readAllProcessOutput();
    ASSERT_TRUE (renderer.waitForProcessToFinish (60'000));
    ASSERT_EQ (renderer.getExitCode(), 0u) << renderOutput;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (rendered.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> expected (channels, static_cast<int> (reader->lengthInSamples));
    reader->read (&expected, 0, expected.getNumSamples(), 0, true, true);

    // The lag is where the recorded sound begins against where the rendered one does.
    const auto& recorded = client.getRecording();
    const auto expectedStart = firstSound (expected);
    const auto recordedStart = firstSound (recorded);
    ASSERT_GE (expectedStart, 4800);
    ASSERT_GE (recordedStart, expectedStart) << "nothing came back from VELMOR";
    const auto lag = recordedStart - expectedStart;
    ASSERT_LT (lag, 16 * period);

    const auto compared = recorded.getNumSamples() - lag;
    ASSERT_GT (compared, static_cast<int> (sampleRate) / 2);
    float largestDifference = 0.0f;

    for (int channel = 0; channel < channels; ++channel)
        for (int frame = 0; frame < compared; ++frame)
            largestDifference = juce::jmax (largestDifference, std::abs (recorded.getSample (channel, frame + lag) - expected.getSample (channel, frame)));

    EXPECT_LT (largestDifference, 1.0e-5f) << "lag " << lag;
    // The preset was heard: its output is no copy of the input.
    EXPECT_GT (std::abs (expected.getSample (0, 20000) - signal.getSample (0, 20000)), 1.0e-3f);

    EXPECT_EQ (program->stop (SIGINT), 0) << folder.getChildFile ("program.log").loadFileAsString();
}
