#pragma once

#include "OutputFile.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <filesystem>
#include <memory>
#include <vector>

/** An audio file written through libsndfile into an OutputFile: WAV (RF64 when the audio is
    too large for a RIFF header's sizes), AIFF or FLAC, chosen by the file's extension.
*/
class AudioOutput
{
public:
    struct Format
    {
        juce::String name;       // "WAV", "AIFF" or "FLAC"
        int channels = 0;
        double sampleRate = 0.0;
        int bits = 0;            // 32 is floating point
        juce::int64 frames = 0;  // that will be written, to choose the header
    };

    /** "WAV", "AIFF" or "FLAC" by the file's extension, or empty for one the renderer does not write. */
    static juce::String formatNameFor (const std::filesystem::path& file);

    /** The bit depths a format is written at. */
    static juce::Array<int> bitDepthsFor (const juce::String& formatName);

    /** Whether a WAV file of this much audio needs the RF64 header: a RIFF header counts the
        file's bytes in 32 bits, and the header itself takes some of them.
    */
    static bool needsRf64 (juce::int64 audioBytes) noexcept;

    /** Why a file of this format cannot hold this much audio, or empty when it can. */
    static juce::String checkSize (const Format& format);

    /** Starts the file; throws a ToolError when the library refuses. */
    AudioOutput (OutputFile& file, const Format& format);
    ~AudioOutput();

    /** Writes the buffer's samples; throws a ToolError when they do not all reach the file. */
    void write (const juce::AudioBuffer<float>& buffer);

    /** Completes the header and closes the library's handle (the OutputFile stays open);
        throws a ToolError.
    */
    void finish();

private:
    [[noreturn]] void fail() const;

    OutputFile& file;
    const Format format;
    struct SndfileCloser { void operator() (struct sf_private_tag* handle) const; };
    std::unique_ptr<struct sf_private_tag, SndfileCloser> handle;
    std::vector<float> interleaved;

    JUCE_DECLARE_NON_COPYABLE (AudioOutput)
};
