#include "BenchCommandLine.h"

#include <cmath>
#include <cstdlib>

namespace
{
bool parseNumber (const juce::String& text, double minimum, double maximum, double& number)
{
    const auto trimmed = text.trim().toStdString();
    char* end = nullptr;
    number = std::strtod (trimmed.c_str(), &end);
    return ! trimmed.empty() && end == trimmed.c_str() + trimmed.size() && std::isfinite (number)
           && number >= minimum && number <= maximum;
}
} // namespace

BenchOptions BenchCommandLine::parse (const juce::StringArray& arguments, juce::String& error)
{
    BenchOptions options;
    error.clear();

    for (int index = 0; index < arguments.size() && error.isEmpty(); ++index)
    {
        const auto argument = arguments[index];
        const auto takesValue = argument == "--rate" || argument == "--block" || argument == "--seconds"
                                || argument == "--runs" || argument == "--warmup" || argument == "--set"
                                || argument == "--timeout";

        if (takesValue && index + 1 >= arguments.size())
        {
            error = argument + " needs a value";
            break;
        }

        const auto value = takesValue ? arguments[++index] : juce::String();
        double number = 0.0;

        if (argument == "--rate")
        {
            if (parseNumber (value, 8000.0, 768000.0, number))
                options.sampleRate = number;
            else
                error = "--rate takes a sample rate from 8000 to 768000 Hz, not \"" + value + "\"";
        }
        else if (argument == "--block")
        {
            if (parseNumber (value, 1.0, 65536.0, number) && number == std::floor (number))
                options.blockSize = static_cast<int> (number);
            else
                error = "--block takes a whole number of samples from 1 to 65536, not \"" + value + "\"";
        }
        else if (argument == "--seconds" || argument == "--warmup")
        {
            if (! parseNumber (value, argument == "--warmup" ? 0.0 : 0.001, 3600.0, number))
                error = argument + " takes a number of seconds up to 3600, not \"" + value + "\"";
            else if (argument == "--seconds")
                options.secondsPerRun = number;
            else
                options.warmUpSeconds = number;
        }
        else if (argument == "--runs")
        {
            if (parseNumber (value, 1.0, 1000.0, number) && number == std::floor (number))
                options.runs = static_cast<int> (number);
            else
                error = "--runs takes a whole number from 1 to 1000, not \"" + value + "\"";
        }
        else if (argument == "--timeout")
        {
            if (parseNumber (value, 0.1, 86400.0, number))
                options.timeoutSeconds = number;
            else
                error = "--timeout takes a number of seconds from 0.1 to 86400, not \"" + value + "\"";
        }
        else if (argument == "--set")
        {
            if (options.plugins.empty())
                error = "--set belongs after the plug-in it sets: " + value;
            else if (! value.containsChar ('='))
                error = "--set takes NAME=VALUE, not \"" + value + "\"";
            else
                options.plugins.back().assignments.add (value);
        }
        else if (argument == "--json")
            options.json = true;
        else if (argument == "--help" || argument == "-h")
            options.help = true;
        else if (argument.startsWith ("-"))
            error = "unknown option " + argument + " (see --help)";
        else
            options.plugins.push_back ({ argument, {} });
    }

    if (error.isEmpty() && ! options.help && options.plugins.empty())
        error = "no plug-ins to measure (see --help)";

    return options;
}

juce::String BenchCommandLine::usage()
{
    return "Usage: velmor-bench [options] PLUGIN [--set NAME=VALUE]... [PLUGIN [--set NAME=VALUE]...]...\n"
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
           "  --timeout S        seconds a plug-in may take to load, and to process a run beyond\n"
           "                     the run's own length, before it is stopped (60)\n"
           "  --json             print the results as one JSON object\n"
           "\n"
           "Each plug-in is loaded and run in a process of its own: one that crashes, hangs or\n"
           "refuses to load is reported in one line on standard error, naming it and the signal.\n"
           "Exit codes: 0 all measured, 1 a plug-in failed or gave non-finite output (the others\n"
           "are still reported), 2 a malformed command line.\n";
}
