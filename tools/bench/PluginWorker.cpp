#include "PluginWorker.h"

#include "PluginLoader.h"
#include "PluginSettings.h"
#include "PluginUnderTest.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace
{
long peakMemoryKiB()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // Linux counts it in KiB
}

// Fields are separated by tabs, which no plug-in name or setting holds in practice.
void answer (std::FILE* out, const juce::StringArray& fields)
{
    std::fputs ((fields.joinIntoString ("\t").replaceCharacters ("\n", " ") + "\n").toRawUTF8(), out);
    std::fflush (out);
}
} // namespace

int PluginWorker::serve (const BenchOptions& options)
{
    // A worker never outlives its host, however the host ends; the orphans of the processes
    // its plug-in starts stay with it, and go to the host to be ended when it ends.
    prctl (PR_SET_PDEATHSIG, SIGKILL);
    prctl (PR_SET_CHILD_SUBREAPER, 1);

    auto* requests = fdopen (requestDescriptor, "r");
    auto* answers = fdopen (answerDescriptor, "w");

    if (requests == nullptr || answers == nullptr || options.plugins.size() != 1)
        return 2;

    // Plug-in hosting needs the framework's message manager on this thread.
    juce::ScopedJuceInitialiser_GUI framework;

    const auto& request = options.plugins.front();
    PluginLoader loader;
    juce::String error;
    auto instance = loader.load (request.location, options.sampleRate, options.blockSize, error);

    if (instance == nullptr)
    {
        answer (answers, { "error", error });
        return 1;
    }

    PluginUnderTest plugin (std::move (instance), options.sampleRate, options.blockSize);
    error = PluginSettings::apply (plugin.getPlugin(), request.assignments);

    if (error.isNotEmpty())
    {
        answer (answers, { "error", error });
        return 1;
    }

    const auto settings = PluginSettings::describe (plugin.getPlugin(), request.assignments);

    for (const auto& asked : settings.getAllKeys())
        answer (answers, { "setting", asked, settings[asked] });

    answer (answers, { "ready", plugin.getPlugin().getName(), plugin.getPlugin().getPluginDescription().pluginFormatName,
                       juce::String (plugin.getNumInputChannels()), juce::String (plugin.getNumOutputChannels()) });

    char line[256];

    while (std::fgets (line, sizeof (line), requests) != nullptr)
    {
        const auto command = juce::String (line).trim();

        if (! command.startsWith ("process "))
            break;

        const auto factor = plugin.process (command.fromFirstOccurrenceOf (" ", false, false).getDoubleValue());
        answer (answers, { "done", juce::String (factor, 6), plugin.outputWasFinite() ? "1" : "0",
                           juce::String (plugin.getOutputPeak(), 9), juce::String (peakMemoryKiB()) });
    }

    return 0;
}
