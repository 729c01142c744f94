#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** What the tests that run real hosts (Ardour, lv2file, GStreamer, Audacity) need: a program
    run to its end with its output in a log, and the audio files they write, compared sample
    for sample.
*/
class HostProgram
{
public:
    /** Runs a command to its end, its output kept in a log file; a command that outlives its
        time is killed. Returns the exit code, or -1 after a kill. */
    static int runLogged (const juce::StringArray& command, const juce::File& log, int timeoutMs);

    /** A WAV file's samples, or nullptr when it cannot be read. */
    static std::unique_ptr<juce::AudioBuffer<float>> readWav (const juce::File& file);

    /** Writes 32-bit floating-point samples. */
    static bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate);

    /** The first sample where two buffers differ, or -1 when they are the same. */
    static int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);
};
