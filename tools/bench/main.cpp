// velmor-bench: the real-time factor of VST3 and LV2 plug-ins, measured side by side.

#include "BenchCommandLine.h"
#include "BenchReport.h"
#include "IsolatedPlugin.h"
#include "PluginWorker.h"
#include "ToolMain.h"

#include <csignal>
#include <iostream>

namespace
{
int runBenchmark (const BenchOptions& options)
{
    // A worker that crashed leaves its pipe without a reader: writing to it must fail, not end the host.
    std::signal (SIGPIPE, SIG_IGN);

    // All load at once, each in its own process.
    std::vector<std::unique_ptr<IsolatedPlugin>> plugins;

    for (const auto& request : options.plugins)
        plugins.push_back (std::make_unique<IsolatedPlugin> (request, options));

    for (auto& plugin : plugins)
        plugin->waitUntilReady();

    double ignored = 0.0, alsoIgnored = 0.0;

    for (auto& plugin : plugins)
        plugin->process (options.warmUpSeconds, ignored, alsoIgnored);

    std::vector<std::vector<double>> factors (plugins.size()), costRatios (plugins.size());

    // Run by run across the plug-ins, so a change in machine load touches them all alike.
    for (int run = 0; run < options.runs; ++run)
    {
        for (size_t index = 0; index < plugins.size(); ++index)
        {
            auto factor = 0.0, alone = 0.0;

            if (plugins[index]->process (options.secondsPerRun, factor, alone))
            {
                factors[index].push_back (factor);
                costRatios[index].push_back (factor > 0.0 ? alone / factor : 0.0);
            }
        }
    }

    BenchReport report (options);
    auto failed = false;

    for (size_t index = 0; index < plugins.size(); ++index)
    {
        const auto& plugin = *plugins[index];

        if (plugin.hasFailed())
        {
            std::cerr << "velmor-bench: " << plugin.getFailure() << std::endl;
            failed = true;
            continue;
        }

        if (! plugin.outputWasFinite())
        {
            std::cerr << "velmor-bench: " << plugin.getName() << " (" << plugin.getLocation() << "): output was not finite" << std::endl;
            failed = true;
        }

        BenchReport::Entry entry;
        entry.location = plugin.getLocation();
        entry.name = plugin.getName();
        entry.format = plugin.getFormat();
        entry.inputChannels = plugin.getNumInputChannels();
        entry.outputChannels = plugin.getNumOutputChannels();
        entry.outputFinite = plugin.outputWasFinite();
        entry.outputPeak = plugin.getOutputPeak();
        entry.peakMemoryKiB = plugin.getPeakMemoryKiB();
        entry.realTimeFactors = factors[index];
        entry.instances = plugin.getNumInstances();
        entry.residentKiBPerAddedInstance = plugin.getResidentKiBPerAddedInstance();
        entry.costOverOneAlone = costRatios[index];
        entry.settings = plugin.getSettings();
        entry.moving = plugin.getMoving();
        report.add (std::move (entry));
    }

    if (! report.isEmpty())
        std::cout << (options.json ? report.toJson() : report.toText()) << std::flush;

    return failed ? 1 : 0;
}

// A worker is the same program, started by the host with the worker option before the options.
int runProgram (juce::StringArray arguments)
{
    const auto isWorker = arguments[0] == PluginWorker::option;

    if (isWorker)
        arguments.remove (0);

    const auto options = BenchCommandLine::parse (arguments);

    if (isWorker)
        return PluginWorker::serve (options);

    if (options.help)
    {
        std::cout << BenchCommandLine::usage();
        return 0;
    }

    return runBenchmark (options);
}
} // namespace

int main (int argc, char* argv[])
{
    return ToolMain ("velmor-bench", argc, argv).run (runProgram);
}
