#include "core/OrvaneEngine.h"
#include "core/TindleSaturatorAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** The glue stage written out sample by sample with the standard log10 and pow, as the engine
    ran it before its decibel work went to the block kernels. */
class PlainGlue
{
public:
    PlainGlue()
        : attack (coefficient (static_cast<double> (0.01f))),
          release (coefficient (static_cast<double> (0.06f))),
          longRelease (coefficient (0.5)),
          averaging (coefficient (static_cast<double> (0.1f)))
    {
    }

    void process (juce::AudioBuffer<float>& buffer, juce::SmoothedValue<float>& smoother)
    {
        const auto gain = [] (float db) { return db > -100.0f ? std::pow (10.0f, db * 0.05f) : 0.0f; };

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto amount = smoother.getNextValue();

            if (amount <= 0.0f)
                continue;

            const auto slope = 1.0f - 1.0f / (3.0f + 5.0f * amount);

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            {
                auto x = (1.0f + 3.0f * amount) * buffer.getSample (channel, i);
                const auto level = std::abs (x);
                const auto coeff = level > envelope[channel] ? attack : (average[channel] > 0.5f ? longRelease : release);
                envelope[channel] = (1.0f - coeff) * level + coeff * envelope[channel];
                average[channel] = (1.0f - averaging) * envelope[channel] + averaging * average[channel];

                const auto envelopeDb = envelope[channel] > 0.0f ? std::max (20.0f * std::log10 (envelope[channel]), -100.0f) : -100.0f;
                const auto over = envelopeDb + 12.0f;
                auto target = 0.0f;
                if (over > 1.5f)
                    target = slope * over;
                else if (over > -1.5f)
                    target = slope * ((over + 1.5f) / 3.0f) * ((over + 1.5f) / 3.0f) * over;

                reductionDb[channel] = target * 0.00050002337f + reductionDb[channel] * 0.9995f;

                x *= gain (-reductionDb[channel]);
                x += 0.3f * x * x * (x >= 0.0f ? 0.12f * amount : -0.12f * amount);
                x *= (1.0f + 0.29999995f * amount) * gain (reductionDb[channel]);

                if (std::abs (x) > 0.95f)
                {
                    const auto excess = std::abs (x) - 0.95f;
                    const auto limited = 0.95f + excess / (excess / 0.05f + 1.0f);
                    x = x >= 0.0f ? limited : -limited;
                }

                buffer.setSample (channel, i, x);
            }
        }
    }

private:
    static float coefficient (double seconds) { return static_cast<float> (std::exp (-1.0 / (sampleRate * seconds))); }

    float attack, release, longRelease, averaging;
    float envelope[2] {}, average[2] {}, reductionDb[2] {};
};
} // namespace

TEST (GlueStageTest, matchesThePlainPerSampleGlueWhileTheAmountMoves)
{
    TindleSaturatorAudioProcessor processor;
    OrvaneEngine engine { processor.apvts, processor };
    engine.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 2 });
    PlainGlue plain;

    juce::SmoothedValue<float> engineAmount, plainAmount;
    for (auto* smoother : { &engineAmount, &plainAmount })
    {
        smoother->reset (sampleRate, 0.02);
        smoother->setCurrentAndTargetValue (0.0f);
    }

    // Loud bursts and quiet stretches, so that the reduction rises, glides and releases; the
    // amount ramps up from 0, rests, and falls back to 0 within blocks.
    juce::Random random (7);
    const float targets[] { 0.8f, 0.8f, 0.8f, 0.3f, 0.3f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f };
    auto worst = 0.0f;

    for (int blockIndex = 0; blockIndex < 40; ++blockIndex)
    {
        juce::AudioBuffer<float> input (2, blockSize);
        const auto amplitude = (blockIndex / 4) % 2 == 0 ? 2.0f : 0.05f;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                input.setSample (channel, i, amplitude * (2.0f * random.nextFloat() - 1.0f) * (channel == 0 ? 1.0f : 0.6f));

        const auto target = targets[static_cast<size_t> (blockIndex) % std::size (targets)];
        engineAmount.setTargetValue (target);
        plainAmount.setTargetValue (target);

        auto expected = input;
        plain.process (expected, plainAmount);

        juce::dsp::AudioBlock<float> block (input);
        engine.processGlue (block, engineAmount);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                worst = std::max (worst, std::abs (input.getSample (channel, i) - expected.getSample (channel, i)));
    }

    // The vector logarithm and powers of ten differ from the standard ones by a few roundings.
    EXPECT_LE (worst, 2.0e-6f);
}
