// processBlock of the built plug-in as a host runs it, through the framework's VST3 and LV2
// hosting, next to the same processor called directly: SOFT, stereo, 48 kHz, "saturation" 0.5,
// "oddEvenMix" 0.5, noise at -6 dBFS, settled, at 16, 32, 64 and 512-sample blocks. "per_sample"
// is CPU time per sample frame. After the run a table gives each format's cost over the direct
// call's at every block size: the wrapper's own overhead, the framework's host and plug-in client
// together (medians when the run has repetitions).
//
// Calf's Saturator, where it is installed, runs through the same LV2 hosting at its defaults, and
// the table gives each format's lead over it. The swept rows ("hosted/VST3/512/swept") move every
// parameter that is not a switch, a choice or the bypass at the start of every block, as
// velmor-bench --move all does (ParameterSweep), and a second table gives each plug-in's swept
// cost over its settled cost and the lead over Calf's swept.
//
// The plug-ins are the ones this build made; --vst3=BUNDLE and --lv2=BUNDLE measure another
// build's. --vst3-baseline=BUNDLE and --lv2-baseline=BUNDLE add rows for another build's plug-ins
// ("VST3-baseline", "LV2-baseline") in the same run, and the table their cost over this build's;
// with --benchmark_enable_random_interleaving=true the two builds' repetitions alternate, which
// keeps a shared machine's load out of the comparison. A plug-in that is missing or does not load
// skips its rows. --denormals-off runs every row on a thread with denormals off, as many hosts
// run their audio threads.

#include "BenchmarkNoise.h"
#include "DirectEffect.h"
#include "ParameterSweep.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;
constexpr float saturation = 0.5f;
constexpr float oddEvenMix = 0.5f;
constexpr int blockSizes[] { 16, 32, 64, 512 };

// Long enough for every ramp the settings started to settle before timing begins.
constexpr int settleSamples = 4800;

enum class Caller
{
    direct,
    vst3,
    lv2,
    calf
};

const char* callerName (Caller caller)
{
    switch (caller)
    {
        case Caller::vst3:   return "VST3";
        case Caller::lv2:    return "LV2";
        case Caller::calf:   return "Calf";
        case Caller::direct:
        default:             return "direct";
    }
}

// The peer every saturator here is compared with, found among the installed LV2 plug-ins.
const juce::String calfSaturatorUri { "http://calf.sourceforge.net/plugins/Saturator" };

juce::String vst3Bundle { VELMOR_VST3_BUNDLE };
juce::String lv2Bundle { VELMOR_LV2_BUNDLE };
juce::String vst3Baseline, lv2Baseline;

juce::String bundleFor (Caller caller, bool baseline)
{
    if (caller == Caller::vst3)
        return baseline ? vst3Baseline : vst3Bundle;

    return baseline ? lv2Baseline : lv2Bundle;
}

/** The built plug-in loaded as a third-party host loads it, with the format that made it. */
struct HostedPlugin
{
    std::unique_ptr<juce::AudioPluginFormat> format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

void setByName (juce::AudioPluginInstance& instance, const juce::String& name, float normalisedValue)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (1024) == name)
            parameter->setValueNotifyingHost (normalisedValue);
}

HostedPlugin load (Caller caller, const juce::File& bundle, int blockSize, juce::String& error)
{
    HostedPlugin plugin;

    if (caller != Caller::calf && ! bundle.exists())
    {
        error = juce::String ("no ") + callerName (caller) + " plug-in at \"" + bundle.getFullPathName() + "\"";
        return plugin;
    }

    juce::String identifier;

    if (caller == Caller::vst3)
    {
        plugin.format = std::make_unique<juce::VST3PluginFormat>();
        identifier = bundle.getFullPathName();
    }
    else if (caller == Caller::calf)
    {
        // Among the installed plug-ins, which the LV2 hosting loads from the usual folders.
        plugin.format = std::make_unique<juce::LV2PluginFormat>();
        identifier = calfSaturatorUri;
    }
    else
    {
        // An LV2 host finds plug-ins by URI among the bundles of its search path.
        plugin.format = std::make_unique<juce::LV2PluginFormat>();
        plugin.format->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
        identifier = VELMOR_LV2_URI;
    }

    juce::OwnedArray<juce::PluginDescription> found;
    plugin.format->findAllTypesForFile (found, identifier);

    if (found.isEmpty())
    {
        error = juce::String ("no ") + callerName (caller) + " plug-in found in \""
                + (caller == Caller::calf ? identifier : bundle.getFullPathName()) + "\"";
        return plugin;
    }

    plugin.instance = plugin.format->createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, error);

    if (plugin.instance == nullptr)
        return plugin;

    auto& instance = *plugin.instance;
    instance.enableAllBuses();
    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    instance.setBusesLayout (stereo);
    instance.setNonRealtime (false);
    instance.setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance.prepareToPlay (sampleRate, blockSize);

    // Calf's Saturator runs at its defaults, as in velmor-bench's comparisons.
    if (caller != Caller::calf)
    {
        setByName (instance, "Saturation", saturation);
        setByName (instance, "Odd/Even Mix", oddEvenMix);
    }

    return plugin;
}

/** Each processor is made once and kept for every time the library runs its case; main lets them
    go before the framework shuts down. */
struct Processors
{
    std::map<std::tuple<Caller, bool, int, bool>, HostedPlugin> hosted;
    std::map<int, DirectEffect*> direct;

    void clear()
    {
        hosted.clear();

        for (auto& entry : direct)
            directEffectDestroy (entry.second);

        direct.clear();
    }
};

Processors processors;

void processEffect (benchmark::State& state, Caller caller, bool baseline, int blockSize, bool swept)
{
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    const auto noise = benchmark_noise::makeNoise (numChannels);
    int position = 0;

    auto& direct = processors.direct[blockSize];
    auto& hosted = processors.hosted[{ caller, baseline, blockSize, swept }];

    if (caller == Caller::direct && direct == nullptr)
        direct = directEffectCreate (sampleRate, blockSize, numChannels, saturation, oddEvenMix);

    if (caller != Caller::direct && hosted.instance == nullptr)
    {
        juce::String error;
        hosted = load (caller, juce::File (bundleFor (caller, baseline)), blockSize, error);

        if (hosted.instance == nullptr)
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }
    }

    // Each swept instance of its own, so that the settled rows' instances are never moved.
    ParameterSweep sweep (swept ? ParameterSweep::everyContinuousParameter (*hosted.instance)
                                : std::vector<juce::AudioProcessorParameter*>());

    const auto process = [&]
    {
        position = benchmark_noise::nextBlockOfNoise (buffer, noise, position);
        sweep.nextBlock();

        if (caller == Caller::direct)
            directEffectProcess (direct, buffer.getArrayOfWritePointers(), numChannels, blockSize);
        else
            hosted.instance->processBlock (buffer, midi);
    };

    for (int done = 0; done < settleSamples; done += blockSize)
        process();

    for (auto _ : state)
    {
        process();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["per_sample"] = benchmark::Counter (static_cast<double> (blockSize),
                                                      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel (std::string (callerName (caller)) + (baseline ? " baseline, " : ", ") + std::to_string (blockSize) + " samples"
                    + (swept ? ", swept" : ""));
}

juce::String rowName (Caller caller, bool baseline, int blockSize, bool swept = false)
{
    return juce::String ("hosted/") + callerName (caller) + (baseline ? "-baseline/" : "/") + juce::String (blockSize)
           + (swept ? "/swept" : "");
}

/** The console's report, then each format's per-sample cost over the direct call's. */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter() : ConsoleReporter (OO_Tabular) {}

    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
        {
            const auto counter = run.counters.find ("per_sample");

            if (run.error_occurred || counter == run.counters.end())
                continue;

            // A median stands for its repetitions; a single run stands for itself.
            const auto isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            auto& cost = perSample[run.run_name.function_name];

            if (isMedian || (run.run_type == Run::RT_Iteration && ! cost.second))
                cost = { static_cast<double> (counter->second), isMedian };
        }
    }

    void Finalize() override
    {
        auto& out = GetOutputStream();
        const auto withBaselines = vst3Baseline.isNotEmpty() || lv2Baseline.isNotEmpty();
        out << "\nper sample frame, ns, the hosted cost over the direct call's, and Calf's Saturator's over each format's";
        out << (withBaselines ? "; each baseline's over this build's\n" : "\n");
        out << "block   direct     VST3   ratio      LV2   ratio     Calf  VST3 lead  LV2 lead";
        out << (withBaselines ? "  VST3-baseline   ratio  LV2-baseline   ratio\n" : "\n");

        for (const auto blockSize : blockSizes)
        {
            const auto direct = costOf (Caller::direct, false, blockSize);
            const auto calf = costOf (Caller::calf, false, blockSize);
            out << juce::String (blockSize).paddedLeft (' ', 5) << formatCost (direct);

            for (const auto caller : { Caller::vst3, Caller::lv2 })
            {
                const auto hosted = costOf (caller, false, blockSize);
                out << formatCost (hosted) << formatRatio (hosted, direct);
            }

            out << formatCost (calf);

            for (const auto caller : { Caller::vst3, Caller::lv2 })
                out << formatRatio (calf, costOf (caller, false, blockSize), 10);

            if (withBaselines)
            {
                for (const auto caller : { Caller::vst3, Caller::lv2 })
                {
                    const auto baseline = costOf (caller, true, blockSize);
                    out << formatCost (baseline, 15) << formatRatio (baseline, costOf (caller, false, blockSize));
                }
            }

            out << "\n";
        }

        out << "\nevery parameter swept every block: each plug-in's cost over its settled cost, and Calf's swept over each format's swept";
        out << (withBaselines ? "; each baseline's swept over this build's swept\n" : "\n");
        out << "block     VST3      LV2     Calf  VST3 lead  LV2 lead";
        out << (withBaselines ? "  VST3-baseline  LV2-baseline\n" : "\n");

        for (const auto blockSize : blockSizes)
        {
            const auto calf = costOf (Caller::calf, false, blockSize, true);
            out << juce::String (blockSize).paddedLeft (' ', 5);

            for (const auto caller : { Caller::vst3, Caller::lv2, Caller::calf })
                out << formatRatio (costOf (caller, false, blockSize, true), costOf (caller, false, blockSize), 9);

            for (const auto caller : { Caller::vst3, Caller::lv2 })
                out << formatRatio (calf, costOf (caller, false, blockSize, true), 10);

            if (withBaselines)
            {
                out << formatRatio (costOf (Caller::vst3, true, blockSize, true), costOf (Caller::vst3, false, blockSize, true), 15);
                out << formatRatio (costOf (Caller::lv2, true, blockSize, true), costOf (Caller::lv2, false, blockSize, true), 14);
            }

            out << "\n";
        }

        ConsoleReporter::Finalize();
    }

private:
    double costOf (Caller caller, bool baseline, int blockSize, bool swept = false) const
    {
        const auto found = perSample.find (rowName (caller, baseline, blockSize, swept).toStdString());
        return found == perSample.end() ? 0.0 : found->second.first * 1.0e9;
    }

    static std::string formatCost (double nanoseconds, int width = 9)
    {
        return (nanoseconds > 0.0 ? juce::String (nanoseconds, 1) : juce::String ("-")).paddedLeft (' ', width).toStdString();
    }

    static std::string formatRatio (double cost, double reference, int width = 8)
    {
        return (cost > 0.0 && reference > 0.0 ? juce::String (cost / reference, 2) + "x" : juce::String ("-")).paddedLeft (' ', width).toStdString();
    }

    // Seconds per sample frame by row, and whether it is a median.
    std::map<std::string, std::pair<double, bool>> perSample;
};

juce::String fullPath (const juce::String& argument)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (argument.fromFirstOccurrenceOf ("=", false, false)).getFullPathName();
}

// The options this file opens with, left on the command line by the benchmark library.
void readOptions (int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);

        if (argument.startsWith ("--vst3="))
            vst3Bundle = fullPath (argument);
        else if (argument.startsWith ("--lv2="))
            lv2Bundle = fullPath (argument);
        else if (argument.startsWith ("--vst3-baseline="))
            vst3Baseline = fullPath (argument);
        else if (argument.startsWith ("--lv2-baseline="))
            lv2Baseline = fullPath (argument);
        else if (argument == "--denormals-off")
            juce::FloatVectorOperations::disableDenormalisedNumberSupport();
    }
}
} // namespace

int main (int argc, char** argv)
{
    // Nothing here shows a window: every copy of the framework in the process, the plug-ins'
    // included, stays off the X server, which it would otherwise look for at ":0.0" without one.
    setenv ("DISPLAY", "none", 1);
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    // Single-threaded rows run on this thread.
    readOptions (argc, argv);

    for (const auto swept : { false, true })
    {
        for (const auto blockSize : blockSizes)
        {
            for (const auto caller : { Caller::direct, Caller::vst3, Caller::lv2, Caller::calf })
                if (! (swept && caller == Caller::direct))
                    benchmark::RegisterBenchmark (rowName (caller, false, blockSize, swept).toRawUTF8(), processEffect, caller, false, blockSize, swept)
                        ->Unit (benchmark::kMicrosecond);

            for (const auto caller : { Caller::vst3, Caller::lv2 })
                if (bundleFor (caller, true).isNotEmpty())
                    benchmark::RegisterBenchmark (rowName (caller, true, blockSize, swept).toRawUTF8(), processEffect, caller, true, blockSize, swept)
                        ->Unit (benchmark::kMicrosecond);
        }
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    processors.clear();
    benchmark::Shutdown();
    return 0;
}
