#include "core/ChainModel.h"

#include "core/ParamIDs.h"
#include "support/AudioTestHelpers.h"

#include <cmath>

namespace
{
using Oversampling = juce::dsp::Oversampling<double>;
constexpr double pi = juce::MathConstants<double>::pi;
constexpr double rampSeconds = 0.02;

// Two channels and two doubling stages, so four times the rate, with polyphase IIR half-band
// filters. The wet and dry paths both use this set-up, which gives them the same filter delay and
// phase when they are mixed.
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

// Levels at or below -100 dB become exact silence; -20 dB gives 0.1 and 0 dB gives 1.
double gainFromDb (double db)
{
    return db > -100.0 ? std::pow (10.0, 0.05 * db) : 0.0;
}

// Zero counts as negative here. The callers ask only for values whose magnitude is above 0.7 or
// 0.95, so that case does not reach them.
double signOf (double x)
{
    return x > 0.0 ? 1.0 : -1.0;
}

// Shapes one sample. Saturate passes a drive from 0.1 to 1 and a squared odd/even value as blend,
// for settings between 0 and 1.
double curve (int mode, double x, double drive, double blend)
{
    constexpr double twoOverPi = 2.0 / pi;

    switch (mode)
    {
        case 0:
        {
            // The bias makes the curve asymmetric; subtracting tanh (bias) keeps zero input at
            // zero output.
            const auto bias = blend * 0.1 * drive;
            const auto v = (8.0 * drive * drive + 1.0) * x;
            return 0.95 * (blend * (std::tanh (v + bias) - std::tanh (bias)) + (1.0 - blend) * std::tanh (v));
        }
        case 1:
        {
            const auto y = (20.0 * drive + 1.0) * x * ((0.5 * blend + 0.5) * 4.0 + 2.0);
            auto a = std::atan (y) * twoOverPi;
            // Beyond 0.7 the slope falls to 0.3 without a jump: 0.9 becomes 0.2 * 0.3 + 0.7 =
            // 0.76.
            if (std::abs (a) > 0.7)
                a = signOf (a) * ((std::abs (a) - 0.7) * 0.3 + 0.7);
            return 0.8 * a;
        }
        case 2:
        {
            const auto y = (8.0 * drive + 1.0) * x;
            // At full blend positive samples get a gain of 1.2 and negative ones 0.9; the halves
            // meet at zero.
            return 0.9 * std::tanh (y * (y > 0.0 ? 1.0 + 0.2 * blend : 1.0 - 0.1 * blend));
        }
        case 3:
        {
            const auto y = (12.0 * drive + 1.0) * x;
            // The division keeps z within about 3.33 either way, however large the input.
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
            // The sine term grows with the input level, so this last tanh is what keeps the output
            // within 0.9.
            return 0.9 * std::tanh (1.1 * t);
        }
    }
}
} // namespace

ChainModel::ChainModel (double sampleRate, int blockSize, const Settings& initial)
    : rate (sampleRate),
      settings (initial),
      mixRamp (makeRamp (rate, initial.mix)),
      toneRamp (makeRamp (rate, initial.tone)),
      widthRamp (makeRamp (rate, initial.width)),
      analogRamp (makeRamp (rate, initial.analog)),
      outputRamp (makeRamp (rate, initial.output)),
      driveRamp (makeRamp (rate, initial.saturation)),
      modeGainRamp (makeRamp (rate, modeGain (initial))),
      wetOversampling (makeOversampling()),
      dryOversampling (makeOversampling())
{
    // The block size given here is the largest that process may be handed later.
    wetOversampling.initProcessing (static_cast<size_t> (blockSize));
    dryOversampling.initProcessing (static_cast<size_t> (blockSize));

    // The glue's one-pole coefficients are stored in single precision.
    const auto onePole = [this] (double seconds) { return static_cast<double> (static_cast<float> (std::exp (-1.0 / (rate * seconds)))); };
    // Closer to 1 is slower: at 48 kHz the 10 ms attack gives exp (-1 / 480), about 0.998. The
    // times pass through single precision too; 0.5 is exact there and needs no cast.
    attack = onePole (static_cast<double> (0.01f));
    release = onePole (static_cast<double> (0.06f));
    longRelease = onePole (0.5);
    averaging = onePole (static_cast<double> (0.1f));
}

void ChainModel::process (juce::AudioBuffer<double>& buffer, const Settings& now)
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
    blockOutputDC (buffer);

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

// Topology-preserving state-variable filter, Butterworth damping, prewarped cutoff.
double ChainModel::stateVariable (Integrators& state, double x, double cutoff, bool highPassOutput) const
{
    // The clamp keeps the tangent away from its pole at half the sample rate: at 32 kHz a 20 kHz
    // cutoff becomes 15.68 kHz.
    const auto g = std::tan (pi * std::min (cutoff, 0.49 * rate) / rate);
    const auto r2 = std::sqrt (2.0);
    const auto yHP = (x - state.s1 * (g + r2) - state.s2) / (1.0 + r2 * g + g * g);
    const auto yBP = yHP * g + state.s1;
    // Each integrator state is updated only after its old value has gone into the output beside
    // it, so the order of these lines matters.
    state.s1 = yHP * g + yBP;
    const auto yLP = yBP * g + state.s2;
    state.s2 = yBP * g + yLP;
    return highPassOutput ? yHP : yLP;
}

double ChainModel::modeGain (const Settings& s)
{
    constexpr double slopes[] { 0.05, 0.1, 0.15, 0.25, 0.2 };
    // The mode indexes the table directly and must be 0 to 4. Mode 3 at an odd/even value of 0.5
    // gives 1 + 0.25 * 0.25 = 1.0625.
    return 1.0 + slopes[s.mode] * s.oddEvenMix * s.oddEvenMix;
}

void ChainModel::saturate (juce::AudioBuffer<double>& buffer)
{
    juce::dsp::AudioBlock<double> block (buffer);
    auto up = wetOversampling.processSamplesUp (block);
    driveRamp.setTargetValue (settings.saturation);
    const auto blend = settings.oddEvenMix * settings.oddEvenMix;

    for (size_t i = 0; i < up.getNumSamples(); ++i)
    {
        // The ramp advances once per oversampled sample, so its 960 steps at 48 kHz span 240
        // samples of the buffer.
        const auto d = driveRamp.getNextValue();
        // The cube gives fine control at the low end: 0.5 becomes 0.125 * 0.9 + 0.1 = 0.2125.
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
            // For constant input the first term vanishes and the output decays by (1 - k) / (1 +
            // k) per sample.
            const auto y = (x - dcInput[channel]) / (1.0 + k) - (k - 1.0) / (k + 1.0) * dcOutput[channel];
            dcInput[channel] = x;
            dcOutput[channel] = y;
            buffer.setSample (channel, i, y);
        }
    }
}

// High shelf at 2 kHz, Q 0.7, from the audio cookbook, in the framework's transposed direct
// form II: its two states carry over when the coefficients step at a block boundary.
void ChainModel::shelf (juce::AudioBuffer<double>& buffer, double toneDb)
{
    // The square root of the gain, as the shelf formulas need it. At 0 dB it is 1, the b and a
    // coefficients match, and the signal passes unchanged.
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
            // Needs the previous state[1], so it comes before that state is overwritten.
            state[0] = b1 / a0 * x - a1 / a0 * y + state[1];
            state[1] = b2 / a0 * x - a2 / a0 * y;
            buffer.setSample (channel, i, y);
        }
    }
}

// The wet path's last stage: a first-order 5 Hz high-pass (bilinear, prewarped) for the offset
// that the glue makes of an asymmetric wave.
void ChainModel::blockOutputDC (juce::AudioBuffer<double>& buffer)
{
    const auto k = std::tan (pi * 5.0 / rate);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto x = buffer.getSample (channel, i);
            const auto y = (x - outputDCInput[channel]) / (1.0 + k) - (k - 1.0) / (k + 1.0) * outputDCOutput[channel];
            outputDCInput[channel] = x;
            outputDCOutput[channel] = y;
            buffer.setSample (channel, i, y);
        }
}

void ChainModel::glue (juce::AudioBuffer<double>& buffer)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto amount = analogRamp.getNextValue();
        // At zero the sample passes untouched and the envelope, average and reduction hold their
        // values, while the ramp has still advanced.
        if (amount <= 0.0)
            continue;

        const auto drive = 1.0 + 3.0 * amount, ratio = 3.0 + 5.0 * amount;
        const auto makeup = 1.0 + 0.29999995 * amount, shape = 0.12 * amount;

        for (int channel = 0; channel < 2; ++channel)
        {
            auto x = drive * buffer.getSample (channel, i);
            const auto level = std::abs (x);
            // A rising level uses the attack; a falling one uses the slow release while the
            // running average is above 0.5.
            const auto coefficient = level > envelope[channel] ? attack : (average[channel] > 0.5 ? longRelease : release);
            envelope[channel] = (1.0 - coefficient) * level + coefficient * envelope[channel];
            average[channel] = (1.0 - averaging) * envelope[channel] + averaging * average[channel];

            const auto envelopeDb = envelope[channel] > 0.0 ? std::max (20.0 * std::log10 (envelope[channel]), -100.0) : -100.0;
            const auto over = envelopeDb + 12.0;
            const auto slope = 1.0 - 1.0 / ratio;
            // The threshold is -12 dB with a knee 3 dB wide. At an amount of 0.2 the ratio is 4,
            // so 4 dB over gives 0.75 * 4 = 3 dB. At the knee's upper edge the squared factor is
            // 1, which joins the straight line.
            const auto target = over > 1.5 ? slope * over : (over > -1.5 ? slope * std::pow ((over + 1.5) / 3.0, 2.0) * over : 0.0);
            reductionDb[channel] = target * 0.00050002337 + reductionDb[channel] * 0.9995;

            x *= gainFromDb (-reductionDb[channel]);
            x += 0.3 * shape * x * std::abs (x);
            // Puts back the reduction taken off above, so the reduction affects how strongly the
            // shaping term acts, not the overall level directly.
            x *= makeup * gainFromDb (reductionDb[channel]);

            if (std::abs (x) > 0.95)
            {
                // The excess over 0.95 is squeezed into less than 0.05, so the magnitude stays
                // below 1: an input of 1.0 gives 0.95 + 0.05 / 2 = 0.975.
                const auto d = std::abs (x) - 0.95;
                x = signOf (x) * (0.95 + d / (d / 0.05 + 1.0));
            }

            buffer.setSample (channel, i, x);
        }
    }
}

void applyChainSettings (TindleSaturatorAudioProcessor& processor, const ChainModel::Settings& s)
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
