#pragma once

#include "AudioInput.h"
#include "AudioOutput.h"
#include "LoudnessMatch.h"
#include "OutputFile.h"
#include "ParameterAssignments.h"
#include "RenderOptions.h"
#include "SignalLevels.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

/** One input file run offline through its own processor, block by block as a host would,
    into one output file. The output appears only when it is complete.
*/
class RenderJob
{
public:
    struct Settings
    {
        juce::MemoryBlock state;              // a saved state to start from, or empty
        ParameterAssignments assignments;     // applied after the state
        int blockSize = 512;
        std::optional<RenderOptions::BitDepth> bitDepth;  // empty: the input's own
        bool force = false;
        bool keepLatency = false;             // late by the effect's internal delay, as a host records it
        bool matchLoudness = false;           // the output trim that gives the input's loudness
        bool delta = false;                   // write the output less the input
        int rateMultiple = 1;                 // above 1: the chain at that multiple of the rate
    };

    /** The files by the names the user gave, relative ones to the working folder. */
    RenderJob (const std::filesystem::path& input, const std::filesystem::path& output, Settings settings);
    ~RenderJob();

    /** Opens the input and checks that the output can be written as asked; throws a ToolError. */
    void check();

    /** Renders the whole file (after check) into a temporary beside the output; throws a
        ToolError and leaves nothing behind when reading or writing fails, or when the input is
        not the file check saw or changes while it is read.
    */
    void run();

    /** The rendered file (after run), for the batch to move into place with the others. */
    OutputFile& getRendered() const noexcept { return *rendered; }

    /** Frames the input's header announces, and frames the file really holds (fewer when it
        was cut short); only the frames it holds are rendered.
    */
    juce::int64 getFramesInHeader() const noexcept { return framesInHeader; }
    juce::int64 getFramesInFile() const noexcept { return framesInFile; }

    /** How much of the input has been rendered, 0 to 1; safe to read from any thread. */
    double progress() const noexcept { return fractionDone.load(); }

    const std::filesystem::path& getInput() const noexcept { return input; }
    const std::filesystem::path& getOutput() const noexcept { return output; }

    /** A file's name as text, for messages: the bytes the user gave, unchanged when printed. */
    static juce::String nameOf (const std::filesystem::path& file);
    const SignalLevels& getInputLevels() const noexcept { return inputLevels; }
    const SignalLevels& getOutputLevels() const noexcept { return outputLevels; }

    /** With matchLoudness, after run: the trim found and used. */
    const std::optional<LoudnessMatch>& getLoudnessMatch() const noexcept { return loudnessMatch; }

private:
    void checkOutputSize() const;

    /** Opens the input to be read from its start, decoded whole first if it is a FLAC file;
        throws a ToolError when it is not the file check saw, with "when" saying since when.
    */
    std::unique_ptr<AudioInput> openInput (const juce::String& when);

    /** Renders the whole input once, with "output" at outputDb if given and, for a delta, the
        input taken from the output, handing each stretch that is heard to write; measures the
        levels going in and coming out and returns the "output" in dB that was used. */
    float render (AudioInput& reader, std::optional<float> outputDb, bool delta, int pass, int passes,
                  const std::function<void (const juce::AudioBuffer<float>&)>& write);

    const std::filesystem::path input, output;
    const Settings settings;

    // What check found in the input; the file is opened again to render, so that a long list of
    // inputs does not hold a file open each while it waits.
    AudioInput::Format inputFormat;
    AudioInput::Identity inputIdentity;
    AudioOutput::Format outputFormat;
    juce::int64 framesInHeader = 0, framesInFile = 0;

    std::unique_ptr<OutputFile> rendered;

    SignalLevels inputLevels, outputLevels;
    std::optional<LoudnessMatch> loudnessMatch;
    std::atomic<double> fractionDone { 0.0 };

    JUCE_DECLARE_NON_COPYABLE (RenderJob)
};
