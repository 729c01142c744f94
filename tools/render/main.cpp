// velmor-render: runs audio files offline through the same processor as the plug-in.

#include "BatchRender.h"
#include "DemoRender.h"
#include "FactoryPresetLookup.h"
#include "NativeText.h"
#include "OutputFile.h"
#include "ParameterAssignments.h"
#include "ParameterTable.h"
#include "RenderCommandLine.h"
#include "StateFile.h"
#include "ToolError.h"
#include "ToolMain.h"

#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace
{
// Relative paths start from the working directory; getChildFile returns an absolute path
// unchanged.
juce::File fileFromArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// An audio file's name exactly as given: its bytes, and relative to the working folder when
// it was given so, however long the working folder's own name.
std::filesystem::path pathFromArgument (const juce::String& path)
{
    return NativeText::toBytes (path);
}

juce::String nameOf (const std::filesystem::path& file)
{
    return RenderJob::nameOf (file);
}

RenderJob::Settings makeSettings (const RenderOptions& options, const juce::AudioProcessorValueTreeState& parameters,
                                  const juce::StringArray& leadingAssignments)
{
    RenderJob::Settings settings;
    settings.assignments = ParameterAssignments::parse (leadingAssignments, parameters)
                               .followedBy (ParameterAssignments::parse (options.assignments, parameters));

    if (options.stateFile.isNotEmpty())
        settings.state = StateFile::load (fileFromArgument (options.stateFile));

    if (options.presetName.has_value())
        settings.state = FactoryPresetLookup::stateFor (*options.presetName);

    settings.blockSize = options.blockSize;
    settings.bitDepth = options.bitDepth;
    settings.force = options.force;
    settings.keepLatency = options.keepLatency;
    settings.matchLoudness = options.matchLoudness;
    settings.delta = options.delta;
    settings.rateMultiple = options.quality == RenderOptions::Quality::high ? RenderOptions::highQualityRateMultiple : 1;
    return settings;
}

// Repeats the order used by RenderJob::run, state first and assignments second, so the saved state
// matches the settings the audio is rendered with. No audio is processed, so the processor is not
// prepared.
juce::MemoryBlock stateAfter (const RenderJob::Settings& settings)
{
    TindleSaturatorAudioProcessor processor;

    if (settings.state.getSize() > 0)
        processor.setStateInformation (settings.state.getData(), static_cast<int> (settings.state.getSize()));

    settings.assignments.applyTo (processor.apvts);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

void checkFolderFor (const std::filesystem::path& file, const std::filesystem::path& folder)
{
    std::error_code error;

    if (! std::filesystem::is_directory (folder, error))
        throw ToolError ("cannot write " + nameOf (file) + ": the folder " + nameOf (folder) + " does not exist",
                         ToolError::badFile);

    if (::access (folder.c_str(), W_OK) != 0)
        throw ToolError ("cannot write " + nameOf (file) + ": the folder " + nameOf (folder) + " is not writable",
                         ToolError::badFile);
}

std::filesystem::path folderOf (const std::filesystem::path& file)
{
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path (".");
}

// The folder that would be created for an output folder, found by its nearest existing parent.
std::filesystem::path nearestExistingFolder (std::filesystem::path folder)
{
    std::error_code error;

    while (! std::filesystem::exists (folder, error) && folder.has_parent_path() && folder.parent_path() != folder)
        folder = folder.parent_path();

    return std::filesystem::exists (folder, error) ? folder : std::filesystem::path (".");
}

// Says, one line per input, which inputs held fewer frames than their headers claimed; true
// when any did.
bool reportShortInputs (const BatchRender& batch, bool accepted)
{
    auto any = false;

    for (const auto& job : batch.getJobs())
    {
        if (job->getFramesInFile() >= job->getFramesInHeader())
            continue;

        std::cerr << "velmor-render: " << NativeText::toBytes (nameOf (job->getInput())) << " is shorter than its header claims: "
                  << job->getFramesInFile() << " of " << job->getFramesInHeader() << " frames are there and were rendered"
                  << (accepted ? "" : " (--accept-short-input accepts that)") << std::endl;
        any = true;
    }

    return any;
}

void reportLevels (const RenderJob& job, bool delta)
{
    std::cout << NativeText::toBytes (nameOf (job.getInput()) + " -> " + nameOf (job.getOutput())) << std::endl
              << "  input:  " << job.getInputLevels().describe() << std::endl
              << (delta ? "  delta:  " : "  output: ") << job.getOutputLevels().describe() << std::endl;

    if (job.getLoudnessMatch().has_value())
        std::cout << "  " << job.getLoudnessMatch()->describe() << std::endl;
}

// A match that fell short or peaks above 0 dBTP is said on standard error, whether quiet or not.
void reportLoudnessMatches (const BatchRender& batch)
{
    for (const auto& job : batch.getJobs())
        if (job->getLoudnessMatch().has_value() && job->getLoudnessMatch()->warning().isNotEmpty())
            std::cerr << "velmor-render: " << NativeText::toBytes (nameOf (job->getInput()) + ": " + job->getLoudnessMatch()->warning())
                      << std::endl;
}

void addJobs (BatchRender& batch, const RenderOptions& options, const RenderJob::Settings& settings)
{
    for (const auto& input : options.inputs)
    {
        const auto inputFile = pathFromArgument (input);
        const auto output = options.output.isNotEmpty() ? pathFromArgument (options.output)
                                                        : pathFromArgument (options.outputDirectory) / inputFile.filename();
        batch.add (inputFile, output, settings);
    }
}

void checkOutputPlaces (const RenderOptions& options)
{
    if (options.output.isNotEmpty())
        checkFolderFor (pathFromArgument (options.output), folderOf (pathFromArgument (options.output)));

    if (options.outputDirectory.isNotEmpty())
    {
        const auto folder = pathFromArgument (options.outputDirectory);
        std::error_code error;

        if (std::filesystem::exists (folder, error) && ! std::filesystem::is_directory (folder, error))
            throw ToolError ("cannot write into " + nameOf (folder) + ": it is a file, not a folder",
                             ToolError::badFile);

        checkFolderFor (folder, nearestExistingFolder (folder));
    }
}

// Written now and moved into place with the audio, so a failure of either leaves neither.
std::unique_ptr<OutputFile> writeSavedState (const RenderOptions& options, const RenderJob::Settings& settings,
                                             const BatchRender& batch)
{
    if (options.saveStateFile.isEmpty())
        return {};

    const auto file = fileFromArgument (options.saveStateFile);
    batch.checkNotAnInputOrOutput (pathFromArgument (options.saveStateFile));

    if (file.exists() && ! options.force)
        throw ToolError (file.getFullPathName() + " already exists: use --force to replace it", ToolError::badFile);

    return StateFile::write (stateAfter (settings), file);
}

void createOutputFolder (const RenderOptions& options)
{
    if (options.outputDirectory.isEmpty())
        return;

    const auto folder = pathFromArgument (options.outputDirectory);
    std::error_code error;

    if (! std::filesystem::is_directory (folder, error) && ! std::filesystem::create_directories (folder, error))
        throw ToolError ("cannot create the folder " + nameOf (folder) + ": " + juce::String (error.message()).toLowerCase(),
                         ToolError::badFile);
}

int renderFiles (const RenderOptions& options, TindleSaturatorAudioProcessor& probe)
{
    const auto settings = makeSettings (options, probe.apvts, {});
    BatchRender batch (options.jobs);
    addJobs (batch, options, settings);
    batch.check();

    // Every place something will be written is checked before the first sample is rendered.
    checkOutputPlaces (options);
    const auto savedState = writeSavedState (options, settings, batch);
    createOutputFolder (options);

    batch.run (! options.quiet, savedState != nullptr ? std::vector<OutputFile*> { savedState.get() } : std::vector<OutputFile*>());

    if (! options.quiet)
        for (const auto& job : batch.getJobs())
            reportLevels (*job, options.delta);

    reportLoudnessMatches (batch);

    if (options.quiet && options.acceptShortInput)
        return 0;

    return reportShortInputs (batch, options.acceptShortInput) && ! options.acceptShortInput ? ToolError::badFile : 0;
}

int renderDemo (const RenderOptions& options, TindleSaturatorAudioProcessor& probe)
{
    const auto settings = makeSettings (options, probe.apvts, DemoRender::defaultAssignments());

    // Tested on the merged assignments, so the demo's own defaults must leave the mode alone as
    // well.
    if (settings.assignments.sets (ParamIDs::saturationMode))
        throw ToolError ("--demo renders every mode in turn: leave " + ParamIDs::saturationMode + " out",
                         ToolError::badCommandLine);

    const auto table = DemoRender::run (fileFromArgument (options.demoDirectory), settings, probe.apvts, options.jobs);

    if (! options.quiet)
        std::cout << table << std::flush;

    return 0;
}

// No batch exists here, so the state is written and committed in one step, with the same --force
// rule as writeSavedState.
int saveStateOnly (const RenderOptions& options, TindleSaturatorAudioProcessor& probe)
{
    const auto settings = makeSettings (options, probe.apvts, {});
    const auto file = fileFromArgument (options.saveStateFile);

    if (file.exists() && ! options.force)
        throw ToolError (file.getFullPathName() + " already exists: use --force to replace it", ToolError::badFile);

    StateFile::save (stateAfter (settings), file);
    return 0;
}

int runRenderer (const juce::StringArray& arguments)
{
    const auto options = RenderCommandLine::parse (arguments);

    if (options.help)
    {
        std::cout << RenderCommandLine::usage();
        return 0;
    }

    // A processor of its own to read parameter names and ranges from; renders use their own.
    TindleSaturatorAudioProcessor probe;

    if (options.listParameters)
    {
        std::cout << ParameterTable::list (probe) << "\n--set also takes " << ParameterAssignments::glueAlias
                  << " for analog, the editor's \"Glue\" knob.\n";
        return 0;
    }

    if (options.listPresets)
    {
        std::cout << FactoryPresetLookup::list();
        return 0;
    }

    if (options.demoDirectory.isNotEmpty())
        return renderDemo (options, probe);

    if (options.inputs.isEmpty())
        return saveStateOnly (options, probe);

    return renderFiles (options, probe);
}
} // namespace

int main (int argc, char* argv[])
{
    // Before any thread exists, so that every thread started later leaves the signals to it.
    OutputFile::removeTemporariesOnInterrupt();

    // Parameter states start timers, which need the framework's message manager.
    juce::ScopedJuceInitialiser_GUI framework;

    // The probe and other processors made in runRenderer's calls are destroyed before framework,
    // which is declared first and so shuts down last.
    return ToolMain ("velmor-render", argc, argv).run (runRenderer);
}
