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
    const auto numChannels = output.getNumChannels();

    for (size_t i = 0; i < output.getNumSamples(); ++i)
    {
        auto readIndex = ring.writeIndex - delaySamples;
        if (readIndex < 0)
            readIndex += length;

        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            auto* storage = ring.buffer.getWritePointer (static_cast<int> (channel));
            // Written before it is read, so a delay of 0 passes the input straight through.
            storage[ring.writeIndex] = input.getSample (static_cast<int> (channel), static_cast<int> (i));
            output.setSample (static_cast<int> (channel), static_cast<int> (i), storage[readIndex]);
        }

        ring.writeIndex = (ring.writeIndex + 1) % length;
    }
}

void DelaySimple::reset()
{
    ring.buffer.clear();
    ring.writeIndex = 0;
}
} // namespace stm
