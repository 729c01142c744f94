#include "PluginWorker.h"

#include "PluginLoader.h"
#include "PluginSettings.h"
#include "PluginUnderTest.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
// Audio each instance processes before its memory is counted, so that what it touches only
// while processing is counted too.
constexpr double memorySettleSeconds = 0.1;

// This is the high-water mark of the whole worker process, framework included, so it never falls
// between answers.
long peakMemoryKiB()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // Linux counts it in KiB
}

long residentMemoryKiB()
{
    // The second field of statm is the resident size in pages.
    std::ifstream statm ("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf (_SC_PAGESIZE) / 1024);
}

// Loads the instances after the first, set as it was; returns the resident memory each added,
// in KiB, or leaves a one-line reason in error.
double addInstances (PluginUnderTest& plugin, PluginLoader& loader, const BenchOptions::Plugin& request, const BenchOptions& options,
                     juce::String& error)
{
    plugin.process (memorySettleSeconds);
    const auto residentWithOne = residentMemoryKiB();

    for (int added = 1; added < options.instances && error.isEmpty(); ++added)
    {
        auto instance = loader.load (request.location, options.sampleRate, options.blockSize, error);

        if (instance != nullptr)
            error = PluginSettings::apply (plugin.addInstance (std::move (instance)), request.assignments);
    }

    plugin.process (memorySettleSeconds);
    return static_cast<double> (residentMemoryKiB() - residentWithOne) / (options.instances - 1);
}

// Fields are separated by tabs, which no plug-in name or setting holds in practice.
void answer (std::FILE* out, const juce::StringArray& fields)
{
    // Line breaks inside a field become spaces, since one answer must stay one line.
    std::fputs ((fields.joinIntoString ("\t").replaceCharacters ("\n", " ") + "\n").toRawUTF8(), out);
    // Output to a pipe is normally held back until the buffer fills, which would leave the host
    // waiting for its answer.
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
    PluginLoader loader (options.lv2Path);
    juce::String error;

    auto first = loader.load (request.location, options.sampleRate, options.blockSize, error);

    if (first == nullptr)
    {
        answer (answers, { "error", error });
        return 1;
    }

    PluginUnderTest plugin (std::move (first), options.sampleRate, options.blockSize);
    error = PluginSettings::apply (plugin.getPlugin(), request.assignments);

    if (error.isNotEmpty())
    {
        answer (answers, { "error", error });
        return 1;
    }

    std::vector<int> moving;
    error = PluginSettings::findMoving (plugin.getPlugin(), request.moving, moving);

    if (error.isNotEmpty())
    {
        answer (answers, { "error", error });
        return 1;
    }

    for (const auto index : moving)
        answer (answers, { "moving", plugin.getPlugin().getParameters()[index]->getName (1024).trim() });

    const auto settings = PluginSettings::describe (plugin.getPlugin(), request.assignments);

    for (const auto& asked : settings.getAllKeys())
        answer (answers, { "setting", asked, settings[asked] });

    // With several instances, what one holds once it has run against what the others add: the
    // memory a session pays per track of the effect, past what the first brings with the
    // plug-in's code. One instance alone processes nothing until it is asked to.
    const auto perAdded = options.instances > 1 ? addInstances (plugin, loader, request, options, error) : 0.0;

    if (error.isNotEmpty())
    {
        answer (answers, { "error", error });
        return 1;
    }

    plugin.moveEveryBlock (moving);

    answer (answers, { "ready", plugin.getPlugin().getName(), plugin.getPlugin().getPluginDescription().pluginFormatName,
                       juce::String (plugin.getNumInputChannels()), juce::String (plugin.getNumOutputChannels()),
                       juce::String (plugin.getNumInstances()), juce::String (perAdded, 3) });

    char line[256];

    while (std::fgets (line, sizeof (line), requests) != nullptr)
    {
        const auto command = juce::String (line).trim();

        if (! command.startsWith ("process "))
            break;

        const auto seconds = command.fromFirstOccurrenceOf (" ", false, false).getDoubleValue();
        const auto alone = plugin.getNumInstances() > 1 ? plugin.processFirstAlone (seconds) : 0.0;
        const auto factor = plugin.process (seconds);
        answer (answers, { "done", juce::String (factor, 6), plugin.outputWasFinite() ? "1" : "0",
                           juce::String (plugin.getOutputPeak(), 9), juce::String (peakMemoryKiB()),
                           juce::String (plugin.getNumInstances() > 1 ? alone : factor, 6) });
    }

    return 0;
}
