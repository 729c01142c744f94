#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace stm
{
/** How long a continuous parameter takes, moving linearly, to reach a new value: long enough
    that a jump makes no click, short enough to follow a knob. */
inline constexpr double parameterRampSeconds = 0.02;

/** Writes the next numValues values of a ramp into values, the very values that as many calls
    of getNextValue would return, and leaves the ramp where those calls would. The loop runs on
    a local copy: stepping the ramp in place would store and reload its state for every value,
    since the compiler cannot rule out that values overlaps it. */
inline void takeNextValues (juce::SmoothedValue<float>& ramp, float* values, size_t numValues) noexcept
{
    auto local = ramp;

    for (size_t i = 0; i < numValues; ++i)
        values[i] = local.getNextValue();

    ramp = local;
}
} // namespace stm
