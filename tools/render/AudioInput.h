#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <filesystem>
#include <sys/stat.h>
#include <memory>
#include <vector>

/** An audio file read front to back through libsndfile, as float samples.

    Every way the file can fail is a ToolError that names it and says why: a form the library
    does not read, a FLAC stream that does not decode to its end or to its checksum, audio that
    ends before the frames the file was found to hold, and a file that changes while it is open.
*/
class AudioInput
{
public:
    struct Format
    {
        juce::String name;             // "WAV", "AIFF" or "FLAC"
        int channels = 0;
        double sampleRate = 0.0;
        int bits = 0;                  // of each stored sample; 32 for both 32-bit forms
        bool isFloat = false;
        juce::int64 framesInHeader = 0;  // what the header announces
        juce::int64 frames = 0;          // what the file holds, at most what the header announces;
                                         // for FLAC, known for certain only after verify
    };

    /** Which file this is and how it stood when it was opened: a file replaced, cut, grown or
        written to since then differs.
    */
    struct Identity
    {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        struct timespec modified {};

        bool operator== (const Identity& other) const noexcept;
        bool operator!= (const Identity& other) const noexcept { return ! operator== (other); }
    };

    /** Opens the file; throws a ToolError saying why it cannot be read. */
    explicit AudioInput (const std::filesystem::path& file);
    ~AudioInput();

    const Format& getFormat() const noexcept { return format; }
    const Identity& getIdentity() const noexcept { return identity; }

    /** Decodes a FLAC stream to its end, checking every frame and the checksum of the whole,
        and takes the frames it holds from that; a WAV's or AIFF's are known from its size.
        Throws a ToolError for a damaged stream, or one that holds more than its header says.
    */
    void verify();

    /** The next frames, in order, into the buffer's first samples; throws a ToolError when the
        file gives fewer than asked for.
    */
    void read (juce::AudioBuffer<float>& buffer, int numFrames);

    /** Throws a ToolError when the file is no longer as it was when opened. */
    void checkUnchanged() const;

private:
    Identity currentIdentity() const;
    [[noreturn]] void fail (const juce::String& why) const;

    const std::filesystem::path file;
    int descriptor = -1;
    struct SndfileCloser { void operator() (struct sf_private_tag* handle) const; };
    std::unique_ptr<struct sf_private_tag, SndfileCloser> handle;
    Format format;
    Identity identity;
    juce::int64 position = 0;
    bool lengthUnknown = false;
    std::vector<float> interleaved;

    JUCE_DECLARE_NON_COPYABLE (AudioInput)
};
