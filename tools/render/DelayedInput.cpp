#include "DelayedInput.h"

DelayedInput::DelayedInput (int numChannels, int delaySamples, int maximumBlockSize)
    : ring (numChannels, delaySamples + maximumBlockSize), delay (delaySamples)
{
    ring.clear();
}

void DelayedInput::push (const juce::AudioBuffer<float>& block)
{
    const auto size = ring.getNumSamples();
    lastBlock = block.getNumSamples();

    for (int channel = 0; channel < ring.getNumChannels(); ++channel)
        for (int i = 0; i < lastBlock; ++i)
            ring.setSample (channel, (written + i) % size, block.getSample (channel, i));

    written = (written + lastBlock) % size;
}

void DelayedInput::subtractFrom (juce::AudioBuffer<float>& block) const
{
    jassert (block.getNumSamples() == lastBlock);
    const auto size = ring.getNumSamples();

    // The block's first input sample went in lastBlock before the write position.
    const auto first = written - lastBlock - delay + 2 * size;

    for (int channel = 0; channel < block.getNumChannels(); ++channel)
        for (int i = 0; i < lastBlock; ++i)
            block.setSample (channel, i, block.getSample (channel, i) - ring.getSample (channel, (first + i) % size));
}
