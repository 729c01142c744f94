#include "dsp/GlueStage.h"

#include "dsp/ParameterRamp.h"

#include <cmath>

namespace
{
// Time constants; single-precision values widened to double, as the stage was tuned with them.
constexpr double attackSeconds = static_cast<double> (0.01f);
constexpr double shortReleaseSeconds = static_cast<double> (0.06f);
constexpr double longReleaseSeconds = 0.5;
constexpr double averageSeconds = static_cast<double> (0.1f);

// Above this average the envelope releases slowly, so that a dense passage is not pumped.
constexpr float longReleaseAverage = 0.5f;

// The reduction glides with fixed per-sample factors; 0.00050002337 is 1 - 0.9995 in single precision.
constexpr float reductionRetain = 0.9995f;
constexpr float reductionTake = 0.00050002337f;
} // namespace

GlueStage::OnePole GlueStage::onePole (double sampleRate, double seconds) noexcept
{
    const auto keep = static_cast<float> (std::exp (-1.0 / (sampleRate * seconds)));
    return { 1.0f - keep, keep };
}

void GlueStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    attack = onePole (spec.sampleRate, attackSeconds);
    shortRelease = onePole (spec.sampleRate, shortReleaseSeconds);
    longRelease = onePole (spec.sampleRate, longReleaseSeconds);
    averaging = onePole (spec.sampleRate, averageSeconds);

    amount.reset (spec.sampleRate, stm::parameterRampSeconds);
}

void GlueStage::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    const auto numChannels = juce::jmin (block.getNumChannels(), maxChannels);
    float* samples[maxChannels] {};

    for (size_t start = 0; start < block.getNumSamples(); start += stretchSamples)
    {
        const auto length = juce::jmin (stretchSamples, block.getNumSamples() - start);

        // At amount 0 the stage and its state stand still.
        if (! takeAmounts (length))
            continue;

        for (size_t channel = 0; channel < numChannels; ++channel)
            samples[channel] = block.getChannelPointer (channel) + start;

        followEnvelopes (samples, numChannels, length);
        computeGainReduction (numChannels, length);
        shapeAndLimit (samples, numChannels, length);
    }
}

void GlueStage::reset()
{
    for (auto* state : { envelope, average, gainReductionDb })
        std::fill (state, state + maxChannels, 0.0f);

    amount.setCurrentAndTargetValue (amount.getTargetValue());
}

bool GlueStage::takeAmounts (size_t numSamples) noexcept
{
    auto anyActive = false;

    for (size_t i = 0; i < numSamples; ++i)
    {
        stretchAmounts[i] = amount.getNextValue();
        anyActive = anyActive || stretchAmounts[i] > 0.0f;
    }

    return anyActive;
}

void GlueStage::followEnvelopes (float* const* samples, size_t numChannels, size_t numSamples) noexcept
{
    // Local copies: the samples could alias the members, which would keep the chain in memory.
    // Both channels run in one pass so that their chains overlap.
    const auto attackPole = attack, shortReleasePole = shortRelease, longReleasePole = longRelease, averagingPole = averaging;
    float followed[maxChannels] { envelope[0], envelope[1] };
    float averaged[maxChannels] { average[0], average[1] };

    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto drive = 1.0f + 3.0f * stretchAmounts[i];

        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            if (stretchAmounts[i] > 0.0f)
            {
                const auto level = std::abs (drive * samples[channel][i]);
                const auto& release = averaged[channel] > longReleaseAverage ? longReleasePole : shortReleasePole;

                // Both candidates first, then a choice between values: on noise the choice is
                // a coin toss, which a branch would keep guessing wrong.
                const auto attacked = attackPole.take * level + attackPole.keep * followed[channel];
                const auto released = release.take * level + release.keep * followed[channel];
                followed[channel] = level > followed[channel] ? attacked : released;
                averaged[channel] = averagingPole.take * followed[channel] + averagingPole.keep * averaged[channel];
            }

            stretchEnvelopes[channel][i] = followed[channel];
        }
    }

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        envelope[channel] = followed[channel];
        average[channel] = averaged[channel];
    }
}

void GlueStage::computeGainReduction (size_t numChannels, size_t numSamples) noexcept
{
    // The decibel work over the whole stretch in SIMD; only the glide is recursive.
    for (size_t channel = 0; channel < numChannels; ++channel)
        kernels.glueReductionTargets (stretchEnvelopes[channel], stretchAmounts, stretchReductionDb[channel], numSamples);

    float glided[maxChannels] { gainReductionDb[0], gainReductionDb[1] };

    for (size_t i = 0; i < numSamples; ++i)
    {
        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            if (stretchAmounts[i] > 0.0f)
                glided[channel] = stretchReductionDb[channel][i] * reductionTake + glided[channel] * reductionRetain;

            stretchReductionDb[channel][i] = glided[channel];
        }
    }

    for (size_t channel = 0; channel < numChannels; ++channel)
        gainReductionDb[channel] = glided[channel];
}

void GlueStage::shapeAndLimit (float* const* samples, size_t numChannels, size_t numSamples) const noexcept
{
    // Drive, reduce, shape, restore with makeup, then the ceiling, in one pass per channel.
    for (size_t channel = 0; channel < numChannels; ++channel)
        kernels.glueApplyReduction (samples[channel], stretchReductionDb[channel], stretchAmounts, numSamples);
}
