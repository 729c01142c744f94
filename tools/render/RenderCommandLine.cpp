#include "RenderCommandLine.h"

#include "CommandLine.h"

#include "dsp/SaturationMode.h"

namespace
{
// "SOFT, HARD, WARM, TUBE or BLOOM".
juce::String modeNamesAsAlternatives()
{
    juce::String names;

    // The separator goes before the name: nothing before the first, " or " before the last, a
    // comma before the others.
    for (int index = 0; index < numSaturationModes; ++index)
        names << (index == 0 ? "" : (index + 1 == numSaturationModes ? " or " : ", ")) << saturationModes[static_cast<size_t> (index)].name;

    return names;
}

// Longer than any host block, and small enough that a typo does not exhaust memory.
constexpr int maximumBlockSize = 65536;
constexpr int maximumJobs = 1024;

int parsePositiveInteger (const juce::String& option, const juce::String& text, int maximum)
{
    const auto trimmed = text.trim();

    // Allowing digits alone refuses signs, decimals and hex. Nine digits reach at most 999999999,
    // which fits an int, so the conversion cannot overflow before the range test. Leading zeros
    // count towards the length: "0008" is 8, but ten characters are refused whatever their value.
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789") || trimmed.length() > 9
        || trimmed.getIntValue() < 1 || trimmed.getIntValue() > maximum)
        CommandLine::fail (option + " takes a whole number from 1 to " + juce::String (maximum) + ", not \"" + text + "\"");

    return trimmed.getIntValue();
}

// "--set saturation 0.5" would otherwise take "0.5" for an input file and fail on that.
CommandLine::Option assignment (juce::StringArray& assignments)
{
    return CommandLine::value ({ "--set" }, [&assignments] (const juce::String& text)
                               {
                                   if (! text.containsChar ('='))
                                       CommandLine::fail ("--set takes ID=VALUE in one argument, as in --set saturation=0.5, not \""
                                                          + text + "\"");
                                   assignments.add (text);
                               });
}

CommandLine::Option positiveInteger (const juce::String& name, int& field, int maximum)
{
    // The name is copied into the handler, but the field is held by reference, so the options must
    // outlive the command line. A field whose option is absent keeps its initial value.
    return CommandLine::value ({ name }, [name, &field, maximum] (const juce::String& text)
                               { field = parsePositiveInteger (name, text, maximum); });
}

// The match is exact: "32", "32F" and " 16" are refused.
RenderOptions::BitDepth parseBitDepth (const juce::String& text)
{
    if (text == "16")
        return RenderOptions::BitDepth::int16;
    if (text == "24")
        return RenderOptions::BitDepth::int24;
    if (text == "32f")
        return RenderOptions::BitDepth::float32;

    CommandLine::fail ("--bits takes 16, 24 or 32f, not \"" + text + "\"");
}

RenderOptions::Quality parseQuality (const juce::String& text)
{
    if (text == "normal")
        return RenderOptions::Quality::normal;
    if (text == "high")
        return RenderOptions::Quality::high;

    CommandLine::fail ("--quality takes normal or high, not \"" + text + "\"");
}

// Anything else starting with - is taken for a mistyped option; "-" alone is a file name.
void addInput (RenderOptions& options, const juce::String& argument)
{
    // When a file of that name exists in the working directory, as "-take.wav" might, the message
    // also says how to pass it as an input.
    if (argument.startsWith ("-") && argument != "-")
        CommandLine::fail ("unknown option " + argument + " (see --help)"
                           + (juce::File::getCurrentWorkingDirectory().getChildFile (argument).exists()
                                  ? "; to name the file " + argument + ", give ./" + argument + " or put -- before it"
                                  : juce::String()));

    options.inputs.add (argument);
}

bool outputNamed (const RenderOptions& options)
{
    // An empty name, as in -o "", counts as no output given.
    return options.output.isNotEmpty() || options.outputDirectory.isNotEmpty();
}

void checkDemo (const RenderOptions& options)
{
    if (! options.inputs.isEmpty() || outputNamed (options))
        CommandLine::fail ("--demo makes its own input and output files: leave out input files, -o and --out-dir");
}

// Without inputs the renderer only writes the state it was given.
void checkStateOnly (const RenderOptions& options)
{
    // With --save-state there is still something to do, so missing inputs are an error just when
    // that is absent too.
    if (options.saveStateFile.isEmpty())
        CommandLine::fail ("no input files (see --help)");

    if (outputNamed (options))
        CommandLine::fail ("-o and --out-dir need input files");
}

void checkOutputs (const RenderOptions& options)
{
    // Reached with at least one input and at most one of the two output options, as
    // checkCombination has ruled out the rest.
    if (! outputNamed (options))
        CommandLine::fail ("say where the output goes: -o FILE for one input, --out-dir DIR for any number");

    // One file name cannot serve two inputs, whereas a folder can.
    if (options.output.isNotEmpty() && options.inputs.size() > 1)
        CommandLine::fail ("-o names one output file, but " + juce::String (options.inputs.size())
                           + " inputs were given: use --out-dir");
}

// What the options ask for together; listings and help need nothing else.
void checkCombination (const RenderOptions& options)
{
    if (options.help || options.listParameters || options.listPresets)
        return;

    if (options.presetName.has_value() && options.stateFile.isNotEmpty())
        CommandLine::fail ("give either --preset or --state, not both");

    if (options.output.isNotEmpty() && options.outputDirectory.isNotEmpty())
        CommandLine::fail ("give either -o or --out-dir, not both");

    if (options.keepLatency && options.quality == RenderOptions::Quality::high)
        CommandLine::fail ("--keep-latency gives a render to compare with a host's, which --quality high is not: give one of them");

    if (options.demoDirectory.isNotEmpty())
        checkDemo (options);
    else if (options.inputs.isEmpty())
        checkStateOnly (options);
    else
        checkOutputs (options);
}
} // namespace

RenderOptions RenderCommandLine::parse (const juce::StringArray& arguments)
{
    RenderOptions options;

    CommandLine commandLine ({
        CommandLine::text ({ "-o", "--output" }, options.output),
        CommandLine::text ({ "--out-dir" }, options.outputDirectory),
        assignment (options.assignments),
        CommandLine::text ({ "--state" }, options.stateFile),
        CommandLine::text ({ "--save-state" }, options.saveStateFile),
        CommandLine::value ({ "--preset" }, [&] (const juce::String& name) { options.presetName = name; }),
        CommandLine::text ({ "--demo" }, options.demoDirectory),
        CommandLine::value ({ "--bits" }, [&] (const juce::String& bits) { options.bitDepth = parseBitDepth (bits); }),
        positiveInteger ("--block-size", options.blockSize, maximumBlockSize),
        positiveInteger ("--jobs", options.jobs, maximumJobs),
        CommandLine::flag ({ "--force" }, options.force),
        CommandLine::flag ({ "--keep-latency" }, options.keepLatency),
        CommandLine::flag ({ "--match-loudness" }, options.matchLoudness),
        CommandLine::flag ({ "--delta" }, options.delta),
        CommandLine::value ({ "--quality" }, [&] (const juce::String& quality) { options.quality = parseQuality (quality); }),
        CommandLine::flag ({ "--accept-short-input" }, options.acceptShortInput),
        CommandLine::flag ({ "--quiet", "-q" }, options.quiet),
        CommandLine::flag ({ "--list-params" }, options.listParameters),
        CommandLine::flag ({ "--list-presets" }, options.listPresets),
        CommandLine::flag ({ "--help", "-h" }, options.help),
        CommandLine::endOfOptions (options.inputs),
    });
    commandLine.otherArgument = [&] (const juce::String& argument, bool) { addInput (options, argument); };
    commandLine.read (arguments);

    checkCombination (options);
    return options;
}

juce::String RenderCommandLine::usage()
{
    return "Usage:\n"
           "  velmor-render IN -o OUT [options]\n"
           "  velmor-render IN... --out-dir DIR [options]\n"
           "  velmor-render --demo DIR [--set ID=VALUE]... [--force]\n"
           "  velmor-render --list-params | --list-presets\n"
           "\n"
           "Runs WAV, AIFF and FLAC files through the VELMOR effect, offline, at each file's own\n"
           "sample rate. Outputs keep the input's channel count, sample rate and bit depth.\n"
           "Prints each input's and output's peak, RMS, integrated loudness and true peak.\n"
           "\n"
           "Options:\n"
           "  -o, --output FILE    output file for a single input (.wav, .aif, .aiff or .flac)\n"
           "  --out-dir DIR        output folder; each output keeps its input's file name\n"
           "  --set ID=VALUE       a parameter by its ID, in its own unit (Hz, dB, 0..1);\n"
           "                       saturationMode also takes " + modeNamesAsAlternatives() + ";\n"
           "                       glue is another name for analog (the editor's Glue knob)\n"
           "  --state FILE         start from a saved plug-in state (applied before --set)\n"
           "  --preset NAME        start from a factory preset instead (applied before --set)\n"
           "  --save-state FILE    write the state that was used; works without inputs too\n"
           "  --bits 16|24|32f     output bit depth (32f is 32-bit floating point)\n"
           "  --block-size N       samples per processed block, as a host would use (512)\n"
           "  --jobs N             files rendered at once (all cores)\n"
           "  --force              replace existing output files\n"
           "  --keep-latency       leave the output late by the effect's internal delay, as a\n"
           "                       host records it (by default output sample n is input sample n)\n"
           "  --accept-short-input\n"
           "                       render a file shorter than its header claims without failing\n"
           "  --match-loudness     set \"output\" so that each output is as loud as its input\n"
           "                       (integrated loudness, ITU-R BS.1770), found by a first render\n"
           "  --delta              write what the effect adds: the output less the input\n"
           "  --quality normal|high\n"
           "                       high runs the whole chain at " + juce::String (RenderOptions::highQualityRateMultiple)
           + " times the file's rate between\n"
           "                       two resamplers, for less aliasing; normal (the default) is the\n"
           "                       plug-in's own output\n"
           "  -q, --quiet          print nothing but errors\n"
           "  --list-params        list every parameter with its range, default and unit\n"
           "  --list-presets       list the factory presets with what each is for\n"
           "  --demo DIR           render generated demo material through each mode into DIR\n"
           "  --                   what follows is input files, even if it starts with -\n"
           "\n"
           "Exit codes: 0 done, 1 a file could not be used or written (or an input was shorter\n"
           "than its header claims), 2 a malformed command line. Ended by SIGINT or SIGTERM, it\n"
           "first removes the files it had not finished.\n";
}
