#include "dsp/StereoWidth.h"

#include "dsp/RampSchedule.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ramp_schedule;

namespace
{
// One sample at a time, with a smoother value per sample: the plain form.
void plainWidth (juce::dsp::AudioBlock<float>& block, const juce::dsp::AudioBlock<float>&, Smoother& smoother)
{
    // A mono block has no side: the width only moves on.
    if (block.getNumChannels() < 2)
    {
        smoother.skip (static_cast<int> (block.getNumSamples()));
        return;
    }

    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        const auto width = smoother.getNextValue();
        const auto left = block.getSample (0, static_cast<int> (i));
        const auto right = block.getSample (1, static_cast<int> (i));
        const auto mid = 0.5f * (left + right);
        const auto side = 0.5f * (left - right) * width;
        block.setSample (0, static_cast<int> (i), mid + side);
        block.setSample (1, static_cast<int> (i), mid - side);
    }
}

Stage stageOf (stm::StereoWidth& width)
{
    // The lambdas outlive this call: they hold the unit by its address.
    auto* unit = &width;
    return { [unit] (int channels, float start) { unit->prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), static_cast<juce::uint32> (channels) }, start); },
             [unit] (float newWidth) { unit->setWidth (newWidth); },
             [unit] (Block& block, const Block&) { unit->process (Context (block)); },
             [unit] (float start) { unit->reset (start); } };
}
} // namespace

TEST (StereoWidthTest, matchesItsPerSampleFormSteadyAndRamping)
{
    for (const int numChannels : { 1, 2 })
    {
        SCOPED_TRACE (testing::Message() << numChannels << " channels");
        stm::StereoWidth width;
        EXPECT_LE (largestDifferenceFromPlainForm (stageOf (width), plainWidth, 1.0f, 1.8f, numChannels), roundingTolerance);
    }
}

TEST (StereoWidthTest, resetJumpsToTheTargetWithoutARamp)
{
    // At width 0 only the pair's mid is left.
    stm::StereoWidth width;
    EXPECT_NEAR (leftAfterReset (stageOf (width), 1.0f, 0.0f), 0.5f, 1.0e-6f);
}

TEST (StereoWidthTest, widthScalesTheSideSignal)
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
        width.prepare ({ sampleRate, 16, 2 }, c.width);
        Block block (buffer);
        width.process (Context (block));

        for (int i = 0; i < 16; ++i)
        {
            EXPECT_NEAR (buffer.getSample (0, i), c.expectedLeft, 1.0e-6f) << c.width;
            EXPECT_NEAR (buffer.getSample (1, i), c.expectedRight, 1.0e-6f) << c.width;
        }
    }
}

TEST (StereoWidthTest, widthLeavesMonoUntouchedButAdvancesItsRamp)
{
    stm::StereoWidth width;
    width.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 2 }, 1.0f);
    width.setWidth (0.0f);

    juce::AudioBuffer<float> mono (1, 100);
    mono.clear();
    mono.setSample (0, 3, 0.7f);
    Block monoBlock (mono);
    width.process (Context (monoBlock));

    EXPECT_EQ (mono.getSample (0, 3), 0.7f);
    EXPECT_EQ (mono.getMagnitude (0, 0, 3), 0.0f);

    // A pure side signal after the mono block shows how far the width has moved: it took the
    // mono block's 100 steps, and one more for this sample.
    juce::AudioBuffer<float> stereo (2, 1);
    stereo.setSample (0, 0, 1.0f);
    stereo.setSample (1, 0, -1.0f);
    Block stereoBlock (stereo);
    width.process (Context (stereoBlock));

    const auto rampLength = std::floor (0.02 * sampleRate);
    EXPECT_NEAR (stereo.getSample (0, 0), 1.0 - 101.0 / rampLength, 1.0e-5);
}

