#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The input of a render, kept as late as the chain's output is, so that it can be taken from
    the output sample for sample: what is left is what the effect adds. */
class DelayedInput
{
public:
    DelayedInput (int numChannels, int delaySamples, int maximumBlockSize);

    /** Keeps a block of input, before the chain runs on it. */
    void push (const juce::AudioBuffer<float>& block);

    /** Takes from the same block's output the input it lines up with: the input of delaySamples
        before, silence before the first. */
    void subtractFrom (juce::AudioBuffer<float>& block) const;

private:
    juce::AudioBuffer<float> ring;
    int delay;
    int written = 0; // ring position of the next pushed sample
    int lastBlock = 0;
};
