/*
 * Sends impulses and ramps through stm::DelaySimple in blocks and compares the output with the
 * input shifted by the delay, then checks the resizing of CircularAudioBuffer on its own. Samples
 * are compared exactly, since a whole-sample delay only moves them. The delay length is set before
 * prepare wherever it isn't left at its default.
 */
#include "dsp/CircularAudioBuffer.h"
#include "dsp/DelaySimple.h"

#include <gtest/gtest.h>

namespace
{
// Runs consecutive blocks of the given length through the delay and returns channel 0 of the output.
std::vector<float> runInBlocks (stm::DelaySimple& delay, const std::vector<float>& input, int blockLength, int numChannels = 1)
{
    std::vector<float> output;
    for (size_t start = 0; start < input.size(); start += static_cast<size_t> (blockLength))
    {
        // The last block takes what is left: 20 samples in blocks of 7 run as 7, 7 and 6.
        const auto length = std::min (static_cast<size_t> (blockLength), input.size() - start);
        juce::AudioBuffer<float> buffer (numChannels, static_cast<int> (length));
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.copyFrom (channel, 0, input.data() + start, static_cast<int> (length));

        juce::dsp::AudioBlock<float> block (buffer);
        delay.process (juce::dsp::ProcessContextReplacing<float> (block));
        output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + length);
    }
    return output;
}

std::vector<float> impulse (size_t length)
{
    std::vector<float> signal (length, 0.0f);
    signal[0] = 1.0f;
    return signal;
}

std::vector<float> ramp (size_t length)
{
    std::vector<float> signal (length);
    for (size_t i = 0; i < length; ++i)
        signal[i] = static_cast<float> (i + 1);
    return signal;
}
} // namespace

TEST (DelaySimpleTest, zeroDelayPassesTheInputUnchanged)
{
    stm::DelaySimple delay;
    delay.prepare ({ 48000.0, 64, 2 });

    const auto input = ramp (200);
    EXPECT_EQ (runInBlocks (delay, input, 64, 2), input);
}

TEST (DelaySimpleTest, delaysAcrossBlocksOfAnySize)
{
    // With a delay of 3 these are a block shorter than the delay, one equal to it, one longer, and
    // one that takes all 20 samples at once.
    for (const auto blockLength : { 2, 3, 7, 64 })
    {
        stm::DelaySimple delay;
        delay.delaySamples = 3;
        delay.prepare ({ 48000.0, 64, 1 });

        const auto output = runInBlocks (delay, impulse (20), blockLength);
        auto expected = std::vector<float> (20, 0.0f);
        expected[3] = 1.0f;
        EXPECT_EQ (output, expected) << blockLength;
    }
}

TEST (DelaySimpleTest, continuesAcrossTheRingsWrapPoint)
{
    stm::DelaySimple delay;
    delay.delaySamples = 5;
    delay.prepare ({ 48000.0, 256, 1 });

    const auto input = ramp (2500);
    const auto output = runInBlocks (delay, input, 256);
    // Every ramp value is different, so a sample read from the wrong place can't go unnoticed.
    for (size_t i = 5; i < input.size(); ++i)
        ASSERT_EQ (output[i], input[i - 5]) << i;
}

TEST (DelaySimpleTest, firstSamplesAfterPrepareOrResetAreSilent)
{
    stm::DelaySimple delay;
    delay.delaySamples = 4;
    delay.prepare ({ 48000.0, 16, 1 });
    // Leaves 13 to 16 as the newest four samples; if reset did not clear them, they would come out
    // first in the next run instead of the zeros.
    runInBlocks (delay, ramp (16), 16);

    delay.reset();
    const auto afterReset = runInBlocks (delay, ramp (8), 8);
    EXPECT_EQ (afterReset, (std::vector<float> { 0, 0, 0, 0, 1, 2, 3, 4 }));

    runInBlocks (delay, ramp (16), 16);
    delay.prepare ({ 48000.0, 16, 1 });
    EXPECT_EQ (runInBlocks (delay, ramp (8), 8), (std::vector<float> { 0, 0, 0, 0, 1, 2, 3, 4 }));
}

TEST (CircularAudioBufferTest, resizeToTheSameSizeStillClearsAndRewinds)
{
    CircularAudioBuffer ring;
    ring.resize (10, 2);
    ring.buffer.setSample (1, 4, 0.5f);
    ring.writeIndex = 6;
    const auto* storage = ring.buffer.getReadPointer (1);

    ring.resize (10, 2);

    // The same address means the storage was kept, so the cleared sample and the rewound index
    // come from resize itself and not from a new allocation.
    EXPECT_EQ (ring.buffer.getReadPointer (1), storage);
    EXPECT_EQ (ring.buffer.getSample (1, 4), 0.0f);
    EXPECT_EQ (ring.writeIndex, 0);

    ring.resize (20, 1);
    EXPECT_EQ (ring.buffer.getNumSamples(), 20);
    EXPECT_EQ (ring.buffer.getNumChannels(), 1);
}
