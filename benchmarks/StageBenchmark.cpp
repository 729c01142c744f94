// The effect's stages on their own (oversampling, curves, glue, the input filters, the dry-path
// filter, the tone shelf, the DC blocker, and the guard with mix, width and output) at the same
// load as the whole processBlock (48 kHz, stereo, 512-sample blocks, noise at -6 dBFS,
// "saturation" 0.5, "oddEvenMix" 0.5), so that each stage's share of processBlock can be read off. Every benchmark reports "realtime", seconds of
// audio per second of CPU time, and "share", its time per block over that of the whole
// processBlock in the same mode in the same run (the SOFT block for the stages that do not
// depend on the mode). Each stage's time includes copying the noise into its buffer, which
// "buffer copy" measures alone.

#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "dsp/BiquadFilter.h"
#include "dsp/DCFilter.h"
#include "dsp/DryPathFilter.h"
#include "dsp/DryWetMix.h"
#include "dsp/GlueStage.h"
#include "dsp/InputFilterVariable.h"
#include "dsp/NonFiniteGuard.h"
#include "dsp/OutputTrim.h"
#include "dsp/SaturationCurves.h"
#include "dsp/SaturationMode.h"
#include "dsp/SaturationProcessor.h"
#include "dsp/StandardMath.h"
#include "dsp/StereoHalfBandOversampler.h"
#include "dsp/StereoWidth.h"
#include "dsp/VectorKernels.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <map>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr size_t oversampledSize = 4 * blockSize;

void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));
}

void setParameter (TindleSaturatorAudioProcessor& processor, const juce::String& id, float realValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
}

// Seconds of CPU per block of the whole processBlock, by mode, filled in by its benchmark below.
std::map<int, double>& wholeBlockSeconds()
{
    static std::map<int, double> seconds;
    return seconds;
}

// Wall time from construction: the stage's time per iteration, for its share of a whole block.
class Stopwatch
{
public:
    double secondsPerIteration (const benchmark::State& state) const
    {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        return elapsed.count() / static_cast<double> (std::max<benchmark::IterationCount> (state.iterations(), 1));
    }

private:
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

void report (benchmark::State& state, int mode, const Stopwatch& stopwatch)
{
    const auto audioSeconds = static_cast<double> (state.iterations()) * blockSize / sampleRate;
    state.counters["realtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);

    if (const auto whole = wholeBlockSeconds().find (mode); whole != wholeBlockSeconds().end())
        state.counters["share"] = stopwatch.secondsPerIteration (state) / whole->second;
}

// One unit on a stereo block of noise, its share of the whole block reported under the label.
template <typename Unit>
void runOnNoise (benchmark::State& state, Unit& unit, const std::string& label)
{
    juce::AudioBuffer<float> noise (2, blockSize), buffer (2, blockSize);
    juce::Random random (1234);
    fillWithNoise (noise, random);

    const Stopwatch stopwatch;

    for (auto _ : state)
    {
        buffer.makeCopyOf (noise, true);
        juce::dsp::AudioBlock<float> block (buffer);
        unit.process (juce::dsp::ProcessContextReplacing<float> (block));
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    report (state, 0, stopwatch);
    state.SetLabel (label);
}

// The whole effect; first, so that the stages below can state their share of it.
void wholeProcessBlock (benchmark::State& state)
{
    const auto mode = static_cast<int> (state.range (0));

    TindleSaturatorAudioProcessor processor;
    setParameter (processor, ParamIDs::saturationMode, static_cast<float> (mode));
    setParameter (processor, ParamIDs::saturation, 0.5f);
    setParameter (processor, ParamIDs::oddEvenMix, 0.5f);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> noise (2, blockSize), buffer (2, blockSize);
    juce::Random random (1234);
    fillWithNoise (noise, random);
    juce::MidiBuffer midi;
    const Stopwatch stopwatch;

    for (auto _ : state)
    {
        buffer.makeCopyOf (noise, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    wholeBlockSeconds()[mode] = stopwatch.secondsPerIteration (state);

    state.counters["realtime"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize / sampleRate,
                                                     benchmark::Counter::kIsRate);
    state.SetLabel (std::string (saturationModes[static_cast<size_t> (mode)].name) + " processBlock");
}

// Copying the noise into the buffer, which every benchmark here does first.
void copyOnly (benchmark::State& state)
{
    juce::AudioBuffer<float> noise (2, blockSize), buffer (2, blockSize);
    juce::Random random (1234);
    fillWithNoise (noise, random);

    const Stopwatch stopwatch;

    for (auto _ : state)
    {
        buffer.makeCopyOf (noise, true);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    report (state, -1, stopwatch);
    state.SetLabel ("buffer copy");
}

template <typename Oversampler>
void oversamplingUpAndDown (benchmark::State& state, Oversampler& oversampler, const char* label)
{
    oversampler.initProcessing (blockSize);

    juce::AudioBuffer<float> noise (2, blockSize), buffer (2, blockSize);
    juce::Random random (1234);
    fillWithNoise (noise, random);

    const Stopwatch stopwatch;

    for (auto _ : state)
    {
        buffer.makeCopyOf (noise, true);
        juce::dsp::AudioBlock<float> block (buffer);
        oversampler.processSamplesUp (block);
        oversampler.processSamplesDown (block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    report (state, 0, stopwatch);
    state.SetLabel (label);
}

void oversamplingOfThisStage (benchmark::State& state)
{
    StereoHalfBandOversampler oversampler;
    oversamplingUpAndDown (state, oversampler, "4x up and down, this stage's");
}

void oversamplingOfTheFramework (benchmark::State& state)
{
    juce::dsp::Oversampling<float> oversampler (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversamplingUpAndDown (state, oversampler, "4x up and down, the framework's");
}

const char* nameOf (VectorKernels::InstructionSet set)
{
    switch (set)
    {
        case VectorKernels::InstructionSet::baseline: return "baseline";
        case VectorKernels::InstructionSet::avx2: return "AVX2";
        case VectorKernels::InstructionSet::avx512: return "AVX-512";
    }

    return "unknown";
}

void runCurve (benchmark::State& state, int mode, const VectorKernels& kernels)
{
    const auto drive = SaturationProcessor::driveAmount (0.5f);
    const std::vector<float> drives (oversampledSize, drive);

    juce::AudioBuffer<float> noise (2, static_cast<int> (oversampledSize)), buffer (2, static_cast<int> (oversampledSize));
    juce::Random random (1234);
    fillWithNoise (noise, random);

    const Stopwatch stopwatch;

    for (auto _ : state)
    {
        buffer.makeCopyOf (noise, true);

        for (int channel = 0; channel < 2; ++channel)
            kernels.shapeCurve (mode, buffer.getWritePointer (channel), drives.data(), oversampledSize, 0.25f);

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    report (state, mode, stopwatch);
    state.SetLabel (std::string (saturationModes[static_cast<size_t> (mode)].name) + " curve, " + nameOf (kernels.getInstructionSet()));
}

// One mode's curve over both channels of an oversampled block, as the stage runs it.
void curve (benchmark::State& state)
{
    runCurve (state, static_cast<int> (state.range (0)), VectorKernels());
}

// The same with each instruction set this CPU has (0 baseline, 1 AVX2, 2 AVX-512), to compare them.
void curveOnInstructionSet (benchmark::State& state)
{
    const auto set = static_cast<VectorKernels::InstructionSet> (state.range (1));

    if (! VectorKernels::isAvailable (set))
    {
        state.SkipWithError ("instruction set not available on this CPU");
        return;
    }

    runCurve (state, static_cast<int> (state.range (0)), VectorKernels (set));
}

// The same curve one sample at a time with the plain functions, for comparison.
void plainCurve (benchmark::State& state)
{
    using Curves = SaturationCurves<float, StandardMath>;
    using Curve = float (*) (float x, float drive, float blend) noexcept;
    constexpr Curve curves[] { &Curves::soft, &Curves::hard, &Curves::warm, &Curves::tube, &Curves::bloom };

    const auto mode = static_cast<int> (state.range (0));
    const auto plain = curves[mode];
    const auto drive = SaturationProcessor::driveAmount (0.5f);

    juce::AudioBuffer<float> noise (2, static_cast<int> (oversampledSize)), buffer (2, static_cast<int> (oversampledSize));
    juce::Random random (1234);
    fillWithNoise (noise, random);

    const Stopwatch stopwatch;

    for (auto _ : state)
    {
        buffer.makeCopyOf (noise, true);

        for (int channel = 0; channel < 2; ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);

            for (size_t i = 0; i < oversampledSize; ++i)
                samples[i] = plain (samples[i], drive, 0.25f);
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    report (state, mode, stopwatch);
    state.SetLabel (std::string (saturationModes[static_cast<size_t> (mode)].name) + " curve, plain scalar");
}

// The whole glue stage at its default amount, both channels: envelope, reduction and shaping.
void glue (benchmark::State& state)
{
    GlueStage glue;
    glue.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 2 }, 0.15f);

    runOnNoise (state, glue, "glue at 0.15");
}

// The glue on the same 512 samples of noise in a channel layout and block length of a session:
// a mono track, or a host's small blocks, with its amount held at 0.15 or moving between 0.1
// and 0.2 every block, so that its ramp never settles. Times are per 512 samples, as for the
// row above.
void glueInBlocks (benchmark::State& state)
{
    const auto numChannels = static_cast<int> (state.range (0));
    const auto length = static_cast<int> (state.range (1));
    const auto moving = state.range (2) != 0;
    GlueStage glue;
    glue.prepare ({ sampleRate, static_cast<juce::uint32> (length), static_cast<juce::uint32> (numChannels) }, 0.15f);

    juce::AudioBuffer<float> noise (numChannels, blockSize), buffer (numChannels, blockSize);
    juce::Random random (1234);
    fillWithNoise (noise, random);
    bool high = false;

    for (auto _ : state)
    {
        buffer.makeCopyOf (noise, true);
        juce::dsp::AudioBlock<float> whole (buffer);

        for (int start = 0; start < blockSize; start += length)
        {
            if (moving)
            {
                glue.setAmount (high ? 0.2f : 0.1f);
                high = ! high;
            }

            auto block = whole.getSubBlock (static_cast<size_t> (start), static_cast<size_t> (std::min (length, blockSize - start)));
            glue.process (juce::dsp::ProcessContextReplacing<float> (block));
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetLabel ("glue at " + std::string (moving ? "0.1 to 0.2" : "0.15") + ", " + std::string (numChannels == 1 ? "mono" : "stereo")
                    + ", blocks of " + std::to_string (length));
}

// Two stages of the rest of the chain, outside the saturation path, at their defaults.
void inputFilters (benchmark::State& state)
{
    TindleSaturatorAudioProcessor processor;
    InputFilterVariable filters (processor.apvts);
    filters.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 2 });

    runOnNoise (state, filters, "input high-pass and low-pass");
}

// The dry path's filter as a blend runs it; fully wet, the engine only keeps its input.
void dryPathFilter (benchmark::State& state)
{
    DryPathFilter filter;
    filter.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 2 });

    runOnNoise (state, filter, "dry-path filter");
}

// The tone shelf as the engine designs it: flat at its default of 0 dB, and lifted by 6 dB.
void toneShelf (benchmark::State& state)
{
    const auto toneDb = static_cast<float> (state.range (0));
    stm::BiquadFilter shelf;
    shelf.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 2 });
    shelf.setCoefficients (juce::dsp::IIR::ArrayCoefficients<float>::makeHighShelf (sampleRate, 2000.0f, 0.7f,
                                                                                   juce::Decibels::decibelsToGain (toneDb)));

    runOnNoise (state, shelf, "tone shelf at " + std::to_string (static_cast<int> (toneDb)) + " dB");
}

void dcBlocker (benchmark::State& state)
{
    stm::DCFilter filter;
    filter.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 2 });

    runOnNoise (state, filter, "DC blocker");
}

// The output trim moved every block between 0 dB and 2.4 dB, as a sweep of "output" moves it.
void outputTrimSwept (benchmark::State& state)
{
    struct SweptTrim
    {
        void process (const juce::dsp::ProcessContextReplacing<float>& context)
        {
            away = ! away;
            trim.setGainDecibels (away ? 2.4f : 0.0f);
            trim.process (context);
        }

        stm::OutputTrim trim;
        bool away = false;
    } swept;

    swept.trim.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 2 }, 0.0f);
    runOnNoise (state, swept, "output trim swept");
}

// The non-finite guard, then mix, width and output trim at their defaults (settled smoothers).
void guardMixWidthAndOutput (benchmark::State& state)
{
    const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (blockSize), 2 };
    stm::DryWetMix mix;
    stm::StereoWidth width;
    stm::OutputTrim output;
    mix.prepare (spec, 1.0f);
    width.prepare (spec, 1.0f);
    output.prepare (spec, 0.0f);

    juce::AudioBuffer<float> noise (2, blockSize), buffer (2, blockSize), dry (2, blockSize);
    juce::Random random (1234);
    fillWithNoise (noise, random);
    fillWithNoise (dry, random);

    const Stopwatch stopwatch;

    for (auto _ : state)
    {
        buffer.makeCopyOf (noise, true);
        juce::dsp::AudioBlock<float> block (buffer);
        const juce::dsp::ProcessContextReplacing<float> context (block);
        stm::NonFiniteGuard::process (block);
        mix.process (juce::dsp::AudioBlock<float> (dry), context);
        width.process (context);
        output.process (context);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    report (state, 0, stopwatch);
    state.SetLabel ("non-finite guard, mix, width and output");
}
} // namespace

// Whole blocks first: the stages' shares refer to them.
BENCHMARK (wholeProcessBlock)->DenseRange (0, numSaturationModes - 1)->Unit (benchmark::kMicrosecond);
BENCHMARK (copyOnly)->Unit (benchmark::kMicrosecond);
BENCHMARK (oversamplingOfThisStage)->Unit (benchmark::kMicrosecond);
BENCHMARK (oversamplingOfTheFramework)->Unit (benchmark::kMicrosecond);
BENCHMARK (curve)->DenseRange (0, numSaturationModes - 1)->Unit (benchmark::kMicrosecond);
BENCHMARK (curveOnInstructionSet)->ArgsProduct ({ benchmark::CreateDenseRange (0, numSaturationModes - 1, 1), { 0, 1, 2 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (plainCurve)->DenseRange (0, numSaturationModes - 1)->Unit (benchmark::kMicrosecond);
BENCHMARK (glue)->Unit (benchmark::kMicrosecond);
BENCHMARK (glueInBlocks)->ArgsProduct ({ { 2, 1 }, { 512, 32, 16 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (inputFilters)->Unit (benchmark::kMicrosecond);
BENCHMARK (dryPathFilter)->Unit (benchmark::kMicrosecond);
BENCHMARK (toneShelf)->Arg (0)->Arg (6)->Unit (benchmark::kMicrosecond);
BENCHMARK (dcBlocker)->Unit (benchmark::kMicrosecond);
BENCHMARK (guardMixWidthAndOutput)->Unit (benchmark::kMicrosecond);
BENCHMARK (outputTrimSwept)->Unit (benchmark::kMicrosecond);
