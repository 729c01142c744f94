#include "DemoMaterial.h"

#include <cmath>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;
constexpr double beatsPerMinute = 120.0;
constexpr double beatSeconds = 60.0 / beatsPerMinute;
constexpr float peakGain = 0.5f; // -6 dBFS leaves headroom for the louder modes

// One voice added into both channels with its own level per side.
void addSample (juce::AudioBuffer<float>& buffer, int index, double value, double left, double right)
{
    buffer.addSample (0, index, static_cast<float> (value * left));
    buffer.addSample (1, index, static_cast<float> (value * right));
}

void addKick (juce::AudioBuffer<float>& buffer, int start)
{
    // A falling sine: the pitch drop from 150 Hz to 45 Hz is what makes it a kick.
    const auto length = juce::jmin (static_cast<int> (0.35 * DemoMaterial::sampleRate), buffer.getNumSamples() - start);
    double phase = 0.0;

    for (int i = 0; i < length; ++i)
    {
        const auto t = i / DemoMaterial::sampleRate;
        const auto frequency = 45.0 + 105.0 * std::exp (-t * 30.0);
        phase += twoPi * frequency / DemoMaterial::sampleRate;
        addSample (buffer, start + i, 0.9 * std::sin (phase) * std::exp (-t * 9.0), 1.0, 1.0);
    }
}

void addSnare (juce::AudioBuffer<float>& buffer, int start, juce::Random& random)
{
    const auto length = juce::jmin (static_cast<int> (0.25 * DemoMaterial::sampleRate), buffer.getNumSamples() - start);

    for (int i = 0; i < length; ++i)
    {
        const auto t = i / DemoMaterial::sampleRate;
        const auto body = 0.4 * std::sin (twoPi * 185.0 * t) * std::exp (-t * 25.0);
        const auto rattle = 0.35 * (random.nextDouble() * 2.0 - 1.0) * std::exp (-t * 18.0);
        addSample (buffer, start + i, body + rattle, 0.9, 1.0);
    }
}

void addHat (juce::AudioBuffer<float>& buffer, int start, juce::Random& random)
{
    // Differenced noise leans towards the top octaves, where a hat lives.
    const auto length = juce::jmin (static_cast<int> (0.05 * DemoMaterial::sampleRate), buffer.getNumSamples() - start);
    double previous = 0.0;

    for (int i = 0; i < length; ++i)
    {
        const auto t = i / DemoMaterial::sampleRate;
        const auto noise = random.nextDouble() * 2.0 - 1.0;
        addSample (buffer, start + i, 0.12 * (noise - previous) * std::exp (-t * 80.0), 0.7, 1.0);
        previous = noise;
    }
}

void addBassAndPad (juce::AudioBuffer<float>& buffer)
{
    // A, F, C, G: the bass plays the roots, the pad a triad above, one chord per bar.
    const double roots[] = { 55.0, 43.65, 65.41, 49.0 };
    const double triad[] = { 2.0, 2.5198, 2.9966 }; // root, major third and fifth, an octave up
    const auto barSamples = 4.0 * beatSeconds * DemoMaterial::sampleRate;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto t = i / DemoMaterial::sampleRate;
        const auto bar = static_cast<int> (i / barSamples) % 4;
        const auto root = roots[bar];

        // Eighth-note plucks with a quick decay, built from three harmonics of the root.
        const auto eighth = std::fmod (t, beatSeconds / 2.0);
        const auto pluck = std::exp (-eighth * 6.0);
        const auto bass = pluck * (0.30 * std::sin (twoPi * root * t) + 0.12 * std::sin (twoPi * 2.0 * root * t)
                                   + 0.05 * std::sin (twoPi * 3.0 * root * t));
        addSample (buffer, i, bass, 1.0, 1.0);

        for (size_t voice = 0; voice < std::size (triad); ++voice)
        {
            const auto tone = 0.05 * std::sin (twoPi * 2.0 * root * triad[voice] * t);
            const auto side = static_cast<double> (voice) / 2.0;
            addSample (buffer, i, tone, 1.0 - 0.5 * side, 0.5 + 0.5 * side);
        }
    }
}
void addDrums (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    const auto beatSamples = beatSeconds * DemoMaterial::sampleRate;
    const auto beats = static_cast<int> (DemoMaterial::lengthSeconds / beatSeconds);

    for (int beat = 0; beat < beats; ++beat)
    {
        const auto start = static_cast<int> (beat * beatSamples);

        if (beat % 2 == 0)
            addKick (buffer, start);
        else
            addSnare (buffer, start, random);

        addHat (buffer, start, random);
        addHat (buffer, static_cast<int> (start + beatSamples / 2.0), random);
    }
}

juce::AudioBuffer<float> silence()
{
    juce::AudioBuffer<float> buffer (2, static_cast<int> (DemoMaterial::lengthSeconds * DemoMaterial::sampleRate));
    buffer.clear();
    return buffer;
}

void scaleToPeak (juce::AudioBuffer<float>& buffer, float peakLevel)
{
    const auto peak = buffer.getMagnitude (0, buffer.getNumSamples());

    if (peak > 0.0f)
        buffer.applyGain (peakLevel / peak);
}

// A fixed seed: every run renders the same material.
constexpr juce::int64 seed = 0x56454c4d;
} // namespace

juce::AudioBuffer<float> DemoMaterial::generate()
{
    auto buffer = silence();
    juce::Random random (seed);
    addBassAndPad (buffer);
    addDrums (buffer, random);
    scaleToPeak (buffer, peakGain);
    return buffer;
}

juce::AudioBuffer<float> DemoMaterial::drumLoop()
{
    auto buffer = silence();
    juce::Random random (seed);
    addDrums (buffer, random);
    scaleToPeak (buffer, juce::Decibels::decibelsToGain (-1.0f));
    return buffer;
}

juce::AudioBuffer<float> DemoMaterial::pinkNoise (float rmsDbfs)
{
    auto buffer = silence();
    juce::Random random (seed);

    // Paul Kellet's filter of white noise, within 0.05 dB of -3 dB per octave from 10 Hz up; one
    // noise shared by both channels and one each, so that they correlate by 0.7, like a mix.
    struct Pink
    {
        double b[7] {};

        double next (double white) noexcept
        {
            b[0] = 0.99886 * b[0] + white * 0.0555179;
            b[1] = 0.99332 * b[1] + white * 0.0750759;
            b[2] = 0.96900 * b[2] + white * 0.1538520;
            b[3] = 0.86650 * b[3] + white * 0.3104856;
            b[4] = 0.55000 * b[4] + white * 0.5329522;
            b[5] = -0.7616 * b[5] - white * 0.0168980;
            const auto pink = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + white * 0.5362;
            b[6] = white * 0.115926;
            return pink;
        }
    };

    Pink shared, own[2];
    constexpr double ownShare = 0.65;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto common = shared.next (random.nextDouble() * 2.0 - 1.0);

        for (int channel = 0; channel < 2; ++channel)
            buffer.setSample (channel, i, static_cast<float> (common + ownShare * own[channel].next (random.nextDouble() * 2.0 - 1.0)));
    }

    double sum = 0.0;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            sum += static_cast<double> (buffer.getSample (channel, i)) * buffer.getSample (channel, i);

    const auto rms = std::sqrt (sum / (2.0 * buffer.getNumSamples()));
    buffer.applyGain (static_cast<float> (juce::Decibels::decibelsToGain (static_cast<double> (rmsDbfs)) / rms));
    return buffer;
}
