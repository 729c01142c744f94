#include "BenchCommandLine.h"

#include "CommandLine.h"

#include <cmath>
#include <cstdlib>

namespace
{
// A number's floor never exceeds it, so it reaches the number exactly when that is whole.
bool isWholeNumber (double number)
{
    return std::floor (number) >= number;
}

// A number in the range, or a fault that says what the option takes.
double readNumber (const juce::String& text, double minimum, double maximum, bool whole, const juce::String& takes)
{
    // The std::string has to outlive the call to strtod, because end points into its characters.
    const auto trimmed = text.trim().toStdString();
    char* end = nullptr;
    const auto number = std::strtod (trimmed.c_str(), &end);

    // The whole text must be a number: for "48k" strtod stops at the k, short of the end, and the
    // text is refused. Empty text needs its own test, since there the start is also the end. The
    // test for finite values turns away "nan", which would pass both range comparisons. "1e3"
    // counts as the whole number 1000, while "2.5" is refused where a whole one is asked for.
    if (trimmed.empty() || end != trimmed.c_str() + trimmed.size() || ! std::isfinite (number) || number < minimum
        || number > maximum || (whole && ! isWholeNumber (number)))
        CommandLine::fail (takes + ", not \"" + text + "\"");

    return number;
}

// The handler runs later, during the read, and writes through the reference, so the field must
// still exist then. The message is captured by value because the string passed in is gone by that
// time.
CommandLine::Option number (const juce::String& name, double& field, double minimum, double maximum, const juce::String& takes)
{
    return CommandLine::value ({ name }, [&field, minimum, maximum, takes] (const juce::String& value)
                               { field = readNumber (value, minimum, maximum, false, takes); });
}

CommandLine::Option wholeNumber (const juce::String& name, int& field, int minimum, int maximum, const juce::String& takes)
{
    // The limits are ints and the number is whole, so the cast changes nothing.
    return CommandLine::value ({ name }, [&field, minimum, maximum, takes] (const juce::String& value)
                               { field = static_cast<int> (readNumber (value, minimum, maximum, true, takes)); });
}

void addSetting (BenchOptions& options, const juce::String& assignment)
{
    // This relies on fail not returning, as back() has no meaning on an empty list. "--set A=1
    // x.vst3" ends here, while "x.vst3 --set A=1" is accepted.
    if (options.plugins.empty())
        CommandLine::fail ("--set belongs after the plug-in it sets: " + assignment);

    // Just the presence of "=" is checked; the text is stored unsplit.
    if (! assignment.containsChar ('='))
        CommandLine::fail ("--set takes NAME=VALUE, not \"" + assignment + "\"");

    options.plugins.back().assignments.add (assignment);
}

void addMoving (BenchOptions& options, const juce::String& name)
{
    if (options.plugins.empty())
        CommandLine::fail ("--move belongs after the plug-in whose parameter it moves: " + name);

    options.plugins.back().moving.add (name);
}

void addPlugin (BenchOptions& options, const juce::String& argument)
{
    if (argument.startsWith ("-"))
        CommandLine::fail ("unknown option " + argument + " (see --help)");

    options.plugins.push_back ({ argument, {}, {} });
}
} // namespace

BenchOptions BenchCommandLine::parse (const juce::StringArray& arguments)
{
    BenchOptions options;

    CommandLine commandLine ({
        number ("--rate", options.sampleRate, 8000.0, 768000.0, "--rate takes a sample rate from 8000 to 768000 Hz"),
        wholeNumber ("--block", options.blockSize, 1, 65536, "--block takes a whole number of samples from 1 to 65536"),
        number ("--seconds", options.secondsPerRun, 0.001, 3600.0, "--seconds takes a number of seconds up to 3600"),
        wholeNumber ("--runs", options.runs, 1, 1000, "--runs takes a whole number from 1 to 1000"),
        number ("--warmup", options.warmUpSeconds, 0.0, 3600.0, "--warmup takes a number of seconds up to 3600"),
        CommandLine::value ({ "--set" }, [&] (const juce::String& assignment) { addSetting (options, assignment); }),
        CommandLine::value ({ "--lv2-path" }, [&] (const juce::String& folders) { options.lv2Path = folders; }),
        CommandLine::value ({ "--move" }, [&] (const juce::String& name) { addMoving (options, name); }),
        wholeNumber ("--instances", options.instances, 1, 4096, "--instances takes a whole number from 1 to 4096"),
        number ("--timeout", options.timeoutSeconds, 0.1, 86400.0, "--timeout takes a number of seconds from 0.1 to 86400"),
        CommandLine::flag ({ "--json" }, options.json),
        CommandLine::flag ({ "--help", "-h" }, options.help),
    });
    commandLine.otherArgument = [&] (const juce::String& argument, bool) { addPlugin (options, argument); };
    commandLine.read (arguments);

    if (! options.help && options.plugins.empty())
        CommandLine::fail ("no plug-ins to measure (see --help)");

    return options;
}

juce::String BenchCommandLine::usage()
{
    return "Usage: velmor-bench [options] PLUGIN [--set NAME=VALUE] [--move NAME]... [PLUGIN ...]...\n"
           "\n"
           "Measures the real-time factor of VST3 and LV2 plug-ins (seconds of audio per second\n"
           "spent in their processing) on stereo noise at -6 dBFS. PLUGIN is a .vst3 bundle's path\n"
           "or an LV2 plug-in's URI. Several plug-ins are measured in turn, run by run, so that\n"
           "all of them see the same machine load.\n"
           "\n"
           "Options:\n"
           "  --rate HZ          sample rate (48000)\n"
           "  --block N          samples per processing call (512)\n"
           "  --seconds S        seconds of audio per measured run (5)\n"
           "  --runs N           measured runs of each plug-in (5)\n"
           "  --warmup S         seconds of audio each plug-in processes before measuring (1)\n"
           "  --set NAME=VALUE   a parameter of the plug-in named just before, by name or ID:\n"
           "                     a number from 0 to 1 is its normalised value, anything else is\n"
           "                     read by the plug-in as text in its own form (\"-6 dB\", \"TUBE\")\n"
           "  --move NAME        moves a parameter of the plug-in named just before at the start of\n"
           "                     every block, between its set value and one a twentieth of its\n"
           "                     range towards the middle, as automation does; \"all\" moves every\n"
           "                     parameter that is not a switch, a choice or the bypass\n"
           "  --instances N      instances of each plug-in, run in turn block by block (1); the\n"
           "                     report adds the resident memory each instance after the first\n"
           "                     adds, and the cost of one instance among N over one alone\n"
           "  --lv2-path DIRS    folders (separated by ':') searched for LV2 bundles besides the\n"
           "                     usual ones, for a build's plug-in that is not installed\n"
           "  --timeout S        seconds a plug-in may take to load, and to process a run beyond\n"
           "                     the run's own length, before it is stopped (60)\n"
           "  --json             print the results as one JSON object\n"
           "\n"
           "Each plug-in is loaded and run in a process of its own: one that crashes, hangs or\n"
           "refuses to load is reported in one line on standard error, naming it and the signal.\n"
           "Exit codes: 0 all measured, 1 a plug-in failed or gave non-finite output (the others\n"
           "are still reported), 2 a malformed command line.\n";
}
