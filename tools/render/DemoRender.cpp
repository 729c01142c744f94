#include "DemoRender.h"

#include "AudioOutput.h"
#include "BatchRender.h"
#include "DemoMaterial.h"
#include "LoudnessMeter.h"
#include "NativeText.h"
#include "OutputFile.h"
#include "ToolError.h"

#include "core/ParamIDs.h"

namespace
{
std::filesystem::path pathOf (const juce::File& file)
{
    return NativeText::toBytes (file.getFullPathName());
}

void writeInput (const juce::File& file, bool force)
{
    if (file.exists() && ! force)
        throw ToolError (file.getFullPathName() + " already exists: use --force to replace it", ToolError::badFile);

    const auto material = DemoMaterial::generate();
    OutputFile output (pathOf (file));

    // 32-bit float keeps the generated samples exactly, so every mode starts from the same input.
    AudioOutput writer (output, { "WAV", material.getNumChannels(), DemoMaterial::sampleRate, 32, material.getNumSamples() });
    writer.write (material);
    writer.finish();
    output.finish();
    output.commit();
}

juce::String column (const juce::String& text, int width)
{
    return text.paddedRight (' ', width);
}

juce::String levelColumn (double level)
{
    return (LevelStats::toDecibelText (level) + " dBFS").paddedLeft (' ', 11) + "  ";
}

juce::String loudnessColumn (double lufs)
{
    return LoudnessMeter::toLufsText (lufs).paddedLeft (' ', 11) + "  ";
}

juce::String truePeakColumn (double truePeak)
{
    return LoudnessMeter::toTruePeakText (truePeak).paddedLeft (' ', 11) + "  ";
}
} // namespace

juce::StringArray DemoRender::defaultAssignments()
{
    // Enough drive that every curve is clearly heard, with the rest at their defaults.
    return { ParamIDs::saturation + "=0.6" };
}

juce::String DemoRender::run (const juce::File& folder, const RenderJob::Settings& settings,
                              const juce::AudioProcessorValueTreeState& parameters, int parallelJobs)
{
    jassert (! settings.assignments.sets (ParamIDs::saturationMode));

    const auto* mode = dynamic_cast<const juce::AudioParameterChoice*> (parameters.getParameter (ParamIDs::saturationMode));
    jassert (mode != nullptr);

    const auto input = folder.getChildFile ("demo-input.wav");
    BatchRender batch (parallelJobs);

    for (const auto& name : mode->choices)
    {
        auto modeSettings = settings;
        modeSettings.assignments = settings.assignments.followedBy (
            ParameterAssignments::parse ({ ParamIDs::saturationMode + "=" + name }, parameters));
        batch.add (pathOf (input), pathOf (folder.getChildFile ("demo-" + name.toLowerCase() + ".wav")), modeSettings);
    }

    // Refuse before writing anything, so an earlier demo is not half replaced.
    for (const auto& job : batch.getJobs())
        if (std::filesystem::exists (job->getOutput()) && ! settings.force)
            throw ToolError (RenderJob::nameOf (job->getOutput()) + " already exists: use --force to replace it",
                             ToolError::badFile);

    if (! folder.isDirectory() && ! folder.createDirectory())
        throw ToolError ("cannot create the folder " + folder.getFullPathName(), ToolError::badFile);

    writeInput (input, settings.force);
    batch.check();
    batch.run (false);

    juce::String table = column ("mode", 7) + column ("input peak", 13) + column ("input RMS", 13)
                         + column ("output peak", 13) + column ("output RMS", 13) + column ("input LUFS", 13)
                         + column ("output LUFS", 13) + column ("output dBTP", 13) + "file\n";

    for (size_t index = 0; index < batch.getJobs().size(); ++index)
    {
        const auto& job = *batch.getJobs()[index];
        table << column (mode->choices[static_cast<int> (index)], 7)
              << levelColumn (job.getInputLevels().peak()) << levelColumn (job.getInputLevels().rms())
              << levelColumn (job.getOutputLevels().peak()) << levelColumn (job.getOutputLevels().rms())
              << loudnessColumn (job.getInputLevels().integratedLufs()) << loudnessColumn (job.getOutputLevels().integratedLufs())
              << truePeakColumn (job.getOutputLevels().truePeak()) << RenderJob::nameOf (job.getOutput()) << "\n";
    }

    return table + "input: " + input.getFullPathName() + "\n";
}
