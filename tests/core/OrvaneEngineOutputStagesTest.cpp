/*
 * Holds the dry/wet mix, the stereo width and the output trim against plain loops that take one
 * smoother value per sample, then pins single rules of the stages. A target set before prepare is
 * the value a stage starts from; one set after it starts a 20 ms ramp, unless reset jumps to it.
 * The tests rest on this order of calls. Stage and reference have separate smoothers, which stay
 * in step only while both get the same targets and the same number of samples.
 */
#include "dsp/DryWetMix.h"
#include "dsp/ExactlyEqual.h"
#include "dsp/OutputTrim.h"
#include "dsp/StereoWidth.h"

#include <gtest/gtest.h>

namespace
{
// The stages compute the same expressions as their per-sample forms below; this only leaves
// room for a compiler that fuses them.
constexpr float roundingTolerance = 1.0e-6f;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

using Smoother = juce::SmoothedValue<float>;
using Block = juce::dsp::AudioBlock<float>;
using Context = juce::dsp::ProcessContextReplacing<float>;

// The stages after the glue, in the engine's order, prepared as the engine prepares them.
struct OutputStages
{
    void prepare (int numChannels)
    {
        const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (blockSize), static_cast<juce::uint32> (numChannels) };
        mix.prepare (spec);
        width.prepare (spec);
        trim.prepare (spec);
    }

    stm::DryWetMix mix;
    stm::StereoWidth width;
    stm::OutputTrim trim;
};

using SetTarget = void (*) (OutputStages&, float);
using Stage = void (*) (OutputStages&, Block&, const Block& dry);
using PlainStage = void (*) (Block&, const Block& dry, Smoother&);

// One stage behind one signature: how to set its target, how to run it.
struct StageUnderTest
{
    const char* name;
    // Plain function pointers, so the lambdas below cannot capture: what they need comes in as
    // arguments. The target is in the stage's own unit: a wet proportion, a width factor or
    // decibels.
    SetTarget setTarget;
    Stage process;
};

// The block holds the wet signal on entry and the blend on return; the dry block is only read.
const StageUnderTest mixStage { "mix",
                                [] (OutputStages& s, float wet) { s.mix.setWetProportion (wet); },
                                [] (OutputStages& s, Block& block, const Block& dry) { s.mix.process (dry, Context (block)); } };

const StageUnderTest widthStage { "width",
                                  [] (OutputStages& s, float width) { s.width.setWidth (width); },
                                  [] (OutputStages& s, Block& block, const Block&) { s.width.process (Context (block)); } };

const StageUnderTest trimStage { "output",
                                 [] (OutputStages& s, float db) { s.trim.setGainDecibels (db); },
                                 [] (OutputStages& s, Block& block, const Block&) { s.trim.process (Context (block)); } };

// Each stage one sample at a time, with a smoother value per sample: the plain form.
void plainMix (juce::dsp::AudioBlock<float>& block, const juce::dsp::AudioBlock<float>& dry, Smoother& smoother)
{
    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        // One value serves all channels of a sample. Drawn inside the channel loop, a stereo ramp
        // would run twice as fast and blend the two channels differently. At wet 0.3 the result is
        // 0.7 dry + 0.3 wet.
        const auto wet = smoother.getNextValue();

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
            block.setSample (static_cast<int> (channel), static_cast<int> (i),
                             (1.0f - wet) * dry.getSample (static_cast<int> (channel), static_cast<int> (i))
                                 + wet * block.getSample (static_cast<int> (channel), static_cast<int> (i)));
    }
}

void plainWidth (juce::dsp::AudioBlock<float>& block, const juce::dsp::AudioBlock<float>&, Smoother& smoother)
{
    // A mono block has no side: the width only moves on.
    if (block.getNumChannels() < 2)
    {
        // Takes as many steps as the loop below would, so a ramp ends at the same sample whether
        // the blocks are mono or stereo.
        smoother.skip (static_cast<int> (block.getNumSamples()));
        return;
    }

    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        const auto width = smoother.getNextValue();
        // Both channels are read before either is written, because each output needs both inputs.
        // Width scales only the difference: at 1, mid + side is the left input again; at 0, both
        // channels become the mid.
        const auto left = block.getSample (0, static_cast<int> (i));
        const auto right = block.getSample (1, static_cast<int> (i));
        const auto mid = 0.5f * (left + right);
        const auto side = 0.5f * (left - right) * width;
        block.setSample (0, static_cast<int> (i), mid + side);
        block.setSample (1, static_cast<int> (i), mid - side);
    }
}

void plainOutputGain (juce::dsp::AudioBlock<float>& block, const juce::dsp::AudioBlock<float>&, Smoother& smoother)
{
    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        // The ramp is linear in decibels, so the gain itself changes by a constant factor per
        // sample. At -100 dB and below decibelsToGain returns exactly 0.
        const auto gain = juce::Decibels::decibelsToGain (smoother.getNextValue());

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
            block.getChannelPointer (channel)[i] *= gain;
    }
}

// nextFloat gives 0 up to but not including 1, so the samples run from -1 to just below 1.
void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);
}
} // namespace

TEST (OrvaneEngineOutputStagesTest, mixWidthAndTrimMatchTheirPerSampleFormsSteadyAndRamping)
{
    struct StageCase
    {
        StageUnderTest unit;
        PlainStage plain;
        float start, target;
    };

    const StageCase stages[] {
        { mixStage, plainMix, 1.0f, 0.3f },
        { widthStage, plainWidth, 1.0f, 1.8f },
        { trimStage, plainOutputGain, 0.0f, -9.5f },
    };

    // Steady at the start value for one block; then a ramp of 0.02 s, 960 samples, that spans
    // the second block and ends inside the third; the fourth is steady at the new value; the
    // fifth ramps back.
    constexpr int numBlocks = 5;

    for (const auto& stage : stages)
    {
        for (const int numChannels : { 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << stage.unit.name << ", " << numChannels << " channels");

            OutputStages ours;
            stage.unit.setTarget (ours, stage.start);
            ours.prepare (numChannels);

            Smoother theirs;
            theirs.reset (sampleRate, 0.02);
            theirs.setCurrentAndTargetValue (stage.start);

            // The fixed seed makes a failure repeat with the same noise, and gives the three
            // stages the same input for a given channel count.
            juce::Random random (3);
            juce::AudioBuffer<float> dry (numChannels, blockSize), wet (numChannels, blockSize), expected (numChannels, blockSize);

            for (int blockIndex = 0; blockIndex < numBlocks; ++blockIndex)
            {
                const auto target = blockIndex == 0 ? stage.start : blockIndex < numBlocks - 1 ? stage.target : stage.start;
                // Set before every block, even when the target is unchanged. The reference
                // smoother ignores a target it already has, so the ramp begun in the second block
                // goes on into the third; a stage that restarted its ramp here would drift away
                // from it.
                stage.unit.setTarget (ours, target);
                theirs.setTargetValue (target);

                fillWithNoise (dry, random);
                fillWithNoise (wet, random);
                // Taken before the stage runs, since the stage overwrites wet in place. The blocks
                // below only refer to the buffers' memory, so the results are read back from wet
                // and expected.
                expected.makeCopyOf (wet, true);

                Block ourBlock (wet), expectedBlock (expected);
                const Block dryBlock (dry);
                stage.unit.process (ours, ourBlock, dryBlock);
                stage.plain (expectedBlock, dryBlock, theirs);

                auto largestDifference = 0.0f;
                for (int channel = 0; channel < numChannels; ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        largestDifference = juce::jmax (largestDifference, std::abs (wet.getSample (channel, i) - expected.getSample (channel, i)));

                EXPECT_LE (largestDifference, roundingTolerance) << "block " << blockIndex;
            }
        }
    }
}

TEST (OrvaneEngineOutputStagesTest, widthScalesTheSideSignal)
{
    struct Case
    {
        float width;
        float expectedLeft, expectedRight;
    };
    // L = 0.8, R = 0.2: mid 0.5, side 0.3.
    const Case cases[] { { 0.0f, 0.5f, 0.5f }, { 1.0f, 0.8f, 0.2f }, { 2.0f, 1.1f, -0.1f } };

    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> buffer (2, 16);
        for (int i = 0; i < 16; ++i)
        {
            buffer.setSample (0, i, 0.8f);
            buffer.setSample (1, i, 0.2f);
        }

        stm::StereoWidth width;
        // Set before prepare, so the first sample already has the full width. At width 2 the side
        // of 0.3 becomes 0.6, which gives 1.1 and -0.1: the stage must not clamp to 1.
        width.setWidth (c.width);
        width.prepare ({ sampleRate, 16, 2 });
        Block block (buffer);
        width.process (Context (block));

        for (int i = 0; i < 16; ++i)
        {
            EXPECT_NEAR (buffer.getSample (0, i), c.expectedLeft, 1.0e-6f) << c.width;
            EXPECT_NEAR (buffer.getSample (1, i), c.expectedRight, 1.0e-6f) << c.width;
        }
    }
}

TEST (OrvaneEngineOutputStagesTest, widthLeavesMonoUntouchedButAdvancesItsRamp)
{
    stm::StereoWidth width;
    width.setWidth (1.0f);
    width.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 2 });
    // Comes after prepare, so it starts a ramp from 1 to 0 over 960 samples.
    width.setWidth (0.0f);

    juce::AudioBuffer<float> mono (1, 100);
    mono.clear();
    mono.setSample (0, 3, 0.7f);
    Block monoBlock (mono);
    width.process (Context (monoBlock));

    // Compared exactly, not within a tolerance: a mono block has to pass bit for bit, with the
    // samples before the pulse still silent.
    EXPECT_EQ (mono.getSample (0, 3), 0.7f);
    EXPECT_EQ (mono.getMagnitude (0, 0, 3), 0.0f);

    // A pure side signal after the mono block shows how far the width has moved: it took the
    // mono block's 100 steps, and one more for this sample.
    juce::AudioBuffer<float> stereo (2, 1);
    // Left 1 and right -1 have mid 0 and side 1, so the left output is the width itself. After 101
    // of 960 steps from 1 to 0 that is 1 - 101 / 960, about 0.8948.
    stereo.setSample (0, 0, 1.0f);
    stereo.setSample (1, 0, -1.0f);
    Block stereoBlock (stereo);
    width.process (Context (stereoBlock));

    const auto rampLength = std::floor (0.02 * sampleRate);
    EXPECT_NEAR (stereo.getSample (0, 0), 1.0 - 101.0 / rampLength, 1.0e-5);
}

TEST (OrvaneEngineOutputStagesTest, resetJumpsToTheTargetWithoutARamp)
{
    struct Case
    {
        StageUnderTest unit;
        // By stage: wet 0 leaves the dry left sample, 0.1; width 0 leaves the mid, 0.5; -100 dB is
        // a gain of 0.
        float start, target, expectedLeft;
    };
    // Left: wet 0.9, dry 0.1; right: wet 0.1, dry 0.9. The wet pair has mid 0.5, side 0.4.
    const Case cases[] {
        { mixStage, 1.0f, 0.0f, 0.1f },
        { widthStage, 1.0f, 0.0f, 0.5f },
        { trimStage, 0.0f, -100.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.unit.name);
        OutputStages stages;
        c.unit.setTarget (stages, c.start);
        stages.prepare (2);
        c.unit.setTarget (stages, c.target);
        // Without these calls the single sample below would be only one step into the ramp: the
        // mix, for example, would give about 0.899 on the left instead of 0.1.
        stages.mix.reset();
        stages.width.reset();
        stages.trim.reset();

        juce::AudioBuffer<float> wet (2, 1), dry (2, 1);
        wet.setSample (0, 0, 0.9f);
        wet.setSample (1, 0, 0.1f);
        dry.setSample (0, 0, 0.1f);
        dry.setSample (1, 0, 0.9f);
        Block block (wet);
        c.unit.process (stages, block, Block (dry));

        EXPECT_NEAR (wet.getSample (0, 0), c.expectedLeft, 1.0e-6f);
    }
}

TEST (OrvaneEngineOutputStagesTest, mixHearsDryUnlessFullyWetAndSettled)
{
    struct Case
    {
        float start, target;
        bool hearsDry;
    };
    // The last case has a target of 1 but a ramp that starts at 0.5, so dry is still heard; the
    // target alone does not decide it. At 0.99, one hundredth of dry remains and counts too.
    const Case cases[] { { 1.0f, 1.0f, false }, { 0.0f, 0.0f, true }, { 0.99f, 0.99f, true }, { 0.5f, 1.0f, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.start << " to " << c.target);
        stm::DryWetMix mix;
        mix.setWetProportion (c.start);
        mix.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 2 });
        mix.setWetProportion (c.target);

        EXPECT_EQ (mix.hearsDry(), c.hearsDry);
    }
}

TEST (OrvaneEngineOutputStagesTest, trimRampStaysWithinAMillionthOfEachSamplesPowerAtEveryRate)
{
    // The gains come from a geometric series; this is how far it may drift from the power of
    // every sample's decibels, over the longest ramps, retargeted mid-way as automation does.
    constexpr double relativeTolerance = 1.0e-6;

    struct Ramp
    {
        float start, target, retarget;
    };
    // The pairs cover wide sweeps both ways and a step of only 0.001 dB. The last one settles at
    // -100 dB, where the expected gain is exactly 0.
    const Ramp ramps[] { { -24.0f, 24.0f, -24.0f }, { 24.0f, -24.0f, 0.0f }, { 0.0f, -9.5f, -9.4f }, { -1.0f, -1.001f, 6.0f }, { 3.0f, -110.0f, -100.0f } };

    for (const double rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        for (const auto& ramp : ramps)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, " << ramp.start << " to " << ramp.target << " then " << ramp.retarget << " dB");

            // Blocks that end inside the trim's stretches of samples, mono: the gains themselves.
            constexpr int length = 333;
            stm::OutputTrim trim;
            trim.setGainDecibels (ramp.start);
            trim.prepare ({ rate, static_cast<juce::uint32> (length), 1 });

            Smoother decibels;
            decibels.reset (rate, 0.02);
            decibels.setCurrentAndTargetValue (ramp.start);

            const auto rampLength = static_cast<int> (std::floor (0.02 * rate));
            auto worst = 0.0;
            auto zerosMatch = true;

            // Three ramp lengths leave room for the retargeted ramp to finish and for steady
            // samples after it. At 48 kHz the new target comes with the block at sample 666, the
            // first start not below 480, and its ramp ends at 1626 of at least 2880.
            for (int start = 0; start < 3 * rampLength; start += length)
            {
                const auto target = start < rampLength / 2 ? ramp.target : ramp.retarget;
                trim.setGainDecibels (target);
                decibels.setTargetValue (target);

                // An input of 1 makes each output sample the gain that was applied to it.
                juce::AudioBuffer<float> ones (1, length);
                for (int i = 0; i < length; ++i)
                    ones.setSample (0, i, 1.0f);

                Block block (ones);
                trim.process (Context (block));

                for (int i = 0; i < length; ++i)
                {
                    // Draws one value per sample of the block, so the reference has moved exactly
                    // as far as the trim when the next target is set.
                    const auto expected = static_cast<double> (juce::Decibels::decibelsToGain (decibels.getNextValue()));
                    const auto actual = static_cast<double> (ones.getSample (0, i));

                    // A relative error needs an expected gain above 0. Where it is 0, the output
                    // has to be exactly 0 instead, and one miss keeps zerosMatch false for the
                    // rest of the ramp.
                    if (expected > 0.0)
                        worst = std::max (worst, std::abs (actual - expected) / expected);
                    else
                        zerosMatch = zerosMatch && stm::exactlyEqual (actual, 0.0);
                }
            }

            EXPECT_LE (worst, relativeTolerance);
            EXPECT_TRUE (zerosMatch);
        }
    }
}
