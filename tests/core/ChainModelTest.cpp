// The whole effect against a plain, slow, double-precision model of its documented chain,
// sample by sample, over a table of settings and their changes.

#include "core/ChainModel.h"
#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
using Settings = ChainModel::Settings;
constexpr double pi = juce::MathConstants<double>::pi;

/** Settings change at the start of a block, as a host's automation arrives. */
struct Change
{
    // Counted from 0 by the test's loop: block 10 of 128 samples starts at sample 1280. An index
    // past the run's last block would never be applied.
    int block;
    Settings settings;
};

// Two channels that differ, loud enough to drive the curves and the glue's ceiling now and then.
float testSignal (int channel, int i, double rate)
{
    // Time comes from the sample's place in the whole run, so the signal has no seam at block
    // borders. The chirp's phase grows with t squared: its frequency is 60 + 18000 t, or 5460 Hz
    // at 0.3 s. The swell stays within 0 and 1, so the peak cannot pass 0.6 + 0.25 = 0.85.
    const auto t = static_cast<double> (i) / rate;
    const auto chirp = std::sin (2.0 * pi * (60.0 + 9000.0 * t) * t);
    const auto tone = std::sin (2.0 * pi * (channel == 0 ? 3100.0 : 13300.0) * t);
    const auto swell = 0.5 + 0.5 * std::sin (2.0 * pi * 3.0 * t);
    return static_cast<float> (0.6 * swell * chirp + 0.25 * tone);
}

struct Case
{
    const char* name;
    double sampleRate;
    int blockSize;
    Settings initial;
    std::vector<Change> changes;
};

// Edits its own copy, so defaults stays as it was. The entries below start from the defaults, not
// from the case's earlier settings: a change has to repeat each field that should hold, as the
// TUBE changes repeat mode, saturation and width.
Settings with (Settings s, const std::function<void (Settings&)>& edit)
{
    edit (s);
    return s;
}

// Has to stand before cases: the two are set up in order of definition, and cases copies from this
// one.
const Settings defaults;

// At 48 kHz a 20 ms ramp lasts 960 samples. The TUBE changes come at samples 1280 and 5120, so the
// first ramp has settled before the second starts.
const Case cases[] {
    { "SOFT at the defaults", 48000.0, 512, defaults, {} },
    { "HARD, tone up, no glue, width 2, half wet", 48000.0, 256,
      with (defaults, [] (Settings& s) { s.mode = 1; s.saturation = 0.8; s.oddEvenMix = 0.2; s.tone = 6.0; s.analog = 0.0; s.mix = 0.5; s.width = 2.0; s.output = -6.0; }), {} },
    { "WARM, tone down, strong glue, width 0, mostly dry", 44100.0, 300,
      with (defaults, [] (Settings& s) { s.mode = 2; s.saturation = 0.3; s.oddEvenMix = 1.0; s.tone = -6.0; s.analog = 0.6; s.mix = 0.3; s.width = 0.0; s.output = 3.0; }), {} },
    { "TUBE, the mix ramping down and back, tone steps", 48000.0, 128,
      with (defaults, [] (Settings& s) { s.mode = 3; s.saturation = 1.0; s.oddEvenMix = 0.7; s.tone = 3.0; s.width = 1.5; }),
      { { 10, with (defaults, [] (Settings& s) { s.mode = 3; s.saturation = 1.0; s.oddEvenMix = 0.7; s.tone = -9.0; s.width = 1.5; s.mix = 0.4; }) },
        { 40, with (defaults, [] (Settings& s) { s.mode = 3; s.saturation = 1.0; s.oddEvenMix = 0.7; s.tone = -9.0; s.width = 1.5; s.mix = 1.0; }) } } },
    { "BLOOM, drive, glue, width and trim ramping", 48000.0, 200,
      with (defaults, [] (Settings& s) { s.mode = 4; s.saturation = 0.6; s.analog = 0.3; s.mix = 0.7; s.width = 2.0; s.output = -12.0; }),
      { { 8, with (defaults, [] (Settings& s) { s.mode = 4; s.saturation = 0.2; s.analog = 0.05; s.mix = 0.7; s.width = 0.5; s.output = 0.0; }) } } },
};

// The effect in float, with its own vector functions, against the model in double: differences of
// 1e-5 at most; a stage out of place, a wrong shelf or a wrong ramp gives far more.
constexpr double tolerance = 5.0e-5;
} // namespace

TEST (ChainModelTest, effectFollowsTheModelSampleBySample)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto numSamples = static_cast<int> (0.3 * c.sampleRate);

        TindleSaturatorAudioProcessor processor;
        applyChainSettings (processor, c.initial);
        processor.prepareToPlay (c.sampleRate, c.blockSize);
        ChainModel model (c.sampleRate, c.blockSize, c.initial);

        juce::MidiBuffer midi;
        auto settings = c.initial;
        auto largest = 0.0;
        auto where = 0;

        for (int start = 0, block = 0; start < numSamples; start += c.blockSize, ++block)
        {
            for (const auto& change : c.changes)
                if (change.block == block)
                {
                    settings = change.settings;
                    applyChainSettings (processor, settings);
                }

            const auto length = std::min (c.blockSize, numSamples - start);
            juce::AudioBuffer<float> actual (2, length);
            juce::AudioBuffer<double> expected (2, length);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < length; ++i)
                {
                    actual.setSample (channel, i, testSignal (channel, start + i, c.sampleRate));
                    expected.setSample (channel, i, static_cast<double> (actual.getSample (channel, i)));
                }

            processor.processBlock (actual, midi);
            model.process (expected, settings);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < length; ++i)
                {
                    const auto difference = std::abs (static_cast<double> (actual.getSample (channel, i)) - expected.getSample (channel, i));
                    if (difference > largest)
                    {
                        largest = difference;
                        where = start + i;
                    }
                }
        }

        EXPECT_LT (largest, tolerance) << "at sample " << where;
    }
}
