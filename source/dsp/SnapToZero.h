#pragma once

#include <juce_dsp/juce_dsp.h>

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
} // namespace stm
