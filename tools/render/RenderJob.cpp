#include "RenderJob.h"

#include "ToolError.h"

#include "DelayedInput.h"
#include "RenderChain.h"
#include "dsp/ExactlyEqual.h"

#include <FLAC/stream_decoder.h>

#include <cstring>
#include <filesystem>

namespace
{
[[noreturn]] void fail (const juce::String& message)
{
    throw ToolError (message, ToolError::badFile);
}

juce::String describeBits (int bits)
{
    return bits == 32 ? juce::String ("32f") : juce::String (bits);
}

juce::String describeBitChoices (const juce::Array<int>& bits)
{
    juce::StringArray words;

    for (auto depth : bits)
        if (depth == 16 || depth == 24 || depth == 32)
            words.add (describeBits (depth));

    return words.joinIntoString (" or ");
}

// Why a file that exists gives no reader, from its first bytes: the format's own readers
// only say no.
juce::String describeUnreadable (const juce::File& file)
{
    juce::FileInputStream stream (file);

    if (stream.failedToOpen())
        return stream.getStatus().getErrorMessage().toLowerCase();

    char header[12] {};

    if (stream.read (header, sizeof (header)) < static_cast<int> (sizeof (header)))
        return "too short to be an audio file";

    const auto isWave = (std::memcmp (header, "RIFF", 4) == 0 || std::memcmp (header, "RF64", 4) == 0)
                        && std::memcmp (header + 8, "WAVE", 4) == 0;

    while (isWave && ! stream.isExhausted())
    {
        char chunk[4] {};
        stream.read (chunk, 4);
        const auto chunkSize = static_cast<juce::uint32> (stream.readInt());

        if (std::memcmp (chunk, "fmt ", 4) == 0)
        {
            stream.skipNextBytes (14);
            const auto bits = stream.readShort();

            if (bits > 32)
                return "it holds " + juce::String (bits) + "-bit samples: the renderer reads up to 32 bits "
                       "(convert it to 32-bit float)";

            return "a WAV file in a form the renderer cannot read";
        }

        stream.skipNextBytes (chunkSize + (chunkSize & 1));
    }

    return "not a WAV, AIFF or FLAC audio file";
}

// The frames a FLAC file really decodes to, up to the number its header claims. An honest
// file is settled by one seek to its last frame; only a file that fails that is decoded whole.
juce::int64 countFlacFrames (const juce::File& file, juce::int64 claimed)
{
    struct Count
    {
        juce::int64 frames = 0;
    };

    const auto decode = [&file] (bool seekToLast, juce::int64 last, Count& count)
    {
        const auto write = [] (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const*, void* data)
        {
            static_cast<Count*> (data)->frames += frame->header.blocksize;
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        };
        const auto error = [] (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {};

        const std::unique_ptr<FLAC__StreamDecoder, void (*) (FLAC__StreamDecoder*)> decoder (FLAC__stream_decoder_new(),
                                                                                              FLAC__stream_decoder_delete);

        if (decoder == nullptr
            || FLAC__stream_decoder_init_file (decoder.get(), file.getFullPathName().toRawUTF8(), write, nullptr, error, &count)
                   != FLAC__STREAM_DECODER_INIT_STATUS_OK)
            return false;

        const auto done = seekToLast ? FLAC__stream_decoder_seek_absolute (decoder.get(), static_cast<FLAC__uint64> (last))
                                     : FLAC__stream_decoder_process_until_end_of_stream (decoder.get());
        FLAC__stream_decoder_finish (decoder.get());
        return done != 0;
    };

    Count ignored, count;

    if (claimed == 0 || decode (true, claimed - 1, ignored))
        return claimed;

    decode (false, 0, count);
    return std::min (count.frames, claimed);
}

} // namespace

RenderJob::RenderJob (const juce::File& inputFile, const juce::File& outputFile, Settings jobSettings,
                      juce::AudioFormatManager& formatManager)
    : input (inputFile), output (outputFile), settings (std::move (jobSettings)), formats (formatManager)
{
}

RenderJob::~RenderJob() = default;

void RenderJob::check()
{
    const auto inputName = input.getFullPathName();

    if (input.isDirectory())
        fail ("cannot read " + inputName + ": it is a folder");

    if (! input.exists())
        fail ("cannot read " + inputName + ": no such file");

    // A pipe or a device cannot be read twice, nor its length known before the end.
    std::error_code error;

    if (! std::filesystem::is_regular_file (inputName.toStdString(), error))
        fail ("cannot read " + inputName + ": not a regular file (give the audio file itself)");

    const auto reader = openInput();

    if (reader->numChannels > 2)
        fail (inputName + " has " + juce::String (reader->numChannels) + " channels: only mono and stereo are supported");

    if (reader->numChannels < 1 || reader->sampleRate <= 0.0)
        fail ("cannot read " + inputName + ": it holds no audio channels");

    channels = static_cast<int> (reader->numChannels);
    sampleRate = reader->sampleRate;
    framesInHeader = reader->lengthInSamples;
    framesInFile = countFramesPresent (*reader);

    outputFormat = formats.findFormatForFileExtension (output.getFileExtension());

    if (outputFormat == nullptr)
        throw ToolError ("cannot write " + output.getFullPathName() + ": name it .wav, .aif, .aiff or .flac",
                         ToolError::badCommandLine);

    // A 32-bit integer input comes out as 32-bit float: the formats write 32 bits only as float.
    outputBits = settings.bitDepth.has_value() ? static_cast<int> (*settings.bitDepth)
                                               : static_cast<int> (reader->bitsPerSample);

    if (! outputFormat->getPossibleBitDepths().contains (outputBits))
        throw ToolError ("cannot write " + output.getFileName() + " at " + describeBits (outputBits)
                             + " bits: this format takes --bits " + describeBitChoices (outputFormat->getPossibleBitDepths()),
                         ToolError::badCommandLine);

    if (output.exists() && ! settings.force)
        fail (output.getFullPathName() + " already exists: use --force to replace it");

    if (output.isDirectory())
        fail ("cannot write " + output.getFullPathName() + ": it is a folder");
}

std::unique_ptr<juce::AudioFormatReader> RenderJob::openInput() const
{
    // By content, not by name: a WAV named .dat is still a WAV.
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (input.createInputStream()));

    if (reader == nullptr)
        fail ("cannot read " + input.getFullPathName() + ": " + describeUnreadable (input));

    return reader;
}

juce::int64 RenderJob::countFramesPresent (const juce::AudioFormatReader& reader) const
{
    // A header may announce more frames than follow it, which the format's reader would give
    // as silence. Mapping a WAV's or AIFF's announced frames maps only those the file holds.
    for (auto* format : formats)
    {
        if (format->getFormatName() != reader.getFormatName())
            continue;

        if (dynamic_cast<juce::FlacAudioFormat*> (format) != nullptr)
            return countFlacFrames (input, reader.lengthInSamples);

        const std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format->createMemoryMappedReader (input));

        if (mapped == nullptr)
            return reader.lengthInSamples;

        if (reader.lengthInSamples == 0 || ! mapped->mapEntireFile())
            return 0;

        return mapped->getMappedSection().getEnd();
    }

    return reader.lengthInSamples;
}

std::unique_ptr<juce::AudioFormatWriter> RenderJob::createWriter (std::unique_ptr<juce::OutputStream> stream) const
{
    std::unique_ptr<juce::AudioFormatWriter> writer (
        outputFormat->createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (channels), outputBits, {}, 0));

    if (writer != nullptr)
        stream.release(); // the writer owns it now

    return writer;
}

void RenderJob::run()
{
    jassert (outputFormat != nullptr);

    const auto reader = openInput();

    if (static_cast<int> (reader->numChannels) != channels || ! stm::exactlyEqual (reader->sampleRate, sampleRate))
        fail (input.getFullPathName() + " changed while waiting to be rendered");

    std::optional<float> outputDb;
    const auto passes = settings.matchLoudness ? 2 : 1;

    // The trim is found from a render at the settings as given: the trim is the chain's last
    // stage, a plain gain, so the output's loudness moves by exactly as many decibels.
    if (settings.matchLoudness)
    {
        const auto givenDb = render (*reader, {}, false, 0, passes, [] (const juce::AudioBuffer<float>&) {});
        loudnessMatch = LoudnessMatch::find (inputLevels, outputLevels, givenDb);
        outputDb = loudnessMatch->outputDb;
    }

    auto file = std::make_unique<OutputFile> (output);
    auto writer = createWriter (file->createStream());

    if (writer == nullptr)
        fail ("cannot write " + output.getFullPathName() + " as " + outputFormat->getFormatName());

    render (*reader, outputDb, settings.delta, passes - 1, passes, [&] (const juce::AudioBuffer<float>& heard)
            {
                if (! writer->writeFromAudioSampleBuffer (heard, 0, heard.getNumSamples()))
                {
                    writer.reset();
                    file->finish(); // throws with the reason the bytes did not reach the file
                    fail ("cannot write " + output.getFullPathName());
                }
            });

    // A delta's levels are the delta's; the matched render's are then those the analysis predicts.
    if (loudnessMatch.has_value() && ! settings.delta)
        loudnessMatch->measured (outputLevels);

    writer.reset(); // completes the file's header
    file->finish();
    rendered = std::move (file);
    fractionDone = 1.0;
}

float RenderJob::render (juce::AudioFormatReader& reader, std::optional<float> outputDb, bool delta, int pass, int passes,
                         const std::function<void (const juce::AudioBuffer<float>&)>& write)
{
    RenderChain chain ({ settings.state, settings.assignments, channels, sampleRate, settings.blockSize, settings.rateMultiple, outputDb });

    // The chain's delay is run out with silence after the input and cut from the front, so
    // that output sample n is input sample n, and the whole input is heard.
    const auto chainDelay = chain.getDelaySamples();
    const auto delay = settings.keepLatency ? 0 : chainDelay;
    const auto total = framesInFile + delay;

    inputLevels.start (channels, sampleRate);
    outputLevels.start (channels, sampleRate);
    DelayedInput delayedInput (channels, chainDelay, settings.blockSize);

    juce::AudioBuffer<float> block (channels, settings.blockSize);

    for (juce::int64 position = 0; position < total; position += settings.blockSize)
    {
        const auto numSamples = static_cast<int> (std::min<juce::int64> (settings.blockSize, total - position));
        const auto fromFile = static_cast<int> (juce::jlimit<juce::int64> (0, numSamples, framesInFile - position));

        if (fromFile > 0 && ! reader.read (&block, 0, fromFile, position, true, true))
            fail ("cannot read " + input.getFullPathName() + " past sample " + juce::String (position));

        for (int channel = 0; channel < channels; ++channel)
            block.clear (channel, fromFile, numSamples - fromFile);

        inputLevels.add (block, fromFile);

        // A host's last block is as long as what is left, not padded.
        juce::AudioBuffer<float> hostBlock (block.getArrayOfWritePointers(), channels, 0, numSamples);

        if (delta)
            delayedInput.push (hostBlock);

        chain.process (hostBlock);

        // What the effect adds: the output less the input, lined up as the output is.
        if (delta)
            delayedInput.subtractFrom (hostBlock);

        const auto skipped = static_cast<int> (juce::jlimit<juce::int64> (0, numSamples, delay - position));
        const juce::AudioBuffer<float> heard (block.getArrayOfWritePointers(), channels, skipped, numSamples - skipped);
        outputLevels.add (heard, heard.getNumSamples());

        if (heard.getNumSamples() > 0)
            write (heard);

        fractionDone = (pass + static_cast<double> (position + numSamples) / static_cast<double> (total)) / passes;
    }

    return chain.getOutputDb();
}

void RenderJob::commit()
{
    jassert (rendered != nullptr);
    rendered->commit();
    rendered.reset();
}
