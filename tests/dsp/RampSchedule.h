#pragma once

#include <juce_dsp/juce_dsp.h>

#include <functional>

/** What the tests of the stages after the glue share: a schedule of blocks in which a stage's
    target is steady, ramps over a block boundary, is steady again and ramps back, run through the
    stage and through its plain per-sample form, which steps a framework smoother once per sample.
*/
namespace ramp_schedule
{
// The stages compute the same expressions as their per-sample forms; this only leaves room for a
// compiler that fuses them.
constexpr float roundingTolerance = 1.0e-6f;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

using Smoother = juce::SmoothedValue<float>;
using Block = juce::dsp::AudioBlock<float>;
using Context = juce::dsp::ProcessContextReplacing<float>;

inline void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);
}

/** The stage under test: prepare for a channel count, starting at a value; set a target; run a
    block with its dry copy; reset, starting at a value. */
struct Stage
{
    std::function<void (int numChannels, float start)> prepare;
    std::function<void (float target)> setTarget;
    std::function<void (Block& block, const Block& dry)> process;
    std::function<void (float start)> reset;
};

using PlainForm = std::function<void (Block& block, const Block& dry, Smoother& smoother)>;

/** Steady at the start value for one block; then a ramp of 0.02 s, 960 samples, that spans the
    second block and ends inside the third; the fourth is steady at the new value; the fifth
    ramps back. Returns the largest difference from the plain form over every block. */
inline float largestDifferenceFromPlainForm (const Stage& stage, const PlainForm& plain, float start, float target, int numChannels)
{
    constexpr int numBlocks = 5;

    stage.prepare (numChannels, start);

    Smoother theirs;
    theirs.reset (sampleRate, 0.02);
    theirs.setCurrentAndTargetValue (start);

    juce::Random random (3);
    juce::AudioBuffer<float> dry (numChannels, blockSize), wet (numChannels, blockSize), expected (numChannels, blockSize);
    auto largest = 0.0f;

    for (int blockIndex = 0; blockIndex < numBlocks; ++blockIndex)
    {
        const auto blockTarget = blockIndex == 0 ? start : blockIndex < numBlocks - 1 ? target : start;
        stage.setTarget (blockTarget);
        theirs.setTargetValue (blockTarget);

        fillWithNoise (dry, random);
        fillWithNoise (wet, random);
        expected.makeCopyOf (wet, true);

        Block ourBlock (wet), expectedBlock (expected);
        const Block dryBlock (dry);
        stage.process (ourBlock, dryBlock);
        plain (expectedBlock, dryBlock, theirs);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < blockSize; ++i)
                largest = juce::jmax (largest, std::abs (wet.getSample (channel, i) - expected.getSample (channel, i)));
    }

    return largest;
}
/** Prepared at one value and reset to another, then one sample of a known pair (left: wet 0.9,
    dry 0.1; right: wet 0.1, dry 0.9, so the wet pair's mid is 0.5): the left output, which a stage
    that jumps on reset gives for the new value at once. */
inline float leftAfterReset (const Stage& stage, float preparedValue, float newValue)
{
    stage.prepare (2, preparedValue);
    stage.reset (newValue);

    juce::AudioBuffer<float> wet (2, 1), dry (2, 1);
    wet.setSample (0, 0, 0.9f);
    wet.setSample (1, 0, 0.1f);
    dry.setSample (0, 0, 0.1f);
    dry.setSample (1, 0, 0.9f);
    Block block (wet);
    stage.process (block, Block (dry));
    return wet.getSample (0, 0);
}
} // namespace ramp_schedule
