// processBlock of the whole effect as real sessions run it: small blocks, parameters moving
// every block, a blend of dry and wet, mono tracks and high sample rates, next to the settled
// 48 kHz stereo block of 512 samples ("saturation" 0.5, "oddEvenMix" 0.5, noise at -6 dBFS).
// The swept rows move parameters as velmor-bench's --move and the hosted benchmark's swept rows
// do (ParameterSweep: each between its settled value and one a twentieth of its range away),
// so that a swept row over the settled row of its mode compares with theirs. Every benchmark reports
// "per_sample", CPU time per sample frame, so that block sizes, channel counts and rates compare
// directly: the ratio of two rows is the ratio of their costs. Each block's input is copied
// from a long stretch of noise, the same small cost per sample at every block size; there is
// no paused timing, whose own overhead would swamp a 16-sample block.
//
// The oversampler and the input filters also run alone, mono and stereo, since a mono track's
// saving comes from them, and with the DC blocker as the saturation stage's filters without its
// curve, one after another and fused, the ratio of the two rows being what the fusion saves.

#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "dsp/DCFilter.h"
#include "dsp/InputFilterVariable.h"
#include "dsp/SaturationMode.h"
#include "dsp/StereoHalfBandOversampler.h"

#include "BenchmarkNoise.h"
#include "ParameterSweep.h"

#include <benchmark/benchmark.h>

#include <iterator>
#include <vector>

namespace
{
using benchmark_noise::makeNoise;
using benchmark_noise::nextBlockOfNoise;

void setParameter (TindleSaturatorAudioProcessor& processor, const juce::String& id, float realValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
}

/** Which parameters change at the start of every block. The held rows set the same parameters
    every block to the middle of their moving range, the settled cost to compare each moving row with. */
enum class Moving
{
    nothing,
    outputMixAndWidth,
    everyFloatParameter,
    outputMixAndWidthHeld,
    everyFloatParameterHeld,
    everyFloatParameterSwept,
    mixSwept,
    settledBlend
};

// A blend of dry and wet, set before the run and left alone.
constexpr float blendMix = 0.5f;

struct Target
{
    juce::String id;
    float low, high;
};

// Each moving parameter alternates between two values, so that its ramp (20 ms, longer than a
// block) never settles. Mix stays below 1 throughout, so the dry path is heard and filtered.
const Target outputMixAndWidthTargets[] {
    { ParamIDs::output, -2.0f, -1.0f },
    { ParamIDs::mix, 0.8f, 0.9f },
    { ParamIDs::width, 0.9f, 1.1f },
};

const Target everyFloatTargets[] {
    { ParamIDs::saturation, 0.45f, 0.55f },
    { ParamIDs::oddEvenMix, 0.45f, 0.55f },
    { ParamIDs::lowPassFreq, 15000.0f, 16000.0f },
    { ParamIDs::hiPassFreq, 30.0f, 40.0f },
    { ParamIDs::mix, 0.8f, 0.9f },
    { ParamIDs::tone, 1.0f, 2.0f },
    { ParamIDs::width, 0.9f, 1.1f },
    { ParamIDs::analog, 0.1f, 0.2f },
    { ParamIDs::output, -2.0f, -1.0f },
};

std::vector<Target> targetsFor (Moving moving)
{
    switch (moving)
    {
        case Moving::outputMixAndWidth:
        case Moving::outputMixAndWidthHeld:   return { std::begin (outputMixAndWidthTargets), std::end (outputMixAndWidthTargets) };
        case Moving::everyFloatParameter:
        case Moving::everyFloatParameterHeld: return { std::begin (everyFloatTargets), std::end (everyFloatTargets) };
        case Moving::nothing:
        case Moving::everyFloatParameterSwept:
        case Moving::mixSwept:
        case Moving::settledBlend:
        default:                              return {};
    }
}

void reportPerSample (benchmark::State& state, int blockSize, double sampleRate)
{
    state.counters["per_sample"] = benchmark::Counter (static_cast<double> (blockSize),
                                                      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["realtime"] = benchmark::Counter (static_cast<double> (blockSize) / sampleRate,
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

/** Arguments: mode, block size, channel count, sample rate in Hz, what moves. */
void effect (benchmark::State& state)
{
    const auto mode = static_cast<int> (state.range (0));
    const auto blockSize = static_cast<int> (state.range (1));
    const auto numChannels = static_cast<int> (state.range (2));
    const auto sampleRate = static_cast<double> (state.range (3));
    const auto moving = static_cast<Moving> (state.range (4));

    TindleSaturatorAudioProcessor processor;
    processor.setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
    setParameter (processor, ParamIDs::saturationMode, static_cast<float> (mode));
    setParameter (processor, ParamIDs::saturation, 0.5f);
    setParameter (processor, ParamIDs::oddEvenMix, 0.5f);

    if (moving == Moving::settledBlend)
        setParameter (processor, ParamIDs::mix, blendMix);

    processor.prepareToPlay (sampleRate, blockSize);

    const auto noise = makeNoise (numChannels);
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    const auto targets = targetsFor (moving);
    const auto held = moving == Moving::outputMixAndWidthHeld || moving == Moving::everyFloatParameterHeld;

    std::vector<juce::AudioProcessorParameter*> swept;

    if (moving == Moving::everyFloatParameterSwept)
        swept = ParameterSweep::everyContinuousParameter (processor);
    else if (moving == Moving::mixSwept)
        swept = { processor.apvts.getParameter (ParamIDs::mix) };

    ParameterSweep sweep (swept);
    int position = 0;
    bool high = false;

    for (auto _ : state)
    {
        for (const auto& target : targets)
            setParameter (processor, target.id, held ? 0.5f * (target.low + target.high) : high ? target.high : target.low);

        high = ! high;
        sweep.nextBlock();

        position = nextBlockOfNoise (buffer, noise, position);

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportPerSample (state, blockSize, sampleRate);

    const char* const movingNames[] { "settled", "output, mix and width moving", "every float parameter moving",
                                      "output, mix and width held mid-way", "every float parameter held mid-way",
                                      "every float parameter swept", "mix swept", "mix 0.5 settled" };
    const auto label = juce::String (saturationModes[static_cast<size_t> (mode)].name) + ", " + juce::String (blockSize) + " samples, "
                       + (numChannels == 1 ? "mono, " : "stereo, ") + juce::String (sampleRate / 1000.0, 0) + " kHz, "
                       + movingNames[static_cast<int> (moving)];
    state.SetLabel (label.toStdString());
}

/** Times process on a block of noise of the given layout, refilled every iteration, and labels
    the row with the layout, the block size and an optional detail. */
template <typename Process>
void timeStagesOnNoise (benchmark::State& state, int numChannels, int blockSize, const juce::String& detail, Process process)
{
    const auto noise = makeNoise (numChannels);
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    int position = 0;

    for (auto _ : state)
    {
        position = nextBlockOfNoise (buffer, noise, position);
        process (juce::dsp::AudioBlock<float> (buffer));
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportPerSample (state, blockSize, 48000.0);
    state.SetLabel ((juce::String (numChannels == 1 ? "mono, " : "stereo, ") + juce::String (blockSize) + " samples" + detail).toStdString());
}

/** The 4x oversampler up and straight down again. Arguments: channel count, block size. */
void oversamplerAlone (benchmark::State& state)
{
    const auto numChannels = static_cast<int> (state.range (0));
    const auto blockSize = static_cast<int> (state.range (1));
    StereoHalfBandOversampler oversampler;
    oversampler.initProcessing (static_cast<size_t> (blockSize));

    timeStagesOnNoise (state, numChannels, blockSize, {}, [&] (juce::dsp::AudioBlock<float> block)
    {
        benchmark::DoNotOptimize (oversampler.processSamplesUp (block).getChannelPointer (0));
        oversampler.processSamplesDown (block);
    });
}

/** The input filter pair at its defaults. Arguments: channel count, block size. */
void inputFiltersAlone (benchmark::State& state)
{
    const auto numChannels = static_cast<int> (state.range (0));
    const auto blockSize = static_cast<int> (state.range (1));
    TindleSaturatorAudioProcessor processor;
    InputFilterVariable filters (processor.apvts);
    filters.prepare ({ 48000.0, static_cast<juce::uint32> (blockSize), static_cast<juce::uint32> (numChannels) });

    timeStagesOnNoise (state, numChannels, blockSize, {}, [&] (juce::dsp::AudioBlock<float> block)
    {
        filters.process (juce::dsp::ProcessContextReplacing<float> (block));
    });
}

/** The saturation stage's filters without its curve: the input filters, 4x up and down, a mode
    gain and the DC blocker, either one after another or with the filters inside the
    oversampler's passes as the effect runs them. Arguments: channel count, block size, whether
    fused (1) or not (0). */
void recursionStages (benchmark::State& state)
{
    const auto numChannels = static_cast<int> (state.range (0));
    const auto blockSize = static_cast<int> (state.range (1));
    const auto fused = state.range (2) != 0;
    const juce::dsp::ProcessSpec spec { 48000.0, static_cast<juce::uint32> (blockSize), static_cast<juce::uint32> (numChannels) };
    constexpr float modeGain = 1.0125f;

    TindleSaturatorAudioProcessor processor;
    InputFilterVariable filters (processor.apvts);
    filters.prepare (spec);
    StereoHalfBandOversampler oversampler;
    oversampler.initProcessing (static_cast<size_t> (blockSize));
    stm::DCFilter dcFilter;
    dcFilter.prepare (spec);
    auto gainThenDcFilter = dcFilter.afterGain (modeGain);

    timeStagesOnNoise (state, numChannels, blockSize, fused ? ", fused" : ", one after another", [&] (juce::dsp::AudioBlock<float> block)
    {
        if (fused)
        {
            benchmark::DoNotOptimize (oversampler.processSamplesUp (block, filters).getChannelPointer (0));
            oversampler.processSamplesDown (block, gainThenDcFilter);
        }
        else
        {
            filters.process (juce::dsp::ProcessContextReplacing<float> (block));
            benchmark::DoNotOptimize (oversampler.processSamplesUp (block).getChannelPointer (0));
            oversampler.processSamplesDown (block);
            block.multiplyBy (modeGain);
            dcFilter.process (juce::dsp::ProcessContextReplacing<float> (block));
        }
    });
}

constexpr auto settled = static_cast<int64_t> (Moving::nothing);
constexpr auto outputMixAndWidth = static_cast<int64_t> (Moving::outputMixAndWidth);
constexpr auto everyFloat = static_cast<int64_t> (Moving::everyFloatParameter);
constexpr auto outputMixAndWidthHeld = static_cast<int64_t> (Moving::outputMixAndWidthHeld);
constexpr auto everyFloatHeld = static_cast<int64_t> (Moving::everyFloatParameterHeld);
constexpr auto everyFloatSwept = static_cast<int64_t> (Moving::everyFloatParameterSwept);
constexpr auto mixSwept = static_cast<int64_t> (Moving::mixSwept);
constexpr auto settledBlend = static_cast<int64_t> (Moving::settledBlend);
const std::vector<int64_t> everyMode { indexOf (SaturationMode::soft), indexOf (SaturationMode::hard), indexOf (SaturationMode::warm),
                                       indexOf (SaturationMode::tube), indexOf (SaturationMode::bloom) };
} // namespace

// Block sizes, SOFT, stereo, 48 kHz, settled.
BENCHMARK (effect)->ArgsProduct ({ { indexOf (SaturationMode::soft) }, { 512, 64, 32, 16 }, { 2 }, { 48000 }, { settled } })->Unit (benchmark::kMicrosecond);
// Moving parameters, SOFT and BLOOM, 512 samples.
BENCHMARK (effect)->ArgsProduct ({ { indexOf (SaturationMode::soft), indexOf (SaturationMode::bloom) }, { 512 }, { 2 }, { 48000 }, { outputMixAndWidth, everyFloat } })->Unit (benchmark::kMicrosecond);
// The same parameters held still at the middle of those ranges (mix 0.85: the dry path runs too).
BENCHMARK (effect)->ArgsProduct ({ { indexOf (SaturationMode::soft), indexOf (SaturationMode::bloom) }, { 512 }, { 2 }, { 48000 }, { outputMixAndWidthHeld, everyFloatHeld } })->Unit (benchmark::kMicrosecond);
// The other modes settled (SOFT's is the first row), and every mode at a blend of dry and wet, where the dry path's filter runs.
BENCHMARK (effect)->ArgsProduct ({ { indexOf (SaturationMode::hard), indexOf (SaturationMode::warm), indexOf (SaturationMode::tube), indexOf (SaturationMode::bloom) }, { 512 }, { 2 }, { 48000 }, { settled } })->Unit (benchmark::kMicrosecond);
BENCHMARK (effect)->ArgsProduct ({ everyMode, { 512 }, { 2 }, { 48000 }, { settledBlend } })->Unit (benchmark::kMicrosecond);
// The other modes settled in short blocks, against SOFT's rows of the same length.
BENCHMARK (effect)->ArgsProduct ({ { indexOf (SaturationMode::hard), indexOf (SaturationMode::warm), indexOf (SaturationMode::tube), indexOf (SaturationMode::bloom) }, { 32, 16 }, { 2 }, { 48000 }, { settled } })->Unit (benchmark::kMicrosecond);
// Swept as automation moves them, against the settled rows of the same mode.
BENCHMARK (effect)->ArgsProduct ({ { indexOf (SaturationMode::soft), indexOf (SaturationMode::bloom) }, { 512 }, { 2 }, { 48000 }, { everyFloatSwept, mixSwept } })->Unit (benchmark::kMicrosecond);
// Mono against the stereo rows above, at the same block sizes.
BENCHMARK (effect)->ArgsProduct ({ { indexOf (SaturationMode::soft) }, { 512, 64, 32, 16 }, { 1 }, { 48000 }, { settled } })->Unit (benchmark::kMicrosecond);
// Higher rates: per_sample stays flat when the cost per second of audio grows linearly with the rate.
BENCHMARK (effect)->ArgsProduct ({ { indexOf (SaturationMode::soft) }, { 512 }, { 2 }, { 96000, 192000 }, { settled } })->Unit (benchmark::kMicrosecond);

BENCHMARK (oversamplerAlone)->ArgsProduct ({ { 2, 1 }, { 512, 16 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (inputFiltersAlone)->ArgsProduct ({ { 2, 1 }, { 512, 16 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (recursionStages)->ArgsProduct ({ { 2, 1 }, { 512, 32, 16 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);
