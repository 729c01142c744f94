#include "RenderCommandLine.h"

#include "RenderError.h"

namespace
{
[[noreturn]] void fail (const juce::String& message)
{
    throw RenderError (message, RenderError::badCommandLine);
}

class ArgumentReader
{
public:
    explicit ArgumentReader (const juce::StringArray& argumentsToRead) : arguments (argumentsToRead) {}

    bool hasMore() const { return index < arguments.size(); }
    juce::String next() { return arguments[index++]; }

    juce::String valueFor (const juce::String& option)
    {
        if (! hasMore())
            fail (option + " needs a value");

        return next();
    }

private:
    const juce::StringArray& arguments;
    int index = 0;
};

int parsePositiveInteger (const juce::String& option, const juce::String& text, int maximum)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789") || trimmed.length() > 9
        || trimmed.getIntValue() < 1 || trimmed.getIntValue() > maximum)
        fail (option + " takes a whole number from 1 to " + juce::String (maximum) + ", not \"" + text + "\"");

    return trimmed.getIntValue();
}

RenderOptions::BitDepth parseBitDepth (const juce::String& text)
{
    if (text == "16")
        return RenderOptions::BitDepth::int16;
    if (text == "24")
        return RenderOptions::BitDepth::int24;
    if (text == "32f")
        return RenderOptions::BitDepth::float32;

    fail ("--bits takes 16, 24 or 32f, not \"" + text + "\"");
}
} // namespace

RenderOptions RenderCommandLine::parse (const juce::StringArray& arguments)
{
    // Longer than any host block, and small enough that a typo does not exhaust memory.
    constexpr int maximumBlockSize = 65536;
    constexpr int maximumJobs = 1024;

    RenderOptions options;
    ArgumentReader reader (arguments);

    while (reader.hasMore())
    {
        const auto argument = reader.next();

        if (argument == "-o" || argument == "--output")
            options.output = reader.valueFor (argument);
        else if (argument == "--out-dir")
            options.outputDirectory = reader.valueFor (argument);
        else if (argument == "--set")
            options.assignments.add (reader.valueFor (argument));
        else if (argument == "--state")
            options.stateFile = reader.valueFor (argument);
        else if (argument == "--save-state")
            options.saveStateFile = reader.valueFor (argument);
        else if (argument == "--preset")
            options.presetName = reader.valueFor (argument);
        else if (argument == "--demo")
            options.demoDirectory = reader.valueFor (argument);
        else if (argument == "--bits")
            options.bitDepth = parseBitDepth (reader.valueFor (argument));
        else if (argument == "--block-size")
            options.blockSize = parsePositiveInteger (argument, reader.valueFor (argument), maximumBlockSize);
        else if (argument == "--jobs")
            options.jobs = parsePositiveInteger (argument, reader.valueFor (argument), maximumJobs);
        else if (argument == "--force")
            options.force = true;
        else if (argument == "--keep-latency")
            options.keepLatency = true;
        else if (argument == "--accept-short-input")
            options.acceptShortInput = true;
        else if (argument == "--quiet" || argument == "-q")
            options.quiet = true;
        else if (argument == "--list-params")
            options.listParameters = true;
        else if (argument == "--list-presets")
            options.listPresets = true;
        else if (argument == "--help" || argument == "-h")
            options.help = true;
        else if (argument == "--")
        {
            while (reader.hasMore())
                options.inputs.add (reader.next());
        }
        else if (argument.startsWith ("-") && argument != "-")
        {
            fail ("unknown option " + argument + " (see --help)"
                  + (juce::File::getCurrentWorkingDirectory().getChildFile (argument).exists()
                         ? "; to name the file " + argument + ", give ./" + argument + " or put -- before it"
                         : juce::String()));
        }
        else
            options.inputs.add (argument);
    }

    if (options.help || options.listParameters || options.listPresets)
        return options;

    if (options.presetName.has_value() && options.stateFile.isNotEmpty())
        fail ("give either --preset or --state, not both");

    if (options.output.isNotEmpty() && options.outputDirectory.isNotEmpty())
        fail ("give either -o or --out-dir, not both");

    if (options.demoDirectory.isNotEmpty())
    {
        if (! options.inputs.isEmpty() || options.output.isNotEmpty() || options.outputDirectory.isNotEmpty())
            fail ("--demo makes its own input and output files: leave out input files, -o and --out-dir");

        return options;
    }

    if (options.inputs.isEmpty())
    {
        if (options.saveStateFile.isEmpty())
            fail ("no input files (see --help)");

        if (options.output.isNotEmpty() || options.outputDirectory.isNotEmpty())
            fail ("-o and --out-dir need input files");

        return options;
    }

    if (options.output.isEmpty() && options.outputDirectory.isEmpty())
        fail ("say where the output goes: -o FILE for one input, --out-dir DIR for any number");

    if (options.output.isNotEmpty() && options.inputs.size() > 1)
        fail ("-o names one output file, but " + juce::String (options.inputs.size()) + " inputs were given: use --out-dir");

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
           "\n"
           "Options:\n"
           "  -o, --output FILE    output file for a single input (.wav, .aif, .aiff or .flac)\n"
           "  --out-dir DIR        output folder; each output keeps its input's file name\n"
           "  --set ID=VALUE       a parameter by its ID, in its own unit (Hz, dB, 0..1);\n"
           "                       saturationMode also takes SOFT, HARD, WARM, TUBE or BLOOM\n"
           "  --state FILE         start from a saved plug-in state (applied before --set)\n"
           "  --preset NAME        start from a factory preset instead (applied before --set)\n"
           "  --save-state FILE    write the state that was used; works without inputs too\n"
           "  --bits 16|24|32f     output bit depth (32f is 32-bit floating point)\n"
           "  --block-size N       samples per processed block, as a host would use (512)\n"
           "  --jobs N             files rendered at once (all cores)\n"
           "  --force              replace existing output files\n"
           "  --keep-latency       leave the output late by the effect's internal delay, as a\n"
           "                       host records it (by default output sample n is input sample n)\n"
           "  --accept-short-input render a file shorter than its header claims without failing\n"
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
