/*
 * Delays each channel by a whole number of samples through its own ring. All channels start a
 * block at the shared write index, which moves on only after the last of them; prepare must have
 * sized the ring first.
 */
#include "dsp/DelaySimple.h"

namespace stm
{
void DelaySimple::prepare (const juce::dsp::ProcessSpec& spec)
{
    ring.resize (ringLength, static_cast<int> (spec.numChannels));
}

void DelaySimple::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    const auto& input = context.getInputBlock();
    auto& output = context.getOutputBlock();
    const auto length = ring.buffer.getNumSamples();
    const auto numSamples = output.getNumSamples();
    const auto startIndex = ring.writeIndex;

    for (size_t channel = 0; channel < output.getNumChannels(); ++channel)
    {
        const auto* in = input.getChannelPointer (channel);
        auto* out = output.getChannelPointer (channel);
        auto* storage = ring.buffer.getWritePointer (static_cast<int> (channel));
        auto writeIndex = startIndex;
        // With a write index of 10 and a delay of 64 this is -54, which wraps to 946 in a ring of
        // 1000. One wrap is enough only while the delay stays below the ring length.
        auto readIndex = writeIndex - delaySamples;
        if (readIndex < 0)
            readIndex += length;

        for (size_t i = 0; i < numSamples; ++i)
        {
            // Written before it is read, so a delay of 0 passes the input straight through.
            storage[writeIndex] = in[i];
            out[i] = storage[readIndex];

            if (++writeIndex == length)
                writeIndex = 0;
            if (++readIndex == length)
                readIndex = 0;
        }
    }

    // From 990, a block of 512 ends at 1502 % 1000 = 502.
    ring.writeIndex = static_cast<int> ((static_cast<size_t> (startIndex) + numSamples) % static_cast<size_t> (length));
}

void DelaySimple::reset()
{
    ring.buffer.clear();
    ring.writeIndex = 0;
}
} // namespace stm
