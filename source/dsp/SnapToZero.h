#pragma once

#include <juce_dsp/juce_dsp.h>

#include <xsimd/xsimd.hpp>

namespace stm
{
/** The framework's snapToZero for a filter state, where the framework flushes (the same
    comparisons), without a branch: a state's sign is as likely as not, so a branch on it would be
    mispredicted half the time, which small blocks pay for on every block.
*/
inline void snapToZero (float& value) noexcept
{
   #if JUCE_DSP_ENABLE_SNAP_TO_ZERO && JUCE_INTEL
    value = ((value < -1.0e-8f) | (value > 1.0e-8f)) ? value : 0.0f;
   #else
    juce::ignoreUnused (value);
   #endif
}

/** Room for count states in whole runs of four, as the form below flushes them. */
constexpr size_t paddedStateCount (size_t count) noexcept { return (count + 3) / 4 * 4; }

/** The same for a run of states, four at a time, count a multiple of four: a filter's states are
    flushed after every block, which at small blocks is as often as its samples. */
inline void snapToZero (float* values, size_t count) noexcept
{
    jassert (count % 4 == 0);

   #if JUCE_DSP_ENABLE_SNAP_TO_ZERO && JUCE_INTEL
    using Lanes = xsimd::make_sized_batch_t<float, 4>;

    for (size_t i = 0; i < count; i += Lanes::size)
    {
        const auto state = Lanes::load_unaligned (values + i);
        xsimd::select ((state < Lanes (-1.0e-8f)) | (state > Lanes (1.0e-8f)), state, Lanes (0.0f)).store_unaligned (values + i);
    }
   #else
    juce::ignoreUnused (values, count);
   #endif
}
} // namespace stm
