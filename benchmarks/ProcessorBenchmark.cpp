// processBlock of the whole effect at 48 kHz, stereo, 512-sample blocks, for every mode.
// The counter "realtime" is seconds of audio per second of CPU time.

#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "dsp/SaturationMode.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Takes the value in the parameter's own units and normalises it to 0..1, as the host-side setter
// expects. The id must exist in the processor's tree, because the pointer is used unchecked.
void setParameter (TindleSaturatorAudioProcessor& processor, const juce::String& id, float realValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
}

// Arguments: mode index, then 1 for "analog" at 0.15 or 0 for none. Each run builds its own
// processor, so no state carries over between rows.
void processBlockInMode (benchmark::State& state)
{
    const auto mode = static_cast<float> (state.range (0));
    const auto analog = state.range (1) != 0 ? 0.15f : 0.0f;

    TindleSaturatorAudioProcessor processor;
    setParameter (processor, ParamIDs::saturationMode, mode);
    setParameter (processor, ParamIDs::saturation, 0.5f);
    setParameter (processor, ParamIDs::oddEvenMix, 0.5f);
    setParameter (processor, ParamIDs::analog, analog);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (1234);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        // processBlock overwrites the buffer, so without a refill each pass would process the
        // previous output. Pausing keeps the noise generation out of the measured time.
        state.PauseTiming();
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));
        state.ResumeTiming();

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // For example, 1000 iterations are 512000 / 48000, about 10.7 seconds of audio; over 0.1
    // seconds of CPU time the rate reads about 107.
    state.counters["realtime"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize / sampleRate,
                                                     benchmark::Counter::kIsRate);
    state.SetLabel (std::string (saturationModes[static_cast<size_t> (mode)].name)
                    + (analog > 0.0f ? " glue 0.15" : " glue off"));
}
} // namespace

// Pairs every mode with both glue settings.
BENCHMARK (processBlockInMode)->ArgsProduct ({ benchmark::CreateDenseRange (0, numSaturationModes - 1, 1), { 1, 0 } })->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    // Must outlive the processors, which the benchmarks create and destroy inside the run below.
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
