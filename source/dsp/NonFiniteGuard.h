#pragma once

#include <juce_dsp/juce_dsp.h>

namespace stm
{
/** Replaces every NaN and infinity in a block by 0, leaving finite samples bit for bit as they
    are. One non-finite sample from a host would otherwise stay in every recursive filter,
    smoother and envelope downstream, silencing the effect until it is reloaded.
*/
class NonFiniteGuard
{
public:
    static void process (const juce::dsp::AudioBlock<float>& block) noexcept;
};
} // namespace stm
