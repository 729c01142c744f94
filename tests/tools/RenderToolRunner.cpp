/*
 * Starts the render program as a child process, plainly or through a system tool that first
 * changes its folder, user or file size limit, and hands back its exit code and output. The four
 * ways of starting it differ just in the words put before the arguments and meet in one helper.
 * The other functions make test signals, write and read audio files through one shared format
 * manager, and compute the output to expect from a processor. Trouble is reported to the running
 * test as a failure, not thrown.
 */
#include "RenderToolRunner.h"

#include "core/TindleSaturatorAudioProcessor.h"
#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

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
