#include "dsp/GlueStage.h"

#include "dsp/BiquadFilter.h"
#include "dsp/ChannelPairs.h"
#include "dsp/GlueKernels.h"
#include "dsp/ParameterRamp.h"

#include <xsimd/xsimd.hpp>

#include <cmath>
#include <cstdint>
#include <type_traits>

namespace
{
// Time constants; single-precision values widened to double, as the stage was tuned with them.
constexpr double attackSeconds = static_cast<double> (0.01f);
constexpr double shortReleaseSeconds = static_cast<double> (0.06f);
constexpr double longReleaseSeconds = 0.5;
constexpr double averageSeconds = static_cast<double> (0.1f);

// Above this average the envelope releases slowly, so that a dense passage is not pumped.
constexpr float longReleaseAverage = 0.5f;

// Room for the roundings of a stretch's worth of steps in the bounds on the average.
constexpr double boundMargin = 1.0e-4;

// Four lanes hold a pair of channels twice over, [left, right, left, right], one sample at a
// time; mono fills them with its one channel.
using Lanes = xsimd::make_sized_batch_t<float, 4>;
using LanePairs = xsimd::batch<double, Lanes::arch_type>;

// [a0 a1 b0 b1] and [a2 a3 b2 b3]: the low or high halves of two batches.
Lanes lowHalves (Lanes a, Lanes b) noexcept
{
    return xsimd::bitwise_cast<Lanes> (xsimd::zip_lo (xsimd::bitwise_cast<LanePairs> (a), xsimd::bitwise_cast<LanePairs> (b)));
}

Lanes highHalves (Lanes a, Lanes b) noexcept
{
    return xsimd::bitwise_cast<Lanes> (xsimd::zip_hi (xsimd::bitwise_cast<LanePairs> (a), xsimd::bitwise_cast<LanePairs> (b)));
}

// Four samples of two channels as one batch per sample, [l r l r].
void spreadSamples (Lanes left, Lanes right, Lanes (&perSample)[4]) noexcept
{
    const auto first = xsimd::zip_lo (left, right), second = xsimd::zip_hi (left, right);
    perSample[0] = lowHalves (first, first);
    perSample[1] = highHalves (first, first);
    perSample[2] = lowHalves (second, second);
    perSample[3] = highHalves (second, second);
}

// Where no recursion runs before the follower.
struct NothingBefore
{
};

// Runs before on count (up to four) samples of a pair, in place, and returns its outputs as one
// run of four per channel; the lanes past count hold zeros.
template <typename Before>
forcedinline void runBefore (Before& before, float* left, float* right, size_t count, Lanes& leftRun, Lanes& rightRun) noexcept
{
    alignas (16) float padded[2][4] {};

    if (count < 4)
    {
        std::copy (left, left + count, padded[0]);
        std::copy (right, right + count, padded[1]);
    }

    Lanes inputs[4], outputs[4] {};
    spreadSamples (count < 4 ? Lanes::load_aligned (padded[0]) : Lanes::load_unaligned (left),
                   count < 4 ? Lanes::load_aligned (padded[1]) : Lanes::load_unaligned (right),
                   inputs);

    if (count == 4)
    {
        for (size_t i = 0; i < 4; ++i)
            outputs[i] = before (inputs[i]);
    }
    else
    {
        for (size_t i = 0; i < count; ++i)
            outputs[i] = before (inputs[i]);
    }

    // [l0 l1 r0 r1] and [l2 l3 r2 r3], then halves.
    const auto firstPair = xsimd::zip_lo (outputs[0], outputs[1]), secondPair = xsimd::zip_lo (outputs[2], outputs[3]);
    leftRun = lowHalves (firstPair, secondPair);
    rightRun = highHalves (firstPair, secondPair);

    if (count == 4)
    {
        leftRun.store_unaligned (left);
        rightRun.store_unaligned (right);
        return;
    }

    leftRun.store_aligned (padded[0]);
    rightRun.store_aligned (padded[1]);
    std::copy (padded[0], padded[0] + count, left);
    std::copy (padded[1], padded[1] + count, right);
}
} // namespace

GlueStage::OnePole GlueStage::onePole (double sampleRate, double seconds) noexcept
{
    const auto keep = static_cast<float> (std::exp (-1.0 / (sampleRate * seconds)));
    return { 1.0f - keep, keep };
}

void GlueStage::setRateMultiple (int multiple) noexcept
{
    jassert (multiple >= 1);
    rateMultiple = multiple;

    // retain^(1/M) per sample: M steps keep what one step at the base rate keeps.
    const auto retain = std::pow (static_cast<double> (GlueKernels<xsimd::default_arch>::reductionRetain), 1.0 / static_cast<double> (multiple));
    glideRetain = static_cast<float> (retain);
    glideTake = static_cast<float> (1.0 - retain);
}

void GlueStage::prepare (const juce::dsp::ProcessSpec& spec, float startingAmount)
{
    attack = onePole (spec.sampleRate, attackSeconds);
    shortRelease = onePole (spec.sampleRate, shortReleaseSeconds);
    longRelease = onePole (spec.sampleRate, longReleaseSeconds);
    averaging = onePole (spec.sampleRate, averageSeconds);

    // Each step keeps at least keep (1 - 2^-23) of the average, each rounding included, and
    // moves it at most 1 - keep of its distance to the envelope.
    const auto steps = static_cast<double> (stretchSamples);
    const auto keep = static_cast<double> (averaging.keep);
    longReleaseFloor = static_cast<float> (longReleaseAverage * (1.0 + boundMargin) / std::pow (keep * (1.0 - std::ldexp (1.0, -23)), steps));
    averageRise = static_cast<float> ((1.0 - std::pow (keep, steps)) * (1.0 + boundMargin));

    amount.reset (spec.sampleRate, stm::parameterRampSeconds);
    amount.setCurrentAndTargetValue (startingAmount);
}

void GlueStage::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    const auto numChannels = juce::jmin (block.getNumChannels(), maxChannels);
    Stretch stretch;

    amount.forEachStretch<stretchSamples> (block.getNumSamples(), [&] (size_t start, const float* amounts, size_t length)
    {
        stretch.numSamples = length;
        stretch.amounts = amounts;

        // At amount 0 the stage and its state stand still.
        if (! noteAmounts (stretch))
            return;

        auto samples = block.getSubBlock (start, length);

        stm::forEachChannelPair (samples, numChannels, [this, &stretch] (auto count, float* const* channels, size_t)
                                 {
                                     constexpr auto pairSize = decltype (count)::value;
                                     followEnvelopes<pairSize> (stretch, channels);
                                     computeGainReduction<pairSize> (stretch);
                                     shapeAndLimit<pairSize> (stretch, channels);
                                 });
    });
}

template <typename Before>
void GlueStage::process (const juce::dsp::ProcessContextReplacing<float>& context, Before& before)
{
    auto& block = context.getOutputBlock();
    jassert (block.getNumChannels() == 2);
    Stretch stretch;

    amount.forEachStretch<stretchSamples> (block.getNumSamples(), [&] (size_t start, const float* amounts, size_t length)
    {
        stretch.numSamples = length;
        stretch.amounts = amounts;
        float* const channels[] { block.getChannelPointer (0) + start, block.getChannelPointer (1) + start };

        // The stage stands still at amount 0, but what runs before it does not.
        if (! noteAmounts (stretch))
        {
            auto first = before;
            Lanes leftRun, rightRun;

            for (size_t i = 0; i < length; i += 4)
                runBefore (first, channels[0] + i, channels[1] + i, std::min<size_t> (4, length - i), leftRun, rightRun);

            before = first;
            return;
        }

        // Before the samples exist, the release is known for the stretch only where both
        // averages are too high to fall below the threshold; otherwise the follower chooses it
        // per sample, which gives the same values.
        const OnePole steady[] { longRelease, longRelease };

        if (stretch.allActive && longReleaseHolds (0) && longReleaseHolds (1))
            followGroups<2, true, false> (stretch, channels, steady, &before);
        else if (stretch.allActive)
            followGroups<2, false, false> (stretch, channels, steady, &before);
        else
            followGroups<2, false, true> (stretch, channels, steady, &before);

        computeGainReduction<2> (stretch);
        shapeAndLimit<2> (stretch, channels);
    });
}

void GlueStage::reset (float startingAmount)
{
    for (auto* state : { envelope, average, gainReductionDb })
        std::fill (state, state + maxChannels, 0.0f);

    amount.setCurrentAndTargetValue (startingAmount);
}

bool GlueStage::noteAmounts (Stretch& stretch) noexcept
{
    const auto numSamples = stretch.numSamples;

    // The ramp is linear, so its ends are its extremes.
    const auto first = stretch.amounts[0], last = stretch.amounts[numSamples - 1];
    stretch.allActive = first > 0.0f && last > 0.0f;
    stretch.highestAmount = std::max (first, last);

    return first > 0.0f || last > 0.0f;
}

template <size_t numChannels>
void GlueStage::followEnvelopes (Stretch& stretch, float* const* samples) noexcept
{
    // Where the averages cannot cross the threshold, the release is known for the whole stretch
    // and the follower's chain runs without the average in it.
    OnePole steady[numChannels];
    auto releaseHolds = stretch.allActive;

    for (size_t channel = 0; channel < numChannels && releaseHolds; ++channel)
        releaseHolds = releaseHoldsFor (channel, stretch, samples[channel], steady[channel]);

    // One channel leaves three of the pair's lanes free, and two steps at a time fill them; a
    // pair already fills its lanes, and there the longer chain is cheaper than the extra work.
    NothingBefore* const nothingBefore = nullptr;

    if (releaseHolds)
    {
        if constexpr (numChannels == 1)
            followSteadily (stretch, samples[0], steady[0]);
        else
            followGroups<numChannels, true, false> (stretch, samples, steady, nothingBefore);
    }
    else if (stretch.allActive)
        followGroups<numChannels, false, false> (stretch, samples, steady, nothingBefore);
    else
        followGroups<numChannels, false, true> (stretch, samples, steady, nothingBefore);
}

bool GlueStage::releaseHoldsFor (size_t channel, const Stretch& stretch, const float* samples, OnePole& release) const noexcept
{
    const auto averaged = average[channel];

    if (longReleaseHolds (channel))
    {
        release = longRelease;
        return true;
    }

    // The envelope never exceeds the larger of where it starts and the loudest level, nor does
    // the average, which moves towards it by at most averageRise of the distance.
    const auto range = juce::FloatVectorOperations::findMinAndMax (samples, static_cast<int> (stretch.numSamples));
    const auto loudest = (1.0f + 3.0f * stretch.highestAmount) * std::max (-range.getStart(), range.getEnd());
    const auto highest = std::max (envelope[channel], loudest) * (1.0f + static_cast<float> (boundMargin));
    const auto highestAverage = averaged + averageRise * std::max (highest - averaged, 0.0f);

    release = shortRelease;
    return highestAverage * (1.0f + static_cast<float> (boundMargin)) <= longReleaseAverage;
}

void GlueStage::followSteadily (Stretch& stretch, const float* samples, OnePole release) noexcept
{
    // Each step takes the larger of attacking and releasing: the attack is the faster, so it is
    // the larger exactly when the level is above the envelope. Both are rising lines in the
    // envelope, so two steps are the largest of four lines, [attack then attack, attack then
    // release, release then attack, release then release], and the chain carries one multiply,
    // one add and a four-lane maximum per two samples. The average takes two steps at once too.
    const Lanes firstKeep { attack.keep, attack.keep, release.keep, release.keep };
    const Lanes firstTake { attack.take, attack.take, release.take, release.take };
    const Lanes secondKeep { attack.keep, release.keep, attack.keep, release.keep };
    const Lanes secondTake { attack.take, release.take, attack.take, release.take };
    const auto bothKeep = secondKeep * firstKeep;
    const Lanes averageTake (averaging.take), averageKeep (averaging.keep);
    const auto averageBothKeep = averageKeep * averageKeep, averageFirstTake = averageKeep * averageTake;

    using Indices = xsimd::batch<std::uint32_t, Lanes::arch_type>;
    const auto largerOfPairs = [] (Lanes x) { return xsimd::max (x, xsimd::swizzle (x, xsimd::batch_constant<Indices, 2, 3, 0, 1> {})); };
    const auto largest = [largerOfPairs] (Lanes x) { return largerOfPairs (xsimd::max (x, xsimd::swizzle (x, xsimd::batch_constant<Indices, 1, 0, 3, 2> {}))); };

    // The driven levels first, in a pass of their own off the chain.
    float levels[stretchSamples];

    for (size_t i = 0; i < stretch.numSamples; ++i)
        levels[i] = std::abs ((1.0f + 3.0f * stretch.amounts[i]) * samples[i]);

    auto* envelopes = stretch.envelopes[0];
    Lanes followed (envelope[0]), averaged (average[0]);
    size_t i = 0;

    for (; i + 2 <= stretch.numSamples; i += 2)
    {
        const auto firstLevel = firstTake * Lanes (levels[i]);
        const auto offsets = secondKeep * firstLevel + secondTake * Lanes (levels[i + 1]);
        const auto first = largerOfPairs (firstKeep * followed + firstLevel);
        followed = largest (bothKeep * followed + offsets);
        averaged = averageBothKeep * averaged + (averageFirstTake * first + averageTake * followed);

        envelopes[i] = first.get (0);
        envelopes[i + 1] = followed.get (0);
    }

    if (i < stretch.numSamples)
    {
        followed = largest (firstKeep * followed + firstTake * Lanes (levels[i]));
        averaged = averageTake * followed + averageKeep * averaged;
        envelopes[i] = followed.get (0);
    }

    envelope[0] = followed.get (0);
    average[0] = averaged.get (0);
}

template <size_t numChannels, bool steadyRelease, bool someInactive, typename Before>
void GlueStage::followGroups (Stretch& stretch, float* const* samples, const OnePole* steady, Before* before) noexcept
{
    constexpr auto right = numChannels - 1;
    constexpr auto runsBefore = ! std::is_same_v<Before, NothingBefore>;
    static_assert (! runsBefore || numChannels == 2);
    const Lanes attackTake (attack.take), attackKeep (attack.keep), averageTake (averaging.take), averageKeep (averaging.keep);
    const Lanes shortTake (shortRelease.take), shortKeep (shortRelease.keep), longTake (longRelease.take), longKeep (longRelease.keep);
    const Lanes steadyTake { steady[0].take, steady[right].take, steady[0].take, steady[right].take };
    const Lanes steadyKeep { steady[0].keep, steady[right].keep, steady[0].keep, steady[right].keep };

    Lanes followed { envelope[0], envelope[right], envelope[0], envelope[right] };
    Lanes averaged { average[0], average[right], average[0], average[right] };

    // A copy of the recursion, whose state stays in registers where the samples' stores cannot touch it.
    [[maybe_unused]] auto first = [before]
    {
        if constexpr (runsBefore)
            return *before;
        else
            return NothingBefore {};
    }();

    // One sample's step for both channels. The attack is the faster, so attacking gives the larger
    // envelope when the level is above it and the smaller otherwise: the step is the larger of
    // the two (up to a rounding where they meet), a maximum on the chain instead of a comparison
    // and a choice.
    const auto step = [&] (Lanes level)
    {
        const auto attacked = attackTake * level + attackKeep * followed;
        Lanes released;

        if constexpr (steadyRelease)
        {
            released = steadyTake * level + steadyKeep * followed;
        }
        else
        {
            // Both releases first, then a choice by value, keeping the comparison off the chain.
            const auto shortReleased = shortTake * level + shortKeep * followed;
            const auto longReleased = longTake * level + longKeep * followed;
            released = xsimd::select (averaged > longReleaseAverage, longReleased, shortReleased);
        }

        followed = xsimd::max (attacked, released);
        averaged = averageTake * followed + averageKeep * averaged;
    };

    // Four samples at a time; a shorter end goes through a padded copy. The stretch's length and
    // amounts are read once: the stores of vectors below may alias anything, so the fields would
    // be read again for every group.
    alignas (16) float padded[3][4] {};
    const auto numSamples = stretch.numSamples;
    const float* const stretchAmounts = stretch.amounts;

    for (size_t start = 0; start < numSamples; start += 4)
    {
        const auto count = std::min<size_t> (4, numSamples - start);
        const float* amounts = stretchAmounts + start;
        Lanes leftRun, rightRun;

        if constexpr (runsBefore)
        {
            runBefore (first, samples[0] + start, samples[right] + start, count, leftRun, rightRun);

            if (count < 4)
            {
                std::copy (amounts, amounts + count, padded[0]);
                amounts = padded[0];
            }
        }
        else
        {
            const float* left = samples[0] + start;
            const float* rightSamples = samples[right] + start;

            if (count < 4)
            {
                std::copy (amounts, amounts + count, padded[0]);
                std::copy (left, left + count, padded[1]);
                std::copy (rightSamples, rightSamples + count, padded[2]);
                amounts = padded[0];
                left = padded[1];
                rightSamples = padded[2];
            }

            leftRun = Lanes::load_unaligned (left);
            rightRun = Lanes::load_unaligned (rightSamples);
        }

        const auto groupAmounts = Lanes::load_unaligned (amounts);
        const auto drive = 1.0f + 3.0f * groupAmounts;
        Lanes levels[4], active[4], envelopes[4];
        spreadSamples (xsimd::abs (drive * leftRun), xsimd::abs (drive * rightRun), levels);

        if constexpr (someInactive)
            spreadSamples (groupAmounts, groupAmounts, active);

        for (size_t i = 0; i < count; ++i)
        {
            if constexpr (someInactive)
            {
                // At amount 0 the envelope and the average stand still.
                const auto followedBefore = followed, averageBefore = averaged;
                step (levels[i]);
                followed = xsimd::select (active[i] > 0.0f, followed, followedBefore);
                averaged = xsimd::select (active[i] > 0.0f, averaged, averageBefore);
            }
            else
            {
                step (levels[i]);
            }

            envelopes[i] = followed;
        }

        // Back to one run of four per channel: [l0 l1 r0 r1] and [l2 l3 r2 r3], then halves.
        const auto firstPair = xsimd::zip_lo (envelopes[0], envelopes[1]), secondPair = xsimd::zip_lo (envelopes[2], envelopes[3]);
        const Lanes perChannel[] { lowHalves (firstPair, secondPair), highHalves (firstPair, secondPair) };

        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            if (count == 4)
            {
                perChannel[channel].store_unaligned (stretch.envelopes[channel] + start);
            }
            else
            {
                alignas (16) float out[4];
                perChannel[channel].store_aligned (out);
                std::copy (out, out + count, stretch.envelopes[channel] + start);
            }
        }
    }

    if constexpr (runsBefore)
        *before = first;

    alignas (16) float lanes[2][4];
    followed.store_aligned (lanes[0]);
    averaged.store_aligned (lanes[1]);

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        envelope[channel] = lanes[0][channel];
        average[channel] = lanes[1][channel];
    }
}

template <size_t numChannels>
void GlueStage::computeGainReduction (Stretch& stretch) noexcept
{
    const float* const envelopes[] { stretch.envelopes[0], stretch.envelopes[1] };
    float* const reductionDb[] { stretch.reductionDb[0], stretch.reductionDb[1] };
    kernels.glueReductionTargets (envelopes, stretch.amounts, reductionDb, numChannels, stretch.numSamples);

    if (rateMultiple == 1)
    {
        kernels.glueGlideReduction (reductionDb, stretch.amounts, gainReductionDb, numChannels, stretch.numSamples);
        return;
    }

    // At a multiple of the rate, offline only: one sample at a time with the scaled factors.
    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        auto glided = gainReductionDb[channel];

        for (size_t i = 0; i < stretch.numSamples; ++i)
        {
            if (stretch.amounts[i] > 0.0f)
                glided = reductionDb[channel][i] * glideTake + glided * glideRetain;

            reductionDb[channel][i] = glided;
        }

        gainReductionDb[channel] = glided;
    }
}

template <size_t numChannels>
void GlueStage::shapeAndLimit (const Stretch& stretch, float* const* samples) const noexcept
{
    // Drive, reduce, shape, restore with makeup, then the ceiling, in one pass over both channels.
    const float* const reductionDb[] { stretch.reductionDb[0], stretch.reductionDb[1] };
    kernels.glueApplyReduction (samples, reductionDb, stretch.amounts, numChannels, stretch.numSamples);
}

template void GlueStage::process (const juce::dsp::ProcessContextReplacing<float>&, stm::BiquadFilter::PairSteps&);
