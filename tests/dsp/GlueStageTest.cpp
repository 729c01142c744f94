#include "dsp/BiquadFilter.h"
#include "dsp/GlueStage.h"
#include "dsp/VectorKernels.h"
#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (blockSize), 2 };

/** The glue stage written out sample by sample with the standard log10 and pow, one step after
    another. */
class PlainGlue
{
public:
    // The float times are widened only after rounding, so 0.01f enters the exponential as the
    // nearest float, not as the double 0.01. 0.5 is exact in both types and needs no cast.
    PlainGlue()
        : attack (coefficient (static_cast<double> (0.01f))),
          release (coefficient (static_cast<double> (0.06f))),
          longRelease (coefficient (0.5)),
          averaging (coefficient (static_cast<double> (0.1f)))
    {
    }

    void process (juce::AudioBuffer<float>& buffer, juce::SmoothedValue<float>& smoother)
    {
        // Decibels to a linear factor: -20 dB gives 10^-1 = 0.1. At -100 dB or below the factor is
        // exactly 0.
        const auto gain = [] (float db) { return db > -100.0f ? std::pow (10.0f, db * 0.05f) : 0.0f; };

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // Taken once per frame, before the test for zero, so both channels share one amount
            // and the ramp keeps moving while the stage is off.
            const auto amount = smoother.getNextValue();

            // Skips the whole frame: the samples pass unchanged and the envelope, average and
            // reduction stay frozen.
            if (amount <= 0.0f)
                continue;

            // The share of the overshoot to remove, 1 - 1/ratio: amount 1 gives ratio 8 and slope
            // 0.875.
            const auto slope = 1.0f - 1.0f / (3.0f + 5.0f * amount);

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            {
                auto x = (1.0f + 3.0f * amount) * buffer.getSample (channel, i);
                const auto level = std::abs (x);
                // The average still holds the previous sample's value here. A falling level
                // releases over 0.5 s instead of 0.06 s once that average is above 0.5, so
                // sustained loud passages recover more slowly.
                const auto coeff = level > envelope[channel] ? attack : (average[channel] > 0.5f ? longRelease : release);
                envelope[channel] = (1.0f - coeff) * level + coeff * envelope[channel];
                average[channel] = (1.0f - averaging) * envelope[channel] + averaging * average[channel];

                // A zero envelope takes the -100 dB floor without a logarithm of zero, and tiny
                // envelopes are clamped to the same floor.
                const auto envelopeDb = envelope[channel] > 0.0f ? std::max (20.0f * std::log10 (envelope[channel]), -100.0f) : -100.0f;
                const auto over = envelopeDb + 12.0f;
                auto target = 0.0f;
                // A knee 3 dB wide around the -12 dB threshold. At over = 1.5 the squared fraction
                // is 1, so both branches meet at slope * 1.5, and at -1.5 it is 0, which joins the
                // region without reduction.
                if (over > 1.5f)
                    target = slope * over;
                else if (over > -1.5f)
                    target = slope * ((over + 1.5f) / 3.0f) * ((over + 1.5f) / 3.0f) * over;

                // The new weight is 1 - 0.9995f in single precision, so the two weights sum to one
                // and a steady target is approached without an offset.
                reductionDb[channel] = target * 0.00050002337f + reductionDb[channel] * 0.9995f;

                x *= gain (-reductionDb[channel]);
                // The factor takes the sign of x, so both halves of the wave grow alike: at amount
                // 1, a sample of 1 becomes 1.036 and -1 becomes -1.036.
                x += 0.3f * x * x * (x >= 0.0f ? 0.12f * amount : -0.12f * amount);
                // Gives back the reduction taken two steps earlier. The reduction therefore mainly
                // sets how strongly the squared term bends the sample, not the final level.
                x *= (1.0f + 0.29999995f * amount) * gain (reductionDb[channel]);

                if (std::abs (x) > 0.95f)
                {
                    const auto excess = std::abs (x) - 0.95f;
                    // The added part approaches 0.05 as the excess grows, so the result tends to
                    // 1. An input of 1.0 has excess 0.05, which halves to 0.025 and gives 0.975.
                    const auto limited = 0.95f + excess / (excess / 0.05f + 1.0f);
                    x = x >= 0.0f ? limited : -limited;
                }

                buffer.setSample (channel, i, x);
            }
        }
    }

private:
    // The share of the old value kept per sample, so that a step decays to 1/e after the given
    // time: 0.01 s is 480 samples, or about 0.9979 each.
    static float coefficient (double seconds) { return static_cast<float> (std::exp (-1.0 / (sampleRate * seconds))); }

    float attack, release, longRelease, averaging;
    float envelope[2] {}, average[2] {}, reductionDb[2] {};
};

// Preparing starts the amount where it is told and keeps the envelopes: the amount holds still.
void holdAmount (GlueStage& glue, float amount)
{
    glue.prepare (spec, amount);
}

void runGlue (GlueStage& glue, juce::AudioBuffer<float>& buffer)
{
    // The block refers to the buffer's own samples, so the result replaces the input.
    juce::dsp::AudioBlock<float> block (buffer);
    glue.process (juce::dsp::ProcessContextReplacing<float> (block));
}

} // namespace

TEST (GlueStageTest, matchesThePlainPerSampleGlueWhileTheAmountMoves)
{
    GlueStage glue;
    glue.prepare (spec, 0.0f);
    PlainGlue plain;

    juce::SmoothedValue<float> plainAmount;
    plainAmount.reset (sampleRate, 0.02);
    plainAmount.setCurrentAndTargetValue (0.0f);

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
        glue.setAmount (target);
        plainAmount.setTargetValue (target);

        auto expected = input;
        plain.process (expected, plainAmount);
        runGlue (glue, input);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                worst = std::max (worst, std::abs (input.getSample (channel, i) - expected.getSample (channel, i)));
    }

    // The vector logarithm and powers of ten differ from the standard ones by a few roundings.
    EXPECT_LE (worst, 2.0e-6f);
}

TEST (GlueStageTest, aFilterRunInsideTheFollowerGivesTheValuesOfRunningItFirst)
{
    // Loud and quiet stretches (averages above, below and crossing the long-release threshold),
    // the amount moving, resting, and at 0 for whole stretches and within them, and the shelf's
    // gain changing every few blocks, through blocks of many lengths.
    const int blockLengths[] { 512, 1, 3, 4, 5, 37, 128, 129, 300, 7, 256 };
    const float amounts[] { 0.15f, 0.15f, 0.6f, 0.0f, 0.0f, 0.0f, 0.4f, 1.0f, 0.02f };

    GlueStage together, oneAfterAnother;
    stm::BiquadFilter insideShelf, firstShelf;

    for (auto* glue : { &together, &oneAfterAnother })
        glue->prepare (spec, amounts[0]);

    for (auto* shelf : { &insideShelf, &firstShelf })
        shelf->prepare (spec);

    juce::Random random (23);
    int numSamples = 0, numBlocksInside = 0;

    for (int blockIndex = 0; blockIndex < 160; ++blockIndex)
    {
        const auto length = blockLengths[static_cast<size_t> (blockIndex) % std::size (blockLengths)];
        const auto amount = amounts[static_cast<size_t> (blockIndex / 3) % std::size (amounts)];
        const auto toneDb = static_cast<float> ((blockIndex / 5) % 7) * 3.0f - 9.0f;
        const auto design = juce::dsp::IIR::ArrayCoefficients<float>::makeHighShelf (sampleRate, 2000.0f, 0.7f, juce::Decibels::decibelsToGain (toneDb));
        const auto amplitude = (blockIndex / 12) % 3 == 0 ? 0.02f : ((blockIndex / 12) % 3 == 1 ? 0.3f : 1.5f);

        juce::AudioBuffer<float> inside (2, length);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
                inside.setSample (channel, i, amplitude * (2.0f * random.nextFloat() - 1.0f) * (channel == 0 ? 1.0f : 0.3f));

        auto first = inside;

        for (auto* glue : { &together, &oneAfterAnother })
            glue->setAmount (amount);

        for (auto* shelf : { &insideShelf, &firstShelf })
            shelf->setCoefficients (design);

        juce::dsp::AudioBlock<float> insideBlock (inside), firstBlock (first);

        // A flat shelf whose states have died away passes samples through, and runs on its own.
        if (insideShelf.stepsAsPair (insideBlock.getNumChannels()))
        {
            stm::BiquadFilter::PairSteps steps (insideShelf);
            together.process (juce::dsp::ProcessContextReplacing<float> (insideBlock), steps);
            steps.finish();
            ++numBlocksInside;
        }
        else
        {
            insideShelf.process (juce::dsp::ProcessContextReplacing<float> (insideBlock));
            together.process (juce::dsp::ProcessContextReplacing<float> (insideBlock));
        }

        firstShelf.process (juce::dsp::ProcessContextReplacing<float> (firstBlock));
        oneAfterAnother.process (juce::dsp::ProcessContextReplacing<float> (firstBlock));

        for (int channel = 0; channel < 2; ++channel)
            ASSERT_EQ (std::memcmp (inside.getReadPointer (channel), first.getReadPointer (channel), sizeof (float) * static_cast<size_t> (length)), 0)
                << "block " << blockIndex << " (samples from " << numSamples << "), channel " << channel;

        numSamples += length;
    }

    EXPECT_GT (numBlocksInside, 140);
}

TEST (GlueStageTest, ceilingKeepsHugeSamplesJustBelowOne)
{
    GlueStage glue;
    holdAmount (glue, 1.0f);

    juce::AudioBuffer<float> buffer (2, 512);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (channel, i, channel == 0 ? 10.0f : -10.0f);

    runGlue (glue, buffer);

    for (int i = 0; i < 512; ++i)
    {
        EXPECT_LT (buffer.getSample (0, i), 1.0f);
        // The limiter passes 0.99 once the sample reaches 1.15: excess 0.2 gives 0.2 / 5 = 0.04.
        // Driven by 4, an input of 10 starts far above that.
        EXPECT_GT (buffer.getSample (0, i), 0.99f);
        EXPECT_GT (buffer.getSample (1, i), -1.0f);
        EXPECT_LT (buffer.getSample (1, i), -0.99f);
    }
}

TEST (GlueStageTest, atDefaultAmountShapesQuietSignalsOnlyByDriveAndMakeup)
{
    GlueStage glue;
    holdAmount (glue, 0.15f);

    juce::AudioBuffer<float> buffer (1, 64);
    // A new buffer's contents are undefined, so the remaining samples are zeroed first.
    buffer.clear();
    buffer.setSample (0, 0, 1.0e-4f);
    runGlue (glue, buffer);

    // A quiet sample sees no reduction: only drive 1.45 and makeup 1 + 0.15 * 0.29999995.
    EXPECT_NEAR (buffer.getSample (0, 0), 1.0e-4f * 1.45f * (1.0f + 0.15f * 0.29999995f), 1.0e-9f);
}

TEST (GlueStageTest, offLeavesSamplesAndStateUntouched)
{
    const auto signal = testing_support::makeNoise (2, 512, 0.8f);

    GlueStage glue;
    // Fills the envelopes first, so that there is state the pause could disturb.
    holdAmount (glue, 0.5f);
    auto primer = signal;
    runGlue (glue, primer);

    holdAmount (glue, 0.0f);
    auto untouched = signal;
    runGlue (glue, untouched);
    // Exact equality: an amount of 0 has to bypass the samples, not merely scale them by nearly
    // one.
    for (int i = 0; i < signal.getNumSamples(); ++i)
        ASSERT_EQ (untouched.getSample (0, i), signal.getSample (0, i)) << i;

    // Resuming after the pause must match a stage that never saw the pause.
    GlueStage reference;
    holdAmount (reference, 0.5f);
    auto referencePrimer = signal;
    runGlue (reference, referencePrimer);

    // The reference is not prepared a second time, so this also requires preparing to leave the
    // envelopes alone.
    holdAmount (glue, 0.5f);
    auto resumed = signal;
    auto expected = signal;
    runGlue (glue, resumed);
    runGlue (reference, expected);
    for (int i = 0; i < signal.getNumSamples(); ++i)
        ASSERT_EQ (resumed.getSample (1, i), expected.getSample (1, i)) << i;
}

TEST (GlueStageTest, resetEmptiesTheEnvelopesButPreparingAgainKeepsThem)
{
    const auto loud = testing_support::makeNoise (2, 2048, 1.5f);
    const auto probe = testing_support::makeNoise (2, 512, 0.3f);

    // What the probe gives from empty envelopes, and after the loud passage.
    auto fresh = probe;
    GlueStage untouched;
    holdAmount (untouched, 0.7f);
    runGlue (untouched, fresh);

    struct Case
    {
        const char* name;
        void (*between) (GlueStage&);
        bool matchesFresh;
    };
    const Case cases[] {
        { "reset", [] (GlueStage& glue) { glue.reset (0.7f); }, true },
        { "prepare", [] (GlueStage& glue) { glue.prepare (spec, 0.7f); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GlueStage glue;
        holdAmount (glue, 0.7f);
        auto primer = loud;
        runGlue (glue, primer);

        c.between (glue);
        auto result = probe;
        runGlue (glue, result);

        auto largest = 0.0f;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < probe.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (result.getSample (channel, i) - fresh.getSample (channel, i)));

        if (c.matchesFresh)
            EXPECT_EQ (largest, 0.0f);
        else
            EXPECT_GT (largest, 1.0e-3f);
    }
}

TEST (GlueStageTest, staysWithinAMillionthOfThePlainGlueInEveryLayout)
{
    // Loud and quiet passages long enough for the envelopes' averages to cross the long-release
    // threshold both ways, while the amount moves, rests, and passes through 0.
    struct Case
    {
        int numChannels, blockSize;
    };
    const Case cases[] { { 2, 512 }, { 1, 512 }, { 2, 16 }, { 1, 16 }, { 2, 13 }, { 1, 131 } };
    const float targets[] { 1.0f, 1.0f, 0.4f, 0.0f, 0.7f, 0.7f, 1.0f };
    constexpr int passageLength = 6000;
    constexpr int totalLength = 14 * passageLength;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.numChannels) + " channels, blocks of " + std::to_string (c.blockSize));

        juce::AudioBuffer<float> input (c.numChannels, totalLength);
        juce::Random random (11);
        for (int i = 0; i < totalLength; ++i)
        {
            const auto amplitude = (i / passageLength) % 2 == 0 ? 0.8f : 0.03f;
            for (int channel = 0; channel < c.numChannels; ++channel)
                input.setSample (channel, i, amplitude * (2.0f * random.nextFloat() - 1.0f) * (channel == 0 ? 1.0f : 0.7f));
        }

        GlueStage glue;
        glue.prepare ({ sampleRate, static_cast<juce::uint32> (c.blockSize), static_cast<juce::uint32> (c.numChannels) }, 0.0f);
        PlainGlue plain;
        juce::SmoothedValue<float> plainAmount;
        plainAmount.reset (sampleRate, 0.02);
        plainAmount.setCurrentAndTargetValue (0.0f);

        auto worst = 0.0;
        for (int start = 0, blockIndex = 0; start < totalLength; start += c.blockSize, ++blockIndex)
        {
            const auto length = std::min (c.blockSize, totalLength - start);
            const auto target = targets[static_cast<size_t> ((start / 3000) % static_cast<int> (std::size (targets)))];
            glue.setAmount (target);
            plainAmount.setTargetValue (target);

            juce::AudioBuffer<float> block (c.numChannels, length), expected (c.numChannels, length);
            for (int channel = 0; channel < c.numChannels; ++channel)
            {
                block.copyFrom (channel, 0, input, channel, start, length);
                expected.copyFrom (channel, 0, input, channel, start, length);
            }

            plain.process (expected, plainAmount);
            runGlue (glue, block);

            for (int channel = 0; channel < c.numChannels; ++channel)
                for (int i = 0; i < length; ++i)
                {
                    const auto reference = static_cast<double> (expected.getSample (channel, i));
                    const auto difference = std::abs (static_cast<double> (block.getSample (channel, i)) - reference);
                    worst = std::max (worst, difference / std::max (std::abs (reference), 1.0e-30));
                }
        }

        EXPECT_LE (worst, 1.0e-6);
    }
}

TEST (GlueStageTest, reductionGlidesAsThePlainPerSampleGlideOnEveryInstructionSet)
{
    // Targets of one and two channels over two calls whose lengths end inside a batch of every
    // width, with the amount at 0 for a stretch that starts and ends mid-batch, so that the
    // batched glide, the per-sample glide and the carry from call to call all run.
    constexpr size_t firstLength = 77, length = 203;
    juce::Random random (5);
    std::vector<float> amounts (length, 0.5f), targets[2];

    // These seven samples are 13 to 19 of the second call, so they straddle a boundary between
    // batches of 8 or 16.
    std::fill (amounts.begin() + 90, amounts.begin() + 97, 0.0f);
    for (auto& channelTargets : targets)
        for (size_t i = 0; i < length; ++i)
            channelTargets.push_back (10.0f + 20.0f * random.nextFloat());

    // Different starting values, so that a mix-up of the channels' carried state would show.
    const float startDb[] { 0.0f, 12.0f };
    float expected[2][length];

    for (size_t channel = 0; channel < 2; ++channel)
    {
        auto glided = startDb[channel];

        for (size_t i = 0; i < length; ++i)
        {
            if (amounts[i] > 0.0f)
                glided = targets[channel][i] * 0.00050002337f + glided * 0.9995f;

            // Written even while the amount is 0, when the output repeats the held value.
            expected[channel][i] = glided;
        }
    }

    using InstructionSet = VectorKernels::InstructionSet;

    for (const auto set : { InstructionSet::baseline, InstructionSet::avx2, InstructionSet::avx512 })
    {
        if (! VectorKernels::isAvailable (set))
            continue;

        const VectorKernels kernels (set);

        for (const size_t numChannels : { size_t { 1 }, size_t { 2 } })
        {
            SCOPED_TRACE ("instruction set " + std::to_string (static_cast<int> (set)) + ", " + std::to_string (numChannels) + " channels");
            // The kernel reads the targets from these arrays and overwrites them with the glided
            // values, so each run needs its own copies.
            std::vector<float> reductionDb[] { targets[0], targets[1] };
            float glidedDb[] { startDb[0], startDb[1] };
            float* const firstCall[] { reductionDb[0].data(), reductionDb[1].data() };
            float* const secondCall[] { reductionDb[0].data() + firstLength, reductionDb[1].data() + firstLength };

            kernels.glueGlideReduction (firstCall, amounts.data(), glidedDb, numChannels, firstLength);
            // Passing the same glidedDb again continues the glide where the first call stopped.
            kernels.glueGlideReduction (secondCall, amounts.data() + firstLength, glidedDb, numChannels, length - firstLength);

            auto worst = 0.0;
            for (size_t channel = 0; channel < numChannels; ++channel)
            {
                // Dividing works because the targets are at least 10, which makes each expected
                // value positive from the first sample on.
                for (size_t i = 0; i < length; ++i)
                    worst = std::max (worst, std::abs (static_cast<double> (reductionDb[channel][i]) / expected[channel][i] - 1.0));

                // The carried state must equal the last output sample, or a following call would
                // start with a jump.
                worst = std::max (worst, std::abs (static_cast<double> (glidedDb[channel]) / expected[channel][length - 1] - 1.0));
            }

            EXPECT_LE (worst, 1.0e-6);
        }
    }
}

namespace
{
/** How long the glue's gain reduction takes, after a step down from a level that it reduces to
    one that it does not, to fall below a tenth of where it was, in seconds.

    A steady positive input x makes the stage's output makeup (drive x + 0.3 shape (drive x)^2 g)
    below the ceiling, with g the reduction as a gain, so the reduction can be read off every
    output sample. */
double reductionReleaseSeconds (double rate, int rateMultiple)
{
    constexpr float amount = 0.5f, loud = 0.18f, quiet = 0.02f;
    constexpr float drive = 1.0f + 3.0f * amount, makeup = 1.0f + 0.29999995f * amount, shape = 0.12f * amount;

    GlueStage glue;
    glue.setRateMultiple (rateMultiple);
    glue.prepare ({ rate, 4096, 1 }, amount);

    const auto oneSecond = static_cast<int> (rate);
    juce::AudioBuffer<float> buffer (1, 2 * oneSecond);

    for (int i = 0; i < 2 * oneSecond; ++i)
        buffer.setSample (0, i, i < oneSecond ? loud : quiet);

    juce::dsp::AudioBlock<float> whole (buffer);

    for (int start = 0; start < 2 * oneSecond; start += 4096)
    {
        auto block = whole.getSubBlock (static_cast<size_t> (start), static_cast<size_t> (juce::jmin (4096, 2 * oneSecond - start)));
        glue.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    const auto reductionDbAt = [&] (int i, float input)
    {
        const auto x = static_cast<double> (drive * input);
        const auto gain = (buffer.getSample (0, i) / static_cast<double> (makeup) - x) / (0.3 * static_cast<double> (shape) * x * x);
        return -20.0 * std::log10 (gain);
    };

    const auto settledDb = reductionDbAt (oneSecond - 1, loud);
    EXPECT_GT (settledDb, 3.0) << "the loud level must be reduced";

    for (int i = oneSecond; i < 2 * oneSecond; ++i)
        if (reductionDbAt (i, quiet) < 0.1 * settledDb)
            return (i - oneSecond) / rate;

    ADD_FAILURE() << "the reduction did not release";
    return 0.0;
}
} // namespace

TEST (GlueStageTest, atAMultipleOfTheRateTheReductionReleasesInTheSameTime)
{
    const auto baseSeconds = reductionReleaseSeconds (48000.0, 1);
    EXPECT_GT (baseSeconds, 0.05);

    for (const auto multiple : { 2, 4, 8 })
    {
        SCOPED_TRACE (testing::Message() << multiple << " times the rate");
        EXPECT_NEAR (reductionReleaseSeconds (48000.0 * multiple, multiple), baseSeconds, 0.05 * baseSeconds);

        // Without the scaling the fixed per-sample glide would release far sooner.
        EXPECT_LT (reductionReleaseSeconds (48000.0 * multiple, 1), 0.8 * baseSeconds);
    }
}
