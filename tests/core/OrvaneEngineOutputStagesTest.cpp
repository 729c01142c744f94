#include "core/OrvaneEngine.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// The stages compute the same expressions as their per-sample forms below; this only leaves
// room for a compiler that fuses them.
constexpr float roundingTolerance = 1.0e-6f;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

using Smoother = juce::SmoothedValue<float>;
using Stage = std::function<void (juce::dsp::AudioBlock<float>&, const juce::dsp::AudioBlock<float>&, Smoother&)>;

// Each stage one sample at a time, with a smoother value per sample: the plain form.
void plainMix (juce::dsp::AudioBlock<float>& block, const juce::dsp::AudioBlock<float>& dry, Smoother& smoother)
{
    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        const auto wet = smoother.getNextValue();

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
            block.setSample (static_cast<int> (channel), static_cast<int> (i),
                             (1.0f - wet) * dry.getSample (static_cast<int> (channel), static_cast<int> (i))
                                 + wet * block.getSample (static_cast<int> (channel), static_cast<int> (i)));
    }
}

void plainWidth (juce::dsp::AudioBlock<float>& block, const juce::dsp::AudioBlock<float>&, Smoother& smoother)
{
    // A mono block has no side: the width only moves on, as the stage has always done.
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

void plainOutputGain (juce::dsp::AudioBlock<float>& block, const juce::dsp::AudioBlock<float>&, Smoother& smoother)
{
    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        const auto gain = juce::Decibels::decibelsToGain (smoother.getNextValue());

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
            block.getChannelPointer (channel)[i] *= gain;
    }
}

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
        const char* name;
        Stage stage, plain;
        float start, target;
    };

    const StageCase stages[] {
        { "mix", OrvaneEngine::processMix, plainMix, 1.0f, 0.3f },
        { "width", [] (auto& block, const auto&, auto& smoother) { OrvaneEngine::processWidth (block, smoother); }, plainWidth, 1.0f, 1.8f },
        { "output", [] (auto& block, const auto&, auto& smoother) { OrvaneEngine::processOutputGain (block, smoother); }, plainOutputGain, 0.0f, -9.5f },
    };

    // Steady at the start value for one block; then a ramp of 0.02 s, 960 samples, that spans
    // the second block and ends inside the third; the fourth is steady at the new value; the
    // fifth ramps back.
    constexpr int numBlocks = 5;

    for (const auto& stage : stages)
    {
        for (const int numChannels : { 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << stage.name << ", " << numChannels << " channels");

            Smoother ours, theirs;

            for (auto* smoother : { &ours, &theirs })
            {
                smoother->reset (sampleRate, 0.02);
                smoother->setCurrentAndTargetValue (stage.start);
            }

            juce::Random random (3);
            juce::AudioBuffer<float> dry (numChannels, blockSize), wet (numChannels, blockSize), expected (numChannels, blockSize);
            float largestDifference = 0.0f;

            for (int blockIndex = 0; blockIndex < numBlocks; ++blockIndex)
            {
                const auto target = blockIndex == 0 ? stage.start : blockIndex < numBlocks - 1 ? stage.target : stage.start;
                ours.setTargetValue (target);
                theirs.setTargetValue (target);

                fillWithNoise (dry, random);
                fillWithNoise (wet, random);
                expected.makeCopyOf (wet, true);

                juce::dsp::AudioBlock<float> ourBlock (wet), expectedBlock (expected);
                const juce::dsp::AudioBlock<float> dryBlock (dry);
                stage.stage (ourBlock, dryBlock, ours);
                stage.plain (expectedBlock, dryBlock, theirs);

                for (int channel = 0; channel < numChannels; ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        largestDifference = juce::jmax (largestDifference, std::abs (wet.getSample (channel, i) - expected.getSample (channel, i)));

                EXPECT_EQ (ours.getCurrentValue(), theirs.getCurrentValue()) << "block " << blockIndex;
                EXPECT_EQ (ours.isSmoothing(), theirs.isSmoothing()) << "block " << blockIndex;
            }

            EXPECT_LE (largestDifference, roundingTolerance);
        }
    }
}
