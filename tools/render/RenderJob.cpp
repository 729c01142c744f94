#include "RenderJob.h"

#include "RenderError.h"

#include "core/TindleSaturatorAudioProcessor.h"

namespace
{
[[noreturn]] void fail (const juce::String& message)
{
    throw RenderError (message, RenderError::badFile);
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

void useChannelCount (TindleSaturatorAudioProcessor& processor, int channels)
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor.setBusesLayout (layout);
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

    if (! input.existsAsFile())
        fail ("cannot read " + inputName + ": no such file");

    const auto reader = openInput();

    if (reader->numChannels > 2)
        fail (inputName + " has " + juce::String (reader->numChannels) + " channels: only mono and stereo are supported");

    if (reader->numChannels < 1 || reader->sampleRate <= 0.0)
        fail ("cannot read " + inputName + ": it holds no audio channels");

    channels = static_cast<int> (reader->numChannels);
    sampleRate = reader->sampleRate;

    outputFormat = formats.findFormatForFileExtension (output.getFileExtension());

    if (outputFormat == nullptr)
        throw RenderError ("cannot write " + output.getFullPathName() + ": name it .wav, .aif, .aiff or .flac",
                           RenderError::badCommandLine);

    // A 32-bit integer input comes out as 32-bit float: the formats write 32 bits only as float.
    outputBits = settings.bitDepth.has_value() ? static_cast<int> (*settings.bitDepth)
                                               : static_cast<int> (reader->bitsPerSample);

    if (! outputFormat->getPossibleBitDepths().contains (outputBits))
        throw RenderError ("cannot write " + output.getFileName() + " at " + describeBits (outputBits)
                               + " bits: this format takes --bits " + describeBitChoices (outputFormat->getPossibleBitDepths()),
                           RenderError::badCommandLine);

    if (output.exists() && ! settings.force)
        fail (output.getFullPathName() + " already exists: use --force to replace it");

    if (output.isDirectory())
        fail ("cannot write " + output.getFullPathName() + ": it is a folder");
}

std::unique_ptr<juce::AudioFormatReader> RenderJob::openInput() const
{
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (input));

    if (reader == nullptr)
        fail ("cannot read " + input.getFullPathName() + ": not a WAV, AIFF or FLAC audio file");

    return reader;
}

std::unique_ptr<juce::AudioFormatWriter> RenderJob::createWriter (juce::OutputStream& stream) const
{
    return std::unique_ptr<juce::AudioFormatWriter> (
        outputFormat->createWriterFor (&stream, sampleRate, static_cast<unsigned int> (channels), outputBits, {}, 0));
}

void RenderJob::run()
{
    jassert (outputFormat != nullptr);

    const auto reader = openInput();

    if (static_cast<int> (reader->numChannels) != channels || reader->sampleRate != sampleRate)
        fail (input.getFullPathName() + " changed while waiting to be rendered");

    const auto length = reader->lengthInSamples;

    TindleSaturatorAudioProcessor processor;

    if (settings.state.getSize() > 0)
        processor.setStateInformation (settings.state.getData(), static_cast<int> (settings.state.getSize()));

    settings.assignments.applyTo (processor.apvts);
    useChannelCount (processor, channels);
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (sampleRate, settings.blockSize);
    processor.prepareToPlay (sampleRate, settings.blockSize);

    juce::TemporaryFile temporary (output);
    auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

    if (stream->failedToOpen())
        fail ("cannot write " + output.getFullPathName() + ": " + stream->getStatus().getErrorMessage());

    auto writer = createWriter (*stream);

    if (writer == nullptr)
        fail ("cannot write " + output.getFullPathName() + " as " + outputFormat->getFormatName());

    stream.release(); // the writer owns it now

    juce::AudioBuffer<float> block (channels, settings.blockSize);
    juce::MidiBuffer midi;

    for (juce::int64 position = 0; position < length; position += settings.blockSize)
    {
        const auto numSamples = static_cast<int> (std::min<juce::int64> (settings.blockSize, length - position));

        if (! reader->read (&block, 0, numSamples, position, true, true))
            fail ("cannot read " + input.getFullPathName() + " past sample " + juce::String (position));

        inputLevels.add (block, numSamples);

        // A host's last block is as long as what is left, not padded.
        juce::AudioBuffer<float> hostBlock (block.getArrayOfWritePointers(), channels, 0, numSamples);
        processor.processBlock (hostBlock, midi);

        outputLevels.add (block, numSamples);

        if (! writer->writeFromAudioSampleBuffer (block, 0, numSamples))
            fail ("cannot write " + output.getFullPathName());

        fractionDone = static_cast<double> (position + numSamples) / static_cast<double> (length);
    }

    processor.releaseResources();

    writer.reset(); // completes the file's header

    if (! temporary.overwriteTargetFileWithTemporary())
        fail ("cannot move the finished output into place at " + output.getFullPathName());

    fractionDone = 1.0;
}
