// processBlock of the built plug-in as a host runs it, through the framework's VST3 and LV2
// hosting, next to the same processor called directly: SOFT, stereo, 48 kHz, "saturation" 0.5,
// "oddEvenMix" 0.5, noise at -6 dBFS, settled, at 16, 32, 64 and 512-sample blocks. "per_sample"
// is CPU time per sample frame. After the run a table gives each format's cost over the direct
// call's at every block size: the wrapper's own overhead, the framework's host and plug-in client
// together (medians when the run has repetitions).
//
// The plug-ins are the ones this build made; --vst3=BUNDLE and --lv2=BUNDLE measure another
// build's. A plug-in that is missing or does not load skips its rows.

#include "DirectEffect.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <utility>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;
constexpr float saturation = 0.5f;
constexpr float oddEvenMix = 0.5f;
constexpr int noiseSamples = 1 << 15;
constexpr int blockSizes[] { 16, 32, 64, 512 };

// Long enough for every ramp the settings started to settle before timing begins.
constexpr int settleSamples = 4800;

enum class Caller
{
    direct,
    vst3,
    lv2
};

const char* callerName (Caller caller)
{
    switch (caller)
    {
        case Caller::vst3:   return "VST3";
        case Caller::lv2:    return "LV2";
        case Caller::direct:
        default:             return "direct";
    }
}

juce::String vst3Bundle { VELMOR_VST3_BUNDLE };
juce::String lv2Bundle { VELMOR_LV2_BUNDLE };

juce::AudioBuffer<float> makeNoise()
{
    juce::AudioBuffer<float> noise (numChannels, noiseSamples);
    juce::Random random (1234);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < noiseSamples; ++i)
            noise.setSample (channel, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));

    return noise;
}

// Copies the next block of noise into the buffer and returns where the one after starts.
int nextBlockOfNoise (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& noise, int position)
{
    const auto blockSize = buffer.getNumSamples();

    for (int channel = 0; channel < numChannels; ++channel)
        buffer.copyFrom (channel, 0, noise, channel, position, blockSize);

    return (position + blockSize) % (noiseSamples - blockSize);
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

HostedPlugin load (Caller caller, int blockSize, juce::String& error)
{
    HostedPlugin plugin;
    const juce::File bundle (caller == Caller::vst3 ? vst3Bundle : lv2Bundle);

    if (! bundle.exists())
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
        error = juce::String ("no ") + callerName (caller) + " plug-in found in \"" + bundle.getFullPathName() + "\"";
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
    setByName (instance, "Saturation", saturation);
    setByName (instance, "Odd/Even Mix", oddEvenMix);
    return plugin;
}

/** Each processor is made once and kept for every time the library runs its case; main lets them
    go before the framework shuts down. */
struct Processors
{
    std::map<std::pair<Caller, int>, HostedPlugin> hosted;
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

void processEffect (benchmark::State& state, Caller caller, int blockSize)
{
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    const auto noise = makeNoise();
    int position = 0;

    auto& direct = processors.direct[blockSize];
    auto& hosted = processors.hosted[{ caller, blockSize }];

    if (caller == Caller::direct && direct == nullptr)
        direct = directEffectCreate (sampleRate, blockSize, numChannels, saturation, oddEvenMix);

    if (caller != Caller::direct && hosted.instance == nullptr)
    {
        juce::String error;
        hosted = load (caller, blockSize, error);

        if (hosted.instance == nullptr)
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }
    }

    const auto process = [&]
    {
        position = nextBlockOfNoise (buffer, noise, position);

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
    state.SetLabel (std::string (callerName (caller)) + ", " + std::to_string (blockSize) + " samples");
}

juce::String rowName (Caller caller, int blockSize)
{
    return juce::String ("hosted/") + callerName (caller) + "/" + juce::String (blockSize);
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
        out << "\nper sample frame, ns, and the hosted cost over the direct call's\n";
        out << "block   direct     VST3   ratio      LV2   ratio\n";

        for (const auto blockSize : blockSizes)
        {
            const auto direct = costOf (Caller::direct, blockSize);
            out << juce::String (blockSize).paddedLeft (' ', 5) << formatCost (direct);

            for (const auto caller : { Caller::vst3, Caller::lv2 })
            {
                const auto hosted = costOf (caller, blockSize);
                out << formatCost (hosted)
                    << (direct > 0.0 && hosted > 0.0 ? juce::String (hosted / direct, 2) + "x" : juce::String ("-")).paddedLeft (' ', 8);
            }

            out << "\n";
        }

        ConsoleReporter::Finalize();
    }

private:
    double costOf (Caller caller, int blockSize) const
    {
        const auto found = perSample.find (rowName (caller, blockSize).toStdString());
        return found == perSample.end() ? 0.0 : found->second.first * 1.0e9;
    }

    static std::string formatCost (double nanoseconds)
    {
        return (nanoseconds > 0.0 ? juce::String (nanoseconds, 1) : juce::String ("-")).paddedLeft (' ', 9).toStdString();
    }

    // Seconds per sample frame by row, and whether it is a median.
    std::map<std::string, std::pair<double, bool>> perSample;
};

// --vst3=BUNDLE and --lv2=BUNDLE, left on the command line by the benchmark library.
void readBundleOptions (int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);

        if (argument.startsWith ("--vst3="))
            vst3Bundle = juce::File::getCurrentWorkingDirectory().getChildFile (argument.fromFirstOccurrenceOf ("=", false, false)).getFullPathName();
        else if (argument.startsWith ("--lv2="))
            lv2Bundle = juce::File::getCurrentWorkingDirectory().getChildFile (argument.fromFirstOccurrenceOf ("=", false, false)).getFullPathName();
    }
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    readBundleOptions (argc, argv);

    for (const auto blockSize : blockSizes)
        for (const auto caller : { Caller::direct, Caller::vst3, Caller::lv2 })
            benchmark::RegisterBenchmark (rowName (caller, blockSize).toRawUTF8(), processEffect, caller, blockSize)
                ->Unit (benchmark::kMicrosecond);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    processors.clear();
    benchmark::Shutdown();
    return 0;
}
