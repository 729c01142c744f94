// The whole effect against a plain, slow, double-precision rendering of its documented chain:
// input high-pass and low-pass, the mode's curve on every sample of the framework's own 4x
// oversampler, mode gain, DC blocker, tone shelf, glue, dry/wet mix against the dry copy through
// the oversampling filters alone, width and output trim, every ramp 20 ms long. Nothing here
// comes from the effect's code but the parameter IDs.

#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
using Oversampling = juce::dsp::Oversampling<double>;
constexpr double pi = juce::MathConstants<double>::pi;
constexpr double rampSeconds = 0.02;

Oversampling makeOversampling()
{
    return { 2, 2, Oversampling::filterHalfBandPolyphaseIIR, true, false };
}

// A linear ramp of floor(0.02 fs) steps; a new target starts a new ramp only when it differs.
juce::SmoothedValue<double> makeRamp (double rate, double value)
{
    juce::SmoothedValue<double> ramp;
    ramp.reset (rate, rampSeconds);
    ramp.setCurrentAndTargetValue (value);
    return ramp;
}

double gainFromDb (double db)
{
    return db > -100.0 ? std::pow (10.0, 0.05 * db) : 0.0;
}

double signOf (double x)
{
    return x > 0.0 ? 1.0 : -1.0;
}

double curve (int mode, double x, double drive, double blend)
{
    constexpr double twoOverPi = 2.0 / pi;

    switch (mode)
    {
        case 0:
        {
            const auto bias = blend * 0.1 * drive;
            const auto v = (8.0 * drive * drive + 1.0) * x;
            return 0.95 * (blend * (std::tanh (v + bias) - std::tanh (bias)) + (1.0 - blend) * std::tanh (v));
        }
        case 1:
        {
            const auto y = (20.0 * drive + 1.0) * x * ((0.5 * blend + 0.5) * 4.0 + 2.0);
            auto a = std::atan (y) * twoOverPi;
            if (std::abs (a) > 0.7)
                a = signOf (a) * ((std::abs (a) - 0.7) * 0.3 + 0.7);
            return 0.8 * a;
        }
        case 2:
        {
            const auto y = (8.0 * drive + 1.0) * x;
            return 0.9 * std::tanh (y * (y > 0.0 ? 1.0 + 0.2 * blend : 1.0 - 0.1 * blend));
        }
        case 3:
        {
            const auto y = (12.0 * drive + 1.0) * x;
            const auto z = y / (0.3 * std::abs (y) + 1.0);
            const auto w = z + std::abs (z) * (0.15 * blend * z);
            return std::atan (1.2 * std::tanh (w)) * twoOverPi * 0.85;
        }
        default:
        {
            const auto y = (6.0 * drive + 1.0) * x;
            const auto r = (0.5 * y * y + 1.0) * y;
            const auto s = blend * std::tanh (0.8 * r) + (1.0 - blend) * std::atan (r) * twoOverPi;
            const auto t = s + std::sin (2.0 * pi * s) * std::abs (y) * 0.15 * blend;
            return 0.9 * std::tanh (1.1 * t);
        }
    }
}

struct Settings
{
    int mode = 0;
    double saturation = 0.5, oddEvenMix = 0.5, tone = 0.0, analog = 0.15, mix = 1.0, width = 1.0, output = 0.0;
};

/** Settings change at the start of a block, as a host's automation arrives. */
struct Change
{
    int block;
    Settings settings;
};

/** The documented chain, one sample at a time in double precision. */
class ChainModel
{
public:
    ChainModel (double sampleRate, int blockSize, const Settings& initial)
        : rate (sampleRate),
          settings (initial),
          mixRamp (makeRamp (rate, initial.mix)),
          toneRamp (makeRamp (rate, initial.tone)),
          widthRamp (makeRamp (rate, initial.width)),
          analogRamp (makeRamp (rate, initial.analog)),
          outputRamp (makeRamp (rate, initial.output)),
          driveRamp (makeRamp (rate, initial.saturation)),
          modeGainRamp (makeRamp (rate, modeGain (initial)))
    {
        wetOversampling.initProcessing (static_cast<size_t> (blockSize));
        dryOversampling.initProcessing (static_cast<size_t> (blockSize));

        // The glue's one-pole coefficients are stored in single precision.
        const auto onePole = [this] (double seconds) { return static_cast<double> (static_cast<float> (std::exp (-1.0 / (rate * seconds)))); };
        attack = onePole (static_cast<double> (0.01f));
        release = onePole (static_cast<double> (0.06f));
        longRelease = onePole (0.5);
        averaging = onePole (static_cast<double> (0.1f));
    }

    void process (juce::AudioBuffer<double>& buffer, const Settings& now)
    {
        settings = now;
        const auto n = buffer.getNumSamples();
        mixRamp.setTargetValue (settings.mix);
        widthRamp.setTargetValue (settings.width);
        analogRamp.setTargetValue (settings.analog);
        outputRamp.setTargetValue (settings.output);

        juce::AudioBuffer<double> dry;
        dry.makeCopyOf (buffer);
        juce::dsp::AudioBlock<double> dryBlock (dry);
        dryOversampling.processSamplesUp (dryBlock);
        dryOversampling.processSamplesDown (dryBlock);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < n; ++i)
            {
                auto& x = buffer.getWritePointer (channel)[i];
                x = stateVariable (highPass[channel], x, 20.0, true);
                x = stateVariable (lowPass[channel], x, 20000.0, false);
            }

        saturate (buffer);

        toneRamp.setTargetValue (settings.tone);
        toneRamp.skip (n);
        shelf (buffer, toneRamp.getCurrentValue());

        glue (buffer);

        for (int i = 0; i < n; ++i)
        {
            const auto m = mixRamp.getNextValue();
            for (int channel = 0; channel < 2; ++channel)
                buffer.setSample (channel, i, (1.0 - m) * dry.getSample (channel, i) + m * buffer.getSample (channel, i));
        }

        for (int i = 0; i < n; ++i)
        {
            const auto w = widthRamp.getNextValue();
            const auto left = buffer.getSample (0, i), right = buffer.getSample (1, i);
            const auto mid = 0.5 * (left + right), side = 0.5 * (left - right) * w;
            buffer.setSample (0, i, mid + side);
            buffer.setSample (1, i, mid - side);
        }

        for (int i = 0; i < n; ++i)
        {
            const auto gain = gainFromDb (outputRamp.getNextValue());
            for (int channel = 0; channel < 2; ++channel)
                buffer.setSample (channel, i, gain * buffer.getSample (channel, i));
        }
    }

private:
    struct Integrators
    {
        double s1 = 0.0, s2 = 0.0;
    };

    // Topology-preserving state-variable filter, Butterworth damping, prewarped cutoff.
    double stateVariable (Integrators& state, double x, double cutoff, bool highPassOutput) const
    {
        const auto g = std::tan (pi * std::min (cutoff, 0.49 * rate) / rate);
        const auto r2 = std::sqrt (2.0);
        const auto yHP = (x - state.s1 * (g + r2) - state.s2) / (1.0 + r2 * g + g * g);
        const auto yBP = yHP * g + state.s1;
        state.s1 = yHP * g + yBP;
        const auto yLP = yBP * g + state.s2;
        state.s2 = yBP * g + yLP;
        return highPassOutput ? yHP : yLP;
    }

    static double modeGain (const Settings& s)
    {
        constexpr double slopes[] { 0.05, 0.1, 0.15, 0.25, 0.2 };
        return 1.0 + slopes[s.mode] * s.oddEvenMix * s.oddEvenMix;
    }

    void saturate (juce::AudioBuffer<double>& buffer)
    {
        juce::dsp::AudioBlock<double> block (buffer);
        auto up = wetOversampling.processSamplesUp (block);
        driveRamp.setTargetValue (settings.saturation);
        const auto blend = settings.oddEvenMix * settings.oddEvenMix;

        for (size_t i = 0; i < up.getNumSamples(); ++i)
        {
            const auto d = driveRamp.getNextValue();
            const auto drive = d * d * d * 0.9 + 0.1;
            for (size_t channel = 0; channel < 2; ++channel)
                up.setSample (static_cast<int> (channel), static_cast<int> (i), curve (settings.mode, up.getSample (static_cast<int> (channel), static_cast<int> (i)), drive, blend));
        }

        wetOversampling.processSamplesDown (block);

        // Mode gain, then the 20 Hz first-order DC blocker (bilinear, prewarped).
        modeGainRamp.setTargetValue (modeGain (settings));
        const auto k = std::tan (pi * 20.0 / rate);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto gain = modeGainRamp.getNextValue();
            for (int channel = 0; channel < 2; ++channel)
            {
                const auto x = gain * buffer.getSample (channel, i);
                const auto y = (x - dcInput[channel]) / (1.0 + k) - (k - 1.0) / (k + 1.0) * dcOutput[channel];
                dcInput[channel] = x;
                dcOutput[channel] = y;
                buffer.setSample (channel, i, y);
            }
        }
    }

    // High shelf at 2 kHz, Q 0.7, from the audio cookbook, in the framework's transposed direct
    // form II: its two states carry over when the coefficients step at a block boundary.
    void shelf (juce::AudioBuffer<double>& buffer, double toneDb)
    {
        const auto a = std::sqrt (gainFromDb (toneDb));
        const auto omega = 2.0 * pi * 2000.0 / rate;
        const auto cosine = std::cos (omega), beta = std::sin (omega) * std::sqrt (a) / 0.7;
        const double b0 = a * ((a + 1) + (a - 1) * cosine + beta), b1 = -2 * a * ((a - 1) + (a + 1) * cosine),
                     b2 = a * ((a + 1) + (a - 1) * cosine - beta), a0 = (a + 1) - (a - 1) * cosine + beta,
                     a1 = 2 * ((a - 1) - (a + 1) * cosine), a2 = (a + 1) - (a - 1) * cosine - beta;

        for (int channel = 0; channel < 2; ++channel)
        {
            auto& state = shelfStates[channel];
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto x = buffer.getSample (channel, i);
                const auto y = b0 / a0 * x + state[0];
                state[0] = b1 / a0 * x - a1 / a0 * y + state[1];
                state[1] = b2 / a0 * x - a2 / a0 * y;
                buffer.setSample (channel, i, y);
            }
        }
    }

    void glue (juce::AudioBuffer<double>& buffer)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto amount = analogRamp.getNextValue();
            if (amount <= 0.0)
                continue;

            const auto drive = 1.0 + 3.0 * amount, ratio = 3.0 + 5.0 * amount;
            const auto makeup = 1.0 + 0.29999995 * amount, shape = 0.12 * amount;

            for (int channel = 0; channel < 2; ++channel)
            {
                auto x = drive * buffer.getSample (channel, i);
                const auto level = std::abs (x);
                const auto coefficient = level > envelope[channel] ? attack : (average[channel] > 0.5 ? longRelease : release);
                envelope[channel] = (1.0 - coefficient) * level + coefficient * envelope[channel];
                average[channel] = (1.0 - averaging) * envelope[channel] + averaging * average[channel];

                const auto envelopeDb = envelope[channel] > 0.0 ? std::max (20.0 * std::log10 (envelope[channel]), -100.0) : -100.0;
                const auto over = envelopeDb + 12.0;
                const auto slope = 1.0 - 1.0 / ratio;
                const auto target = over > 1.5 ? slope * over : (over > -1.5 ? slope * std::pow ((over + 1.5) / 3.0, 2.0) * over : 0.0);
                reductionDb[channel] = target * 0.00050002337 + reductionDb[channel] * 0.9995;

                x *= gainFromDb (-reductionDb[channel]);
                x += 0.3 * shape * x * std::abs (x);
                x *= makeup * gainFromDb (reductionDb[channel]);

                if (std::abs (x) > 0.95)
                {
                    const auto d = std::abs (x) - 0.95;
                    x = signOf (x) * (0.95 + d / (d / 0.05 + 1.0));
                }

                buffer.setSample (channel, i, x);
            }
        }
    }

    double rate;
    Settings settings;
    juce::SmoothedValue<double> mixRamp, toneRamp, widthRamp, analogRamp, outputRamp, driveRamp, modeGainRamp;
    Oversampling wetOversampling = makeOversampling(), dryOversampling = makeOversampling();
    Integrators highPass[2], lowPass[2];
    double dcInput[2] {}, dcOutput[2] {};
    std::array<double, 2> shelfStates[2] {};
    double attack = 0.0, release = 0.0, longRelease = 0.0, averaging = 0.0;
    double envelope[2] {}, average[2] {}, reductionDb[2] {};
};

void apply (TindleSaturatorAudioProcessor& processor, const Settings& s)
{
    using testing_support::setParameter;
    setParameter (processor, ParamIDs::saturationMode, static_cast<float> (s.mode));
    setParameter (processor, ParamIDs::saturation, static_cast<float> (s.saturation));
    setParameter (processor, ParamIDs::oddEvenMix, static_cast<float> (s.oddEvenMix));
    setParameter (processor, ParamIDs::tone, static_cast<float> (s.tone));
    setParameter (processor, ParamIDs::analog, static_cast<float> (s.analog));
    setParameter (processor, ParamIDs::mix, static_cast<float> (s.mix));
    setParameter (processor, ParamIDs::width, static_cast<float> (s.width));
    setParameter (processor, ParamIDs::output, static_cast<float> (s.output));
}

// Two channels that differ, loud enough to drive the curves and the glue's ceiling now and then.
float testSignal (int channel, int i, double rate)
{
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

Settings with (Settings s, const std::function<void (Settings&)>& edit)
{
    edit (s);
    return s;
}

const Settings defaults;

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
        apply (processor, c.initial);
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
                    apply (processor, settings);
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
