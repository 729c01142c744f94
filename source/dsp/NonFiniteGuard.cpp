#include "dsp/NonFiniteGuard.h"

#include <cstdint>
#include <cstring>

namespace stm
{
void NonFiniteGuard::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    // NaN and infinity are the floats whose exponent bits are all set. Tested on the bits and
    // written back unconditionally, the loop needs no branch and the compiler vectorises it.
    constexpr std::uint32_t exponentBits = 0x7f800000u;

    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
    {
        auto* samples = block.getChannelPointer (channel);

        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, samples + i, sizeof (bits));
            samples[i] = (bits & exponentBits) == exponentBits ? 0.0f : samples[i];
        }
    }
}
} // namespace stm
