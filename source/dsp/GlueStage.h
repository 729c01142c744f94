#pragma once

#include "dsp/ParameterRamp.h"
#include "dsp/VectorKernels.h"

#include <juce_dsp/juce_dsp.h>

/** The glue stage: each channel is driven into a soft-knee compressor whose gain reduction is
    undone again after a level-dependent shaping term, under a soft ceiling just below 1. The
    reduction only decides how hard the shaping works: the level changes by drive times makeup,
    and what is heard is the shaping and the ceiling.

    Per sample and channel it runs four steps: the envelope (a one-pole follower, attacking
    fast and releasing more slowly once the level has stayed high), the gain computer (a ratio
    of 3 + 5a above -12 dB with a 3 dB knee, its reduction gliding with fixed per-sample
    factors), then the shaping and the ceiling. The amount a, 0 to 1, moves linearly to a new
    value; at amount 0 the samples and the envelopes stand still. Channels 0 and 1 are
    processed; further channels pass unchanged.
*/
class GlueStage
{
public:
    GlueStage() = default;

    /** The amount to move to, 0 to 1. */
    void setAmount (float newAmount) noexcept { amount.setTargetValue (newAmount); }

    /** For a render of the whole chain at a multiple of its rate: the reduction's glide, whose
        factors are fixed per sample, takes that many samples for each of its steps at the base
        rate, so that it takes the same time. 1, the default, is the plug-in's own glide. */
    void setRateMultiple (int multiple) noexcept;

    /** Takes the sample rate for the time constants and starts the amount at startingAmount,
        with no ramp. The envelopes carry on from where they were. */
    void prepare (const juce::dsp::ProcessSpec& spec, float startingAmount);

    void process (const juce::dsp::ProcessContextReplacing<float>& context);

    /** As process on a stereo block, with a recursion run on it first, one sample at a time
        inside the envelope follower's loop, so that its chain of dependent steps and the
        follower's overlap: the result is that of running the recursion over the block, then the
        stage. Before takes one sample in the lanes [left, right, left, right] and returns its
        output in the same lanes; the stage is built with stm::BiquadFilter::PairSteps. */
    template <typename Before>
    void process (const juce::dsp::ProcessContextReplacing<float>& context, Before& before);

    /** Empties the envelopes and the reduction and starts the amount at startingAmount, with no ramp. */
    void reset (float startingAmount);

private:
    static constexpr size_t maxChannels = 2;

    // The stretch of samples whose per-sample values pass from one step to the next: the
    // stretch in which the ramp hands out its amounts.
    static constexpr size_t stretchSamples = stm::ParameterRamp::stretchSamples;

    // A one-pole coefficient with its complement, so that the envelope's chain only selects them.
    struct OnePole
    {
        float take = 1.0f, keep = 0.0f;
    };

    static OnePole onePole (double sampleRate, double seconds) noexcept;

    // One stretch's per-sample values, handed from step to step; the amounts are the ramp's own,
    // read where it handed them out rather than copied.
    struct Stretch
    {
        size_t numSamples = 0;
        bool allActive = false;
        float highestAmount = 0.0f;
        const float* amounts = nullptr;
        float envelopes[maxChannels][stretchSamples];
        float reductionDb[maxChannels][stretchSamples];
    };

    // Notes how active the stretch's amounts are; false where the stage stands still throughout.
    static bool noteAmounts (Stretch& stretch) noexcept;

    // The steps for one or two channels, the count known at compile time so that both
    // channels' recursions stay in registers side by side.
    template <size_t numChannels>
    void followEnvelopes (Stretch& stretch, float* const* samples) noexcept;

    // Whether the channel's average is so high that it stays above the long-release threshold
    // for the whole stretch, whatever its samples do.
    bool longReleaseHolds (size_t channel) const noexcept { return average[channel] > longReleaseFloor; }

    // Whether the channel's average stays on one side of the long-release threshold for the
    // whole stretch, whatever its samples do; if so, the release it uses throughout.
    bool releaseHoldsFor (size_t channel, const Stretch& stretch, const float* samples, OnePole& release) const noexcept;

    // Follows one channel two samples at a time with its release fixed for the stretch, using the
    // lanes a pair would fill.
    void followSteadily (Stretch& stretch, const float* samples, OnePole release) noexcept;

    // Follows the pair four samples at a time, with each channel's release fixed for the stretch
    // or chosen per sample by its average, holding still at samples whose amount is 0 if any are;
    // where before is given, it runs on each sample first, in place.
    template <size_t numChannels, bool steadyRelease, bool someInactive, typename Before>
    void followGroups (Stretch& stretch, float* const* samples, const OnePole* steady, Before* before) noexcept;

    template <size_t numChannels>
    void computeGainReduction (Stretch& stretch) noexcept;

    template <size_t numChannels>
    void shapeAndLimit (const Stretch& stretch, float* const* samples) const noexcept;

    VectorKernels kernels;
    stm::ParameterRamp amount;

    OnePole attack, shortRelease, longRelease, averaging;

    // The glide's factors at a multiple of the rate; unused at the base rate, which glides with
    // the kernels' fixed ones.
    int rateMultiple = 1;
    float glideRetain = 1.0f, glideTake = 0.0f;

    // Bounds on how far an average can move within a stretch: above longReleaseFloor it stays
    // above the threshold; below it rises by at most averageRise of its distance to the level.
    float longReleaseFloor = 1.0f, averageRise = 1.0f;

    float envelope[maxChannels] {};
    float average[maxChannels] {};
    float gainReductionDb[maxChannels] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlueStage)
};
