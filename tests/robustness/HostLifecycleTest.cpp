// Unusual but legal host behaviour: odd call orders, re-preparing, tiny blocks, layout changes.
#include "robustness/RobustnessHelpers.h"
#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
// Shared by the tests that keep to one rate; the re-preparing test takes its rates from its steps.
constexpr double sampleRate = 48000.0;

// Hands over the buffer in a single call, so the processor sees its full length as one block.
void processWhole (TindleSaturatorAudioProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

// No prepareToPlay comes before the block. The input peaks near 0.6, so a silent result means the
// samples were actively cleared and not just passed through.
TEST (HostLifecycleTest, blocksBeforeTheFirstPrepareComeOutSilent)
{
    TindleSaturatorAudioProcessor processor;
    auto buffer = robustness::makeStereoSignal (512, sampleRate);

    processWhole (processor, buffer);

    EXPECT_EQ (buffer.getMagnitude (0, buffer.getNumSamples()), 0.0f);
}

// Two processors get the same settings and input, but one is released halfway and plays on without
// a new prepare. Matching output shows that its running state survived the release.
TEST (HostLifecycleTest, releasingResourcesKeepsTheEffectRunningAsBefore)
{
    TindleSaturatorAudioProcessor released, kept;
    for (auto* processor : { &released, &kept })
    {
        robustness::setColouredSound (*processor);
        processor->prepareToPlay (sampleRate, 256);
    }

    auto viaRelease = robustness::makeStereoSignal (4096, sampleRate);
    // Copied before any processing, because the blocks are processed in place and would overwrite
    // the input.
    auto straight = viaRelease;

    // Both halves are views into viaRelease, so it ends up holding the complete output. The cut at
    // 2048 falls after eight blocks of 256, which gives both processors the same block boundaries.
    juce::AudioBuffer<float> firstHalf (viaRelease.getArrayOfWritePointers(), 2, 0, 2048);
    juce::AudioBuffer<float> secondHalf (viaRelease.getArrayOfWritePointers(), 2, 2048, 2048);
    testing_support::processInBlocks (released, firstHalf, 256);
    released.releaseResources();
    testing_support::processInBlocks (released, secondHalf, 256);

    testing_support::processInBlocks (kept, straight, 256);

    EXPECT_TRUE (robustness::bitIdentical (viaRelease, straight));
    // Two silent buffers would also be identical, so the part after the release must be audible.
    EXPECT_GT (viaRelease.getMagnitude (0, 2048, 2048), 0.05f);
}

TEST (HostLifecycleTest, rePreparingBetweenBlocksWithOtherRatesAndSizesStaysFinite)
{
    // The size announced in prepare and the size actually sent are separate: { 384000.0, 64, 4096
    // } sends blocks 64 times longer than announced, { 192000.0, 2048, 1500 } shorter ones.
    struct Step
    {
        double rate;
        int preparedSize;
        int hostBlockSize;
    };

    // Each step re-prepares, then plays blocks of the host's size, some longer than prepared.
    const Step steps[] {
        { 44100.0, 512, 512 }, { 8000.0, 7, 7 }, { 192000.0, 2048, 1500 }, { 48000.0, 1, 3 },
        { 384000.0, 64, 4096 }, { 11025.0, 4096, 256 }, { 96000.0, 333, 333 },
    };

    // One instance lives through all steps, so whatever a prepare leaves behind meets the next
    // rate and size.
    TindleSaturatorAudioProcessor processor;
    robustness::setColouredSound (processor);

    for (const auto& step : steps)
    {
        processor.prepareToPlay (step.rate, step.preparedSize);
        auto buffer = robustness::makeStereoSignal (4 * step.hostBlockSize, step.rate);
        testing_support::processInBlocks (processor, buffer, step.hostBlockSize);

        EXPECT_TRUE (robustness::allFinite (buffer)) << step.rate << " Hz, block " << step.hostBlockSize;
        // The input stays within 0.6, so a level of 4 or more points to a runaway filter even
        // while the samples are still finite.
        EXPECT_LT (buffer.getMagnitude (0, buffer.getNumSamples()), 4.0f) << step.rate << " Hz, block " << step.hostBlockSize;
        EXPECT_EQ (processor.getLatencySamples(), 0);
    }
}

// One processor gets an empty block before each sample, the other only the samples. An empty block
// that advanced any internal state would alter later samples and break the bit comparison.
TEST (HostLifecycleTest, emptyBlocksChangeNothingAndSingleSampleBlocksPlay)
{
    TindleSaturatorAudioProcessor withEmptyBlocks, withoutEmptyBlocks;
    for (auto* processor : { &withEmptyBlocks, &withoutEmptyBlocks })
    {
        robustness::setColouredSound (*processor);
        processor->prepareToPlay (sampleRate, 1);
    }

    auto interleaved = robustness::makeStereoSignal (600, sampleRate);
    auto plain = interleaved;
    juce::MidiBuffer midi;

    for (int i = 0; i < interleaved.getNumSamples(); ++i)
    {
        // A view of length 0 at sample i: its channel pointers are valid, but there is nothing to
        // process.
        juce::AudioBuffer<float> empty (interleaved.getArrayOfWritePointers(), 2, i, 0);
        withEmptyBlocks.processBlock (empty, midi);

        juce::AudioBuffer<float> single (interleaved.getArrayOfWritePointers(), 2, i, 1);
        withEmptyBlocks.processBlock (single, midi);
    }

    // An empty buffer that owns no sample storage at all.
    juce::AudioBuffer<float> nothing (2, 0);
    withEmptyBlocks.processBlock (nothing, midi);

    testing_support::processInBlocks (withoutEmptyBlocks, plain, 1);

    EXPECT_TRUE (robustness::allFinite (interleaved));
    EXPECT_TRUE (robustness::bitIdentical (interleaved, plain));
    EXPECT_GT (interleaved.getMagnitude (0, interleaved.getNumSamples()), 0.05f);
}

TEST (HostLifecycleTest, monoAfterStereoPlaysFinite)
{
    TindleSaturatorAudioProcessor processor;
    robustness::setColouredSound (processor);
    processor.prepareToPlay (sampleRate, 256);

    auto stereo = robustness::makeStereoSignal (2048, sampleRate);
    testing_support::processInBlocks (processor, stereo, 256);

    // The host first sends a mono buffer to the stereo-prepared processor, then switches the layout.
    juce::AudioBuffer<float> mono (1, 2048);
    // Fills the whole mono buffer from the left channel, as a new buffer's samples are not
    // initialised.
    mono.copyFrom (0, 0, robustness::makeStereoSignal (2048, sampleRate), 0, 0, 2048);
    testing_support::processInBlocks (processor, mono, 256);
    EXPECT_TRUE (robustness::allFinite (mono));

    const juce::AudioProcessor::BusesLayout monoLayout { { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } };
    ASSERT_TRUE (processor.setBusesLayout (monoLayout));
    processor.prepareToPlay (sampleRate, 256);

    // Refilled because the first pass replaced the input with its output.
    mono.copyFrom (0, 0, robustness::makeStereoSignal (2048, sampleRate), 0, 0, 2048);
    testing_support::processInBlocks (processor, mono, 256);
    EXPECT_TRUE (robustness::allFinite (mono));
    // Measured over the second half only, which leaves out the start after the prepare.
    EXPECT_GT (mono.getMagnitude (0, 1024, 1024), 0.05f);
}

// The processor is set to mono but receives stereo buffers. Channel 1 must come back exactly as
// sent, hence the untouched copy of the input.
TEST (HostLifecycleTest, channelsBeyondThePreparedOnesAreLeftAsTheyCame)
{
    TindleSaturatorAudioProcessor processor;
    ASSERT_TRUE (processor.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } }));
    processor.prepareToPlay (sampleRate, 256);

    const auto input = robustness::makeStereoSignal (1024, sampleRate);
    auto buffer = input;
    testing_support::processInBlocks (processor, buffer, 256);

    EXPECT_TRUE (robustness::allFinite (buffer));
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        ASSERT_EQ (buffer.getSample (1, i), input.getSample (1, i)) << "sample " << i;
}
} // namespace
