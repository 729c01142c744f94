#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <spawn.h>
#include <string>
#include <vector>

class TindleSaturatorAudioProcessor;

/** Runs the built velmor-render program and reads and writes the audio files it works on. */
namespace render_tool
{
struct Result
{
    int exitCode = -1;
    juce::String output; // standard output and standard error together
    std::string bytes;   // the same, as the bytes printed (runWithBytes only)
};

Result run (const juce::StringArray& arguments);

/** The program started in the given working folder. */
Result runIn (const juce::File& folder, const juce::StringArray& arguments);

/** The program run as the user nobody, who owns nothing (the caller must be the superuser). */
Result runAsNobody (const juce::StringArray& arguments);

/** The program, stopped by the system if it writes a file larger than this, so that a fault
    that would write without end cannot fill the disk.
*/
Result runWithFileSizeLimit (juce::int64 largestFileBytes, const juce::StringArray& arguments);

/** The program with arguments as raw bytes (names that are not UTF-8), started in the folder
    open on the given descriptor (or the caller's working folder for -1).
*/
Result runWithBytes (const std::vector<std::string>& arguments, int workingFolder = -1);

/** Starts the program with arguments as raw bytes and the given file actions, without waiting
    for it: its process ID, or -1 with errno set when it could not be started.
*/
pid_t start (const std::vector<std::string>& arguments, const posix_spawn_file_actions_t& actions);

/** Writes a buffer as a WAV, AIFF or FLAC file (by extension) at the given bit depth (32 = float). */
void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int bits);

struct Audio
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
    int bits = 0;
    bool isFloat = false;
};

/** The whole file; fails the calling test when it cannot be read. */
Audio readAudio (const juce::File& file);

/** Noise with a sine under it, different for each seed. */
juce::AudioBuffer<float> makeSignal (int channels, int numSamples, int seed);

/** What the renderer makes of an input with a prepared processor: the input followed by the
    processor's output delay in silence, run in blocks, with that delay cut from the front.
*/
juce::AudioBuffer<float> processAligned (TindleSaturatorAudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                         int blockSize);

/** Every file name under a folder, sorted, so a test can see that nothing was left behind. */
juce::StringArray listFiles (const juce::File& folder);
} // namespace render_tool
