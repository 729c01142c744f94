#include "RenderToolRunner.h"

#include "core/TindleSaturatorAudioProcessor.h"
#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace render_tool
{
namespace
{
// The manager lives for the whole test program. Formats are registered on the first call alone, as
// registering them again would add duplicates.
juce::AudioFormatManager& formats()
{
    static juce::AudioFormatManager manager;

    if (manager.getNumKnownFormats() == 0)
        manager.registerBasicFormats();

    return manager;
}

// The arguments go to the program as they are, without a shell, so spaces and quotes in paths need
// no escaping.
Result runCommand (const juce::StringArray& command)
{
    juce::ChildProcess process;
    Result result;

    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        // ADD_FAILURE marks the test as failed but lets it go on, because an ASSERT macro cannot
        // return from a function with a result. The caller then sees exit code -1.
        ADD_FAILURE() << "could not start " << VELMOR_RENDER_PROGRAM;
        return result;
    }

    // Reading comes before waiting: a program that fills the pipe would otherwise block on its
    // output while the test waits for it to end.
    result.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (-1);
    result.exitCode = static_cast<int> (process.getExitCode());
    return result;
}
} // namespace

Result run (const juce::StringArray& arguments)
{
    juce::StringArray command { VELMOR_RENDER_PROGRAM };
    command.addArray (arguments);
    return runCommand (command);
}

// env changes folder before it starts the program, so a relative program path would be looked up
// from the new folder.
Result runIn (const juce::File& folder, const juce::StringArray& arguments)
{
    juce::StringArray command { "env", "-C", folder.getFullPathName(), VELMOR_RENDER_PROGRAM };
    command.addArray (arguments);
    return runCommand (command);
}

// Clearing the supplementary groups matters as much as the user and group IDs, since groups kept
// from the superuser could still grant access.
Result runAsNobody (const juce::StringArray& arguments)
{
    // 65534 is nobody and nogroup on Debian.
    juce::StringArray command { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", VELMOR_RENDER_PROGRAM };
    command.addArray (arguments);
    return runCommand (command);
}

Result runWithFileSizeLimit (juce::int64 largestFileBytes, const juce::StringArray& arguments)
{
    juce::StringArray command { "prlimit", "--fsize=" + juce::String (largestFileBytes), VELMOR_RENDER_PROGRAM };
    command.addArray (arguments);
    return runCommand (command);
}

pid_t start (const std::vector<std::string>& arguments, const posix_spawn_file_actions_t& actions)
{
    std::vector<std::string> storage { VELMOR_RENDER_PROGRAM };
    storage.insert (storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;

    for (auto& argument : storage)
        argv.push_back (argument.data());

    argv.push_back (nullptr);
    pid_t child = -1;
    const auto spawned = posix_spawn (&child, argv.front(), &actions, nullptr, argv.data(), environ);

    if (spawned != 0)
    {
        errno = spawned;
        return -1;
    }

    return child;
}

Result runWithBytes (const std::vector<std::string>& arguments, int workingFolder)
{
    Result result;
    int output[2] = { -1, -1 };

    if (pipe2 (output, O_CLOEXEC) != 0)
    {
        ADD_FAILURE() << "no pipe: " << std::strerror (errno);
        return result;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, output[1], STDERR_FILENO);

    if (workingFolder >= 0)
        posix_spawn_file_actions_addfchdir_np (&actions, workingFolder);

    const auto child = start (arguments, actions);
    const auto startError = errno;
    posix_spawn_file_actions_destroy (&actions);
    ::close (output[1]);

    if (child < 0)
    {
        ::close (output[0]);
        ADD_FAILURE() << "could not start " << VELMOR_RENDER_PROGRAM << ": " << std::strerror (startError);
        return result;
    }

    std::string text;
    char buffer[4096];

    for (ssize_t got = 0; (got = ::read (output[0], buffer, sizeof (buffer))) != 0;)
        if (got > 0)
            text.append (buffer, static_cast<size_t> (got));
        else if (errno != EINTR)
            break;

    ::close (output[0]);
    int status = 0;
    ::waitpid (child, &status, 0);
    result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    result.output = juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
    result.bytes = text;
    return result;
}

// An ASSERT that fails here leaves just this function; the calling test runs on.
void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int bits)
{
    auto* format = formats().findFormatForFileExtension (file.getFileExtension());
    ASSERT_NE (format, nullptr) << file.getFullPathName();

    // FileOutputStream appends to an existing file, so an old one has to go first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (stream->openedOk());

    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
        stream.get(), sampleRate, static_cast<unsigned int> (buffer.getNumChannels()), bits, {}, 0));
    ASSERT_NE (writer, nullptr) << file.getFullPathName();
    // The writer owns the stream once it has been created. Releasing it before the check above
    // would leak it when no writer could be made.
    stream.release();

    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()));
}

Audio readAudio (const juce::File& file)
{
    Audio audio;
    std::unique_ptr<juce::AudioFormatReader> reader (formats().createReaderFor (file));

    if (reader == nullptr)
    {
        ADD_FAILURE() << "cannot read " << file.getFullPathName();
        return audio;
    }

    audio.buffer.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&audio.buffer, 0, audio.buffer.getNumSamples(), 0, true, true);
    audio.sampleRate = reader->sampleRate;
    audio.bits = static_cast<int> (reader->bitsPerSample);
    audio.isFloat = reader->usesFloatingPointData;
    return audio;
}

// The noise stays within 0.3 and the sine within 0.5, so no sample exceeds 0.8. The same arguments
// give the same signal again. The sine is shifted by 37 samples from one channel to the next, so
// that swapped channels show.
juce::AudioBuffer<float> makeSignal (int channels, int numSamples, int seed)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    juce::Random random (seed);

    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i,
                              0.3f * (2.0f * random.nextFloat() - 1.0f)
                                  + 0.5f * static_cast<float> (std::sin (0.01 * (seed + 1) * (i + 37 * channel))));

    return buffer;
}

// With 1000 input samples and a delay of 64, 1064 samples are processed and samples 64 to 1063
// become the result, as long as the input. The added silence pushes the last 64 samples out of the
// processor.
juce::AudioBuffer<float> processAligned (TindleSaturatorAudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                         int blockSize)
{
    const auto delay = processor.getOutputDelaySamples();
    juce::AudioBuffer<float> padded (input.getNumChannels(), input.getNumSamples() + delay);
    padded.clear();

    for (int channel = 0; channel < input.getNumChannels(); ++channel)
        padded.copyFrom (channel, 0, input, channel, 0, input.getNumSamples());

    testing_support::processInBlocks (processor, padded, blockSize);

    juce::AudioBuffer<float> aligned (input.getNumChannels(), input.getNumSamples());

    for (int channel = 0; channel < input.getNumChannels(); ++channel)
        aligned.copyFrom (channel, 0, padded, channel, delay, input.getNumSamples());

    return aligned;
}

juce::StringArray listFiles (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getRelativePathFrom (folder));

    // A directory is walked in no fixed order; sorting, with case respected, makes two listings
    // comparable.
    names.sort (false);
    return names;
}
} // namespace render_tool
