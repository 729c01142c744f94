#include "AudioOutput.h"

#include "NativeText.h"
#include "ToolError.h"

#include <sndfile.h>

namespace
{
// Room for everything the library writes before and after the audio of a WAV (its format,
// fact and peak chunks take well under this), so that the RIFF size never wraps.
constexpr juce::int64 largestWavHeader = 4096;
constexpr juce::int64 largestRiffSize = 0xffffffffLL;

int bytesPerSample (int bits)
{
    return bits / 8;
}

juce::int64 audioBytes (const AudioOutput::Format& format)
{
    return format.frames * format.channels * bytesPerSample (format.bits);
}

int libraryFormat (const AudioOutput::Format& format)
{
    const auto subtype = format.bits == 32 ? SF_FORMAT_FLOAT
                         : format.bits == 24 ? SF_FORMAT_PCM_24
                         : format.bits == 16 ? SF_FORMAT_PCM_16
                         : (format.name == "WAV" ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_S8);

    if (format.name == "AIFF")
        return SF_FORMAT_AIFF | subtype;

    if (format.name == "FLAC")
        return SF_FORMAT_FLAC | subtype;

    return (AudioOutput::needsRf64 (audioBytes (format)) ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | subtype;
}

// The library's file operations, onto the OutputFile.
sf_count_t fileLength (void* file)
{
    return static_cast<OutputFile*> (file)->getLength();
}

sf_count_t seekFile (sf_count_t offset, int whence, void* data)
{
    auto& file = *static_cast<OutputFile*> (data);
    const auto base = whence == SEEK_CUR ? file.getPosition() : (whence == SEEK_END ? file.getLength() : 0);
    return file.seek (base + offset) ? file.getPosition() : -1;
}

sf_count_t readFile (void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t writeFile (const void* bytes, sf_count_t count, void* file)
{
    return static_cast<OutputFile*> (file)->writeBytes (bytes, static_cast<size_t> (count)) ? count : 0;
}

sf_count_t tellFile (void* file)
{
    return static_cast<OutputFile*> (file)->getPosition();
}

SF_VIRTUAL_IO virtualFile { fileLength, seekFile, readFile, writeFile, tellFile };
} // namespace

juce::String AudioOutput::formatNameFor (const std::filesystem::path& file)
{
    const auto extension = NativeText::fromBytes (file.extension().native()).toLowerCase();

    if (extension == ".wav")
        return "WAV";

    if (extension == ".aif" || extension == ".aiff")
        return "AIFF";

    return extension == ".flac" ? "FLAC" : juce::String();
}

juce::Array<int> AudioOutput::bitDepthsFor (const juce::String& formatName)
{
    if (formatName == "FLAC")
        return { 16, 24 };

    return { 8, 16, 24, 32 };
}

bool AudioOutput::needsRf64 (juce::int64 bytes) noexcept
{
    return bytes > largestRiffSize - largestWavHeader;
}

juce::String AudioOutput::checkSize (const Format& format)
{
    // An AIFF's FORM size is 32 bits as well, and it has no larger form.
    if (format.name == "AIFF" && audioBytes (format) > largestRiffSize - largestWavHeader)
        return "it would hold " + juce::String (audioBytes (format)) + " bytes of audio, more than an AIFF file can "
               "(4 GiB): write a .wav or .flac";

    return {};
}

void AudioOutput::SndfileCloser::operator() (SNDFILE* closing) const
{
    sf_close (closing);
}

AudioOutput::AudioOutput (OutputFile& outputFile, const Format& outputFormat) : file (outputFile), format (outputFormat)
{
    SF_INFO info {};
    info.samplerate = juce::roundToInt (format.sampleRate);
    info.channels = format.channels;
    info.format = libraryFormat (format);

    handle.reset (sf_open_virtual (&virtualFile, SFM_WRITE, &info, &file));

    if (handle == nullptr)
        throw ToolError ("cannot write " + NativeText::fromBytes (file.getTarget().native()) + " as " + format.name + ": "
                             + juce::String (sf_strerror (nullptr)).trimCharactersAtEnd ("."),
                         ToolError::badFile);

    // Samples beyond full scale are held at it, as a converter does, instead of wrapping round.
    sf_command (handle.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);

    // The peak chunk carries the time it was written: without it the same render gives the same
    // bytes whenever it is made.
    sf_command (handle.get(), SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
}

AudioOutput::~AudioOutput() = default;

void AudioOutput::write (const juce::AudioBuffer<float>& buffer)
{
    const auto frames = buffer.getNumSamples();
    interleaved.resize (static_cast<size_t> (frames * format.channels));

    for (int channel = 0; channel < format.channels; ++channel)
    {
        const auto* in = buffer.getReadPointer (channel);

        for (int frame = 0; frame < frames; ++frame)
            interleaved[static_cast<size_t> (frame * format.channels + channel)] = in[frame];
    }

    if (sf_writef_float (handle.get(), interleaved.data(), frames) != frames)
        fail();
}

void AudioOutput::finish()
{
    if (sf_close (handle.release()) != SF_ERR_NO_ERROR)
        fail();
}

void AudioOutput::fail() const
{
    // The file's own reason (a full disk, say) comes first; the library's only when it has none.
    file.finish();
    throw ToolError ("cannot write " + NativeText::fromBytes (file.getTarget().native()) + " as " + format.name,
                     ToolError::badFile);
}
