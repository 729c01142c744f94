// velmor-presets: makes every format's factory presets from the one preset source, with the
// state bytes of the processor itself, and measures their levels on the demo material.

#include "Lv2PresetBundle.h"
#include "LoudnessMeter.h"
#include "PresetFolder.h"
#include "PresetLevels.h"
#include "PresetSource.h"
#include "PresetTableSource.h"
#include "Vst3PresetFile.h"

#include "CommandLine.h"
#include "ToolError.h"
#include "ToolMain.h"

#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <iostream>
#include <map>
#include <stdexcept>

namespace
{
const char* const usage =
    "Usage: velmor-presets SOURCE [--state-dir DIR] [--vst3-dir DIR] [--table FILE] [--lv2-bundle DIR] [--levels]\n"
    "\n"
    "Reads the factory preset source and stops with a message at the first fault in it.\n"
    "  --state-dir DIR    a saved-state file per preset, NAME.state\n"
    "  --vst3-dir DIR     a VST3 preset file per preset, NAME.vstpreset\n"
    "  --table FILE       the C++ table of presets that the programs build in\n"
    "  --lv2-bundle DIR   the presets in a built LV2 bundle and its manifest\n"
    "  --levels           a Markdown table of each preset's loudness on pink noise, the demo\n"
    "                     material and a drum loop\n";

// An empty string means that the option was not given, and run then skips that output. The source
// alone is required, which parse checks.
struct Options
{
    juce::String source, stateDirectory, vst3Directory, table, lv2Bundle;
    bool levels = false;
};

Options parse (const juce::StringArray& arguments)
{
    Options options;

    CommandLine commandLine ({
        CommandLine::text ({ "--state-dir" }, options.stateDirectory),
        CommandLine::text ({ "--vst3-dir" }, options.vst3Directory),
        CommandLine::text ({ "--table" }, options.table),
        CommandLine::text ({ "--lv2-bundle" }, options.lv2Bundle),
        CommandLine::flag ({ "--levels" }, options.levels),
    });
    // Must be set before read is called. The first plain argument becomes the source; a second
    // one, or anything starting with a dash, is refused.
    commandLine.otherArgument = [&] (const juce::String& argument, bool)
    {
        if (argument.startsWith ("-") || options.source.isNotEmpty())
            CommandLine::fail ("unexpected argument " + argument);

        options.source = argument;
    };
    commandLine.read (arguments);

    // Can be tested only after the whole command line is read, since the source may stand before,
    // between or after the options.
    if (options.source.isEmpty())
        CommandLine::fail ("no preset source given");

    return options;
}

juce::File fileFromArgument (const juce::String& path)
{
    // getChildFile returns an absolute path as it is, so the working directory matters for
    // relative paths alone.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// One file per preset, named after it; its own files of presets no longer in the source go,
// and no other file in the folder is touched.
void writePresetFiles (const juce::String& directory, const juce::String& extension,
                       const std::vector<PresetSource::Preset>& presets,
                       juce::MemoryBlock (*contents) (const PresetSource::Preset&))
{
    std::map<juce::String, juce::MemoryBlock> files;

    for (const auto& preset : presets)
        files[preset.name + extension] = contents (preset);

    PresetFolder (fileFromArgument (directory)).update (files);
}

void writeTable (const juce::String& path, const std::vector<PresetSource::Preset>& presets)
{
    const auto file = fileFromArgument (path);
    const auto text = PresetTableSource::create (presets);

    // Left untouched when unchanged, so that nothing is compiled again for nothing.
    if (file.existsAsFile() && file.loadFileAsString() == text)
        return;

    // The line feed is passed explicitly: with JUCE's default of carriage return and line feed,
    // the file would differ from text and the comparison above would fail on every run.
    if (! file.getParentDirectory().createDirectory() || ! file.replaceWithText (text, false, false, "\n"))
        throw ToolError ("cannot write " + file.getFullPathName(), ToolError::badFile);
}

// "-21.4 LUFS (+0.4 LU)": the output's loudness and how far it is from the input's.
juce::String loudnessCell (const PresetLevels& levels)
{
    // Rounded as shown; adding zero turns a negative zero into "0.0".
    const auto change = std::round (levels.loudnessChange() * 10.0) / 10.0 + 0.0;
    return LoudnessMeter::toLufsText (levels.output.integratedLufs()) + " (" + (change >= 0.0 ? "+" : "") + juce::String (change, 1) + " LU)";
}

juce::String levelTable (const std::vector<PresetSource::Preset>& presets)
{
    using Material = PresetLevels::Material;
    const Material materials[] { Material::pinkNoise, Material::demo, Material::drumLoop };

    TindleSaturatorAudioProcessor probe;
    const auto* mode = dynamic_cast<const juce::AudioParameterChoice*> (probe.apvts.getParameter (ParamIDs::saturationMode));

    juce::String table ("| preset | purpose | mode |");
    juce::String rule ("|---|---|---|");

    for (const auto material : materials)
    {
        const auto input = PresetLevels::measure (presets.front().state, material).input;
        table << " " << PresetLevels::nameOf (material) << " (" << LoudnessMeter::toLufsText (input.integratedLufs()) << ") |";
        rule << "---|";
    }

    table << " drum loop true peak |\n" << rule << "---|\n";

    for (const auto& preset : presets)
    {
        juce::String modeName;

        for (const auto& value : preset.values)
            if (value.parameterID == ParamIDs::saturationMode)
                modeName = mode->choices[juce::roundToInt (value.value)];

        table << "| " << preset.name << " | " << preset.purpose << " | " << modeName << " |";

        for (const auto material : materials)
            table << " " << loudnessCell (PresetLevels::measure (preset.state, material)) << " |";

        table << " " << LoudnessMeter::toTruePeakText (PresetLevels::measure (preset.state, Material::drumLoop).output.truePeak()) << " |\n";
    }

    return table;
}

int run (const Options& options)
{
    // Reads and builds every preset before anything is written, so a fault in the source leaves
    // the earlier output files, including those writePresetFiles would delete, as they were.
    const auto presets = PresetSource::read (fileFromArgument (options.source));

    // The lambdas here capture nothing, which lets them convert to the plain function pointer that
    // writePresetFiles takes.
    if (options.stateDirectory.isNotEmpty())
        writePresetFiles (options.stateDirectory, ".state", presets, [] (const PresetSource::Preset& preset) { return preset.state; });

    if (options.vst3Directory.isNotEmpty())
        writePresetFiles (options.vst3Directory, ".vstpreset", presets,
                          [] (const PresetSource::Preset& preset) { return Vst3PresetFile::create (preset.state); });

    if (options.table.isNotEmpty())
        writeTable (options.table, presets);

    if (options.lv2Bundle.isNotEmpty())
        Lv2PresetBundle::write (presets, fileFromArgument (options.lv2Bundle));

    // Nothing else in run prints to standard output, so the table can be redirected into a file.
    if (options.levels)
        std::cout << levelTable (presets);

    return 0;
}

// Any fault after the command line is one in the source or in writing the files.
int runReportingFaults (const juce::StringArray& arguments)
{
    // Stays outside the try block so that a command line fault keeps its own kind. Inside, a
    // PresetSource::Error is not a ToolError and has to be turned into one; the ToolErrors thrown
    // by the writers here are badFile already and keep their message.
    const auto options = parse (arguments);

    try
    {
        return run (options);
    }
    catch (const std::exception& error)
    {
        throw ToolError (error.what(), ToolError::badFile);
    }
}
} // namespace

int main (int argc, char* argv[])
{
    // Parameter states start timers, which need the framework's message manager.
    juce::ScopedJuceInitialiser_GUI framework;

    // The processors made for building presets and level tables are locals of the calls below this
    // one, so they are gone before framework is destroyed.
    return ToolMain ("velmor-presets", argc, argv).run (runReportingFaults, usage);
}
