#include "RenderJob.h"

#include "DelayedInput.h"
#include "NativeText.h"
#include "RenderChain.h"
#include "ToolError.h"

#include <sys/stat.h>

namespace
{
// For failures of the files themselves; refusals caused by what the user asked for throw ToolError
// directly with badCommandLine. Being noreturn, it lets callers use a pointer right after the null
// check that calls it.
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
} // namespace

RenderJob::RenderJob (const std::filesystem::path& inputFile, const std::filesystem::path& outputFile, Settings jobSettings)
    : input (inputFile), output (outputFile), settings (std::move (jobSettings))
{
}

RenderJob::~RenderJob() = default;

juce::String RenderJob::nameOf (const std::filesystem::path& file)
{
    return NativeText::fromBytes (file.native());
}

void RenderJob::check()
{
    const auto inputName = nameOf (input);

    {
        const AudioInput reader (input);
        inputFormat = reader.getFormat();
        inputIdentity = reader.getIdentity();
    }

    if (inputFormat.channels > 2)
        fail (inputName + " has " + juce::String (inputFormat.channels) + " channels: only mono and stereo are supported");

    framesInHeader = inputFormat.framesInHeader;
    framesInFile = inputFormat.frames;

    outputFormat.name = AudioOutput::formatNameFor (output);

    if (outputFormat.name.isEmpty())
        throw ToolError ("cannot write " + nameOf (output) + ": name it .wav, .aif, .aiff or .flac", ToolError::badCommandLine);

    // A 32-bit integer input comes out as 32-bit float: the formats write 32 bits only as float.
    outputFormat.bits = settings.bitDepth.has_value() ? static_cast<int> (*settings.bitDepth) : inputFormat.bits;
    outputFormat.channels = inputFormat.channels;
    outputFormat.sampleRate = inputFormat.sampleRate;
    outputFormat.frames = framesInFile;

    if (! AudioOutput::bitDepthsFor (outputFormat.name).contains (outputFormat.bits))
        throw ToolError ("cannot write " + nameOf (output.filename()) + " at " + describeBits (outputFormat.bits)
                             + " bits: this format takes --bits " + describeBitChoices (AudioOutput::bitDepthsFor (outputFormat.name)),
                         ToolError::badCommandLine);

    // A FLAC input's length is certain only once it is decoded, which run does first.
    if (inputFormat.name != "FLAC")
        checkOutputSize();

    struct stat existing {};

    if (::stat (output.c_str(), &existing) == 0)
    {
        if (! settings.force)
            fail (nameOf (output) + " already exists: use --force to replace it");

        if (S_ISDIR (existing.st_mode))
            fail ("cannot write " + nameOf (output) + ": it is a folder");
    }
}

void RenderJob::checkOutputSize() const
{
    if (const auto tooLarge = AudioOutput::checkSize (outputFormat); tooLarge.isNotEmpty())
        fail ("cannot write " + nameOf (output) + ": " + tooLarge);
}

std::unique_ptr<AudioInput> RenderJob::openInput (const juce::String& when)
{
    auto reader = std::make_unique<AudioInput> (input);

    if (reader->getIdentity() != inputIdentity)
        fail (nameOf (input) + " changed " + when);

    // A FLAC file is decoded whole first: only then are its frames known for certain.
    reader->verify();
    framesInHeader = reader->getFormat().framesInHeader;
    framesInFile = reader->getFormat().frames;
    outputFormat.frames = framesInFile;
    checkOutputSize();
    return reader;
}

void RenderJob::run()
{
    jassert (outputFormat.name.isNotEmpty());

    auto reader = openInput ("while waiting to be rendered");

    std::optional<float> outputDb;
    const auto passes = settings.matchLoudness ? 2 : 1;

    // The trim is found from a render at the settings as given: the trim is the chain's last
    // stage, a plain gain, so the output's loudness moves by exactly as many decibels.
    if (settings.matchLoudness)
    {
        const auto givenDb = render (*reader, {}, false, 0, passes, [] (const juce::AudioBuffer<float>&) {});
        loudnessMatch = LoudnessMatch::find (inputLevels, outputLevels, givenDb);
        outputDb = loudnessMatch->outputDb;

        // Read again from the start, and only if it is still the file the trim was found on.
        reader = openInput ("while it was being rendered");
    }

    auto file = std::make_unique<OutputFile> (output);
    AudioOutput writer (*file, outputFormat);

    render (*reader, outputDb, settings.delta, passes - 1, passes,
            [&writer] (const juce::AudioBuffer<float>& heard) { writer.write (heard); });

    // A delta's levels are the delta's; the matched render's are then those the analysis predicts.
    if (loudnessMatch.has_value() && ! settings.delta)
        loudnessMatch->measured (outputLevels);

    writer.finish(); // completes the file's header
    file->finish();
    rendered = std::move (file);
    fractionDone = 1.0;
}

float RenderJob::render (AudioInput& reader, std::optional<float> outputDb, bool delta, int pass, int passes,
                         const std::function<void (const juce::AudioBuffer<float>&)>& write)
{
    const auto channels = inputFormat.channels;
    const auto sampleRate = inputFormat.sampleRate;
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

        if (fromFile > 0)
            reader.read (block, fromFile);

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

    // Read to the end as it was when opened: a file cut or written to meanwhile is refused.
    reader.checkUnchanged();

    return chain.getOutputDb();
}
