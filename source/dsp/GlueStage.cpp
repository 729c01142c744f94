#include "dsp/GlueStage.h"

#include "dsp/ChannelPairs.h"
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
    Stretch stretch;

    for (size_t start = 0; start < block.getNumSamples(); start += stretchSamples)
    {
        stretch.numSamples = juce::jmin (stretchSamples, block.getNumSamples() - start);

        // At amount 0 the stage and its state stand still.
        if (! takeAmounts (stretch))
            continue;

        auto samples = block.getSubBlock (start, stretch.numSamples);

        stm::forEachChannelPair (samples, numChannels, [this, &stretch] (auto count, float* const* channels, size_t)
                                 {
                                     constexpr auto pairSize = decltype (count)::value;
                                     followEnvelopes<pairSize> (stretch, channels);
                                     computeGainReduction<pairSize> (stretch);
                                     shapeAndLimit<pairSize> (stretch, channels);
                                 });
    }
}

void GlueStage::reset()
{
    for (auto* state : { envelope, average, gainReductionDb })
        std::fill (state, state + maxChannels, 0.0f);

    amount.setCurrentAndTargetValue (amount.getTargetValue());
}

bool GlueStage::takeAmounts (Stretch& stretch) noexcept
{
    auto anyActive = false;

    for (size_t i = 0; i < stretch.numSamples; ++i)
    {
        stretch.amounts[i] = amount.getNextValue();
        anyActive = anyActive || stretch.amounts[i] > 0.0f;
    }

    return anyActive;
}

template <size_t numChannels>
void GlueStage::followEnvelopes (Stretch& stretch, float* const* samples) noexcept
{
    // Local copies: the samples could alias the members, which would keep the chain in memory.
    const auto attackPole = attack, shortReleasePole = shortRelease, longReleasePole = longRelease, averagingPole = averaging;
    float followed[numChannels], averaged[numChannels];

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        followed[channel] = envelope[channel];
        averaged[channel] = average[channel];
    }

    for (size_t i = 0; i < stretch.numSamples; ++i)
    {
        const auto drive = 1.0f + 3.0f * stretch.amounts[i];

        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            if (stretch.amounts[i] > 0.0f)
            {
                const auto level = std::abs (drive * samples[channel][i]);
                // Chosen by value: a chosen reference would put a load on the envelope's chain.
                const auto slowly = averaged[channel] > longReleaseAverage;
                const auto releaseTake = slowly ? longReleasePole.take : shortReleasePole.take;
                const auto releaseKeep = slowly ? longReleasePole.keep : shortReleasePole.keep;

                // Both candidates first, then a choice between values: on noise the choice is
                // a coin toss, which a branch would keep guessing wrong.
                const auto attacked = attackPole.take * level + attackPole.keep * followed[channel];
                const auto released = releaseTake * level + releaseKeep * followed[channel];
                followed[channel] = level > followed[channel] ? attacked : released;
                averaged[channel] = averagingPole.take * followed[channel] + averagingPole.keep * averaged[channel];
            }

            stretch.envelopes[channel][i] = followed[channel];
        }
    }

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        envelope[channel] = followed[channel];
        average[channel] = averaged[channel];
    }
}

template <size_t numChannels>
void GlueStage::computeGainReduction (Stretch& stretch) noexcept
{
    // The decibel work over the whole stretch in SIMD; only the glide is recursive.
    for (size_t channel = 0; channel < numChannels; ++channel)
        kernels.glueReductionTargets (stretch.envelopes[channel], stretch.amounts, stretch.reductionDb[channel], stretch.numSamples);

    float glided[numChannels];

    for (size_t channel = 0; channel < numChannels; ++channel)
        glided[channel] = gainReductionDb[channel];

    for (size_t i = 0; i < stretch.numSamples; ++i)
    {
        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            if (stretch.amounts[i] > 0.0f)
                glided[channel] = stretch.reductionDb[channel][i] * reductionTake + glided[channel] * reductionRetain;

            stretch.reductionDb[channel][i] = glided[channel];
        }
    }

    for (size_t channel = 0; channel < numChannels; ++channel)
        gainReductionDb[channel] = glided[channel];
}

template <size_t numChannels>
void GlueStage::shapeAndLimit (const Stretch& stretch, float* const* samples) const noexcept
{
    // Drive, reduce, shape, restore with makeup, then the ceiling, in one pass per channel.
    for (size_t channel = 0; channel < numChannels; ++channel)
        kernels.glueApplyReduction (samples[channel], stretch.reductionDb[channel], stretch.amounts, stretch.numSamples);
}
