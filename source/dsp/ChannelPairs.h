#pragma once

#include <juce_dsp/juce_dsp.h>

#include <type_traits>

namespace stm
{
/** Walks the first numChannels channels of a block two at a time (one left over for mono or an
    odd count), so that a filter can run the recursions of a pair side by side. The callback gets
    the channel count as a compile-time constant, the channels' sample pointers and the index of
    the first channel.
*/
template <typename Callback>
void forEachChannelPair (juce::dsp::AudioBlock<float>& block, size_t numChannels, Callback&& callback)
{
    size_t channel = 0;

    for (; channel + 2 <= numChannels; channel += 2)
    {
        float* const channels[] { block.getChannelPointer (channel), block.getChannelPointer (channel + 1) };
        callback (std::integral_constant<size_t, 2> {}, channels, channel);
    }

    if (channel < numChannels)
    {
        float* const channels[] { block.getChannelPointer (channel) };
        callback (std::integral_constant<size_t, 1> {}, channels, channel);
    }
}
} // namespace stm
