// velmor-bench: the real-time factor of VST3 and LV2 plug-ins, measured side by side.

#include "BenchCommandLine.h"
#include "BenchReport.h"
#include "PluginLoader.h"
#include "PluginSettings.h"
#include "PluginUnderTest.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
int fail (const juce::String& message)
{
    std::cerr << "velmor-bench: " << message << std::endl;
    return 1;
}

int runBenchmark (const juce::StringArray& arguments)
{
    juce::String error;
    const auto options = BenchCommandLine::parse (arguments, error);

    if (error.isNotEmpty())
    {
        std::cerr << "velmor-bench: " << error << std::endl;
        return 2;
    }

    if (options.help)
    {
        std::cout << BenchCommandLine::usage();
        return 0;
    }

    PluginLoader loader;
    std::vector<std::unique_ptr<PluginUnderTest>> plugins;

    for (const auto& request : options.plugins)
    {
        auto instance = loader.load (request.location, options.sampleRate, options.blockSize, error);

        if (instance == nullptr)
            return fail (error);

        plugins.push_back (std::make_unique<PluginUnderTest> (std::move (instance), options.sampleRate, options.blockSize));

        error = PluginSettings::apply (plugins.back()->getPlugin(), request.assignments);

        if (error.isNotEmpty())
            return fail (error);
    }

    for (auto& plugin : plugins)
        plugin->process (options.warmUpSeconds);

    std::vector<std::vector<double>> factors (plugins.size());

    // Run by run across the plug-ins, so a change in machine load touches them all alike.
    for (int run = 0; run < options.runs; ++run)
    {
        for (size_t index = 0; index < plugins.size(); ++index)
        {
            factors[index].push_back (plugins[index]->process (options.secondsPerRun));
        }
    }

    BenchReport report (options);

    for (size_t index = 0; index < plugins.size(); ++index)
    {
        auto& plugin = *plugins[index];
        BenchReport::Entry entry;
        entry.location = options.plugins[index].location;
        entry.name = plugin.getPlugin().getName();
        entry.format = plugin.getPlugin().getPluginDescription().pluginFormatName;
        entry.inputChannels = plugin.getNumInputChannels();
        entry.outputChannels = plugin.getNumOutputChannels();
        entry.outputFinite = plugin.outputWasFinite();
        entry.outputPeak = plugin.getOutputPeak();
        entry.realTimeFactors = factors[index];
        entry.settings = PluginSettings::describe (plugin.getPlugin(), options.plugins[index].assignments);
        report.add (std::move (entry));
    }

    std::cout << (options.json ? report.toJson() : report.toText()) << std::flush;
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // Plug-in hosting needs the framework's message manager on this thread.
    juce::ScopedJuceInitialiser_GUI framework;

    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    return runBenchmark (arguments);
}
