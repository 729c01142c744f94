#include "AudioInput.h"

#include "NativeText.h"
#include "ToolError.h"

#include <FLAC/stream_decoder.h>
#include <sndfile.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// Frames read from the library per call, to keep its interleaved copy small.
constexpr int framesPerRead = 4096;

juce::String nameOf (const std::filesystem::path& file)
{
    return NativeText::fromBytes (file.native());
}

juce::String formatName (int format)
{
    switch (format & SF_FORMAT_TYPEMASK)
    {
        case SF_FORMAT_WAV:
        case SF_FORMAT_WAVEX:
        case SF_FORMAT_RF64:
            return "WAV";
        case SF_FORMAT_AIFF:
            return "AIFF";
        case SF_FORMAT_FLAC:
            return "FLAC";
        default:
            return {};
    }
}

// The stored sample width; forms without one (compressed or companded) decode to 16 bits.
int bitsOf (int format)
{
    switch (format & SF_FORMAT_SUBMASK)
    {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
            return 8;
        case SF_FORMAT_PCM_24:
            return 24;
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT:
            return 32;
        case SF_FORMAT_DOUBLE:
            return 64;
        default:
            return 16;
    }
}

// The frames a header announces: its audio chunk's size where it has one, which the library
// itself trims to what the file holds.
juce::int64 framesAnnounced (SNDFILE* handle, const SF_INFO& info)
{
    const auto bytesPerSample = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_24 ? 3 : bitsOf (info.format) / 8;
    const auto type = info.format & SF_FORMAT_TYPEMASK;
    const char* chunk = type == SF_FORMAT_AIFF ? "SSND" : (type == SF_FORMAT_WAV || type == SF_FORMAT_WAVEX ? "data" : nullptr);

    if (chunk == nullptr || (info.format & SF_FORMAT_SUBMASK) > SF_FORMAT_DOUBLE || info.channels <= 0)
        return info.frames;

    SF_CHUNK_INFO wanted {};
    std::strcpy (wanted.id, chunk);
    wanted.id_size = 4;
    SF_CHUNK_INFO found {};
    auto* const chunks = sf_get_chunk_iterator (handle, &wanted);

    if (chunks == nullptr || sf_get_chunk_size (chunks, &found) != SF_ERR_NO_ERROR)
        return info.frames;

    // An AIFF's sound chunk begins with eight bytes of offset and block size.
    const auto audioBytes = static_cast<juce::int64> (found.datalen) - (type == SF_FORMAT_AIFF ? 8 : 0);
    return std::max<juce::int64> (info.frames, audioBytes / (bytesPerSample * info.channels));
}

juce::String systemError (int error)
{
    return juce::String (std::strerror (error)).toLowerCase();
}
} // namespace

bool AudioInput::Identity::operator== (const Identity& other) const noexcept
{
    return device == other.device && inode == other.inode && size == other.size
           && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

void AudioInput::SndfileCloser::operator() (SNDFILE* closing) const
{
    sf_close (closing);
}

AudioInput::AudioInput (const std::filesystem::path& fileToRead) : file (fileToRead)
{
    // Without waiting for a writer, should it be a pipe.
    descriptor = ::open (file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);

    if (descriptor < 0)
        fail (errno == ENOENT ? juce::String ("no such file") : systemError (errno));

    ::fcntl (descriptor, F_SETFL, ::fcntl (descriptor, F_GETFL) & ~O_NONBLOCK);

    identity = currentIdentity();

    // A pipe or a device cannot be read twice, nor its length known before the end.
    struct stat status {};

    if (::fstat (descriptor, &status) != 0 || ! S_ISREG (status.st_mode))
        fail (S_ISDIR (status.st_mode) ? "it is a folder" : "not a regular file (give the audio file itself)");

    SF_INFO info {};
    handle.reset (sf_open_fd (descriptor, SFM_READ, &info, SF_FALSE));

    if (handle == nullptr)
    {
        const auto reason = juce::String (sf_strerror (nullptr)).trimCharactersAtEnd (".");
        fail (reason.contains ("not recognised") || reason.contains ("unknown format")
                  ? juce::String ("not a WAV, AIFF or FLAC audio file")
                  : reason.substring (0, 1).toLowerCase() + reason.substring (1));
    }

    format.name = formatName (info.format);

    if (format.name.isEmpty())
        fail ("not a WAV, AIFF or FLAC audio file");

    format.bits = bitsOf (info.format);
    format.isFloat = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT || (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_DOUBLE;

    if (format.bits > 32)
        fail ("it holds " + juce::String (format.bits) + "-bit samples: the renderer reads up to 32 bits "
              "(convert it to 32-bit float)");

    format.channels = info.channels;
    format.sampleRate = info.samplerate;
    format.frames = info.frames;
    format.framesInHeader = framesAnnounced (handle.get(), info);

    // A FLAC stream may leave its length out (a streaming encoder does): it is known once the
    // stream is decoded.
    lengthUnknown = format.name == "FLAC" && info.frames == SF_COUNT_MAX;

    if (lengthUnknown)
        format.frames = format.framesInHeader = 0;

    if (format.channels < 1 || format.sampleRate <= 0.0)
        fail ("it holds no audio channels");

    // Outside the range the library scales floats to is left as it is: a float file may be hot.
    sf_command (handle.get(), SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
}

AudioInput::~AudioInput()
{
    handle.reset();

    if (descriptor >= 0)
        ::close (descriptor);
}

AudioInput::Identity AudioInput::currentIdentity() const
{
    struct stat status {};

    if (::fstat (descriptor, &status) != 0)
        return {};

    return { status.st_dev, status.st_ino, status.st_size, status.st_mtim };
}

void AudioInput::fail (const juce::String& why) const
{
    throw ToolError ("cannot read " + nameOf (file) + ": " + why, ToolError::badFile);
}

void AudioInput::verify()
{
    if (format.name != "FLAC")
        return;

    struct Decoding
    {
        juce::int64 frames = 0;
        juce::String damage;
    } decoding;

    const auto write = [] (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const*, void* data)
    {
        static_cast<Decoding*> (data)->frames += frame->header.blocksize;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };
    const auto error = [] (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* data)
    {
        auto& found = *static_cast<Decoding*> (data);

        if (found.damage.isEmpty())
            found.damage = "it is damaged after frame " + juce::String (found.frames) + " ("
                           + juce::String (FLAC__StreamDecoderErrorStatusString[status])
                                 .fromLastOccurrenceOf ("_STATUS_", false, false)
                                 .replaceCharacter ('_', ' ')
                                 .toLowerCase()
                           + ")";
    };

    const std::unique_ptr<FLAC__StreamDecoder, void (*) (FLAC__StreamDecoder*)> decoder (FLAC__stream_decoder_new(),
                                                                                          FLAC__stream_decoder_delete);
    // A second descriptor shares the file's position with the library's reader: it is put back
    // where the library left it.
    const auto libraryPosition = ::lseek (descriptor, 0, SEEK_CUR);
    auto* const stream = decoder == nullptr ? nullptr : ::fdopen (::dup (descriptor), "rb");

    if (stream == nullptr)
        fail (systemError (errno));

    std::rewind (stream);
    FLAC__stream_decoder_set_md5_checking (decoder.get(), true);

    if (FLAC__stream_decoder_init_FILE (decoder.get(), stream, write, nullptr, error, &decoding) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
    {
        std::fclose (stream);
        fail ("the FLAC decoder cannot start on it");
    }

    const auto decoded = FLAC__stream_decoder_process_until_end_of_stream (decoder.get()) != 0;
    const auto matches = FLAC__stream_decoder_finish (decoder.get()) != 0; // closes the stream
    ::lseek (descriptor, libraryPosition, SEEK_SET);

    if (decoding.damage.isNotEmpty())
        fail (decoding.damage);

    if (! decoded)
        fail ("it is damaged after frame " + juce::String (decoding.frames));

    if (! matches)
        fail ("its audio does not match the checksum in its header: it is damaged");

    if (lengthUnknown)
        format.framesInHeader = decoding.frames;

    if (decoding.frames > format.framesInHeader)
        fail ("it holds " + juce::String (decoding.frames) + " frames, but its header says "
              + juce::String (format.framesInHeader) + " (write it again with a FLAC encoder)");

    format.frames = decoding.frames;
}

void AudioInput::read (juce::AudioBuffer<float>& buffer, int numFrames)
{
    jassert (buffer.getNumChannels() >= format.channels && buffer.getNumSamples() >= numFrames);
    interleaved.resize (static_cast<size_t> (framesPerRead * format.channels));

    for (int done = 0; done < numFrames;)
    {
        const auto wanted = std::min (framesPerRead, numFrames - done);
        const auto got = sf_readf_float (handle.get(), interleaved.data(), wanted);

        if (got != wanted)
        {
            checkUnchanged();
            const auto why = juce::String (sf_strerror (handle.get())).trimCharactersAtEnd (".");
            fail ("it ends at frame " + juce::String (position + juce::jmax<sf_count_t> (0, got)) + " of "
                  + juce::String (format.frames) + (sf_error (handle.get()) != SF_ERR_NO_ERROR ? " (" + why + ")" : juce::String()));
        }

        for (int channel = 0; channel < format.channels; ++channel)
        {
            auto* const out = buffer.getWritePointer (channel, done);

            for (int frame = 0; frame < wanted; ++frame)
                out[frame] = interleaved[static_cast<size_t> (frame * format.channels + channel)];
        }

        done += wanted;
        position += wanted;
    }
}

void AudioInput::checkUnchanged() const
{
    struct stat named {};
    const auto replaced = ::stat (file.c_str(), &named) != 0 || named.st_ino != identity.inode || named.st_dev != identity.device;

    if (replaced || currentIdentity() != identity)
        throw ToolError (nameOf (file) + " changed while it was being rendered", ToolError::badFile);
}
