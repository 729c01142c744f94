#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace stm
{
/** How long a continuous parameter takes, moving linearly, to reach a new value: long enough
    that a jump makes no click, short enough to follow a knob. */
inline constexpr double parameterRampSeconds = 0.02;

/** The framework's linear ramp, which can also hand out a whole stretch of its values at once.

    Each value the framework's ramp returns is the one before plus a fixed step, rounded to single
    precision, so taken one by one they form a chain of dependent additions. Between two powers
    of two, though, floats are evenly spaced and every such sum rounds to the previous value plus
    the same multiple of that spacing: there the values are a plain arithmetic series, which
    takeNextValues writes out without a chain of additions. Where the ramp crosses a power of
    two, or nears its end, it steps as the framework does.
*/
class ParameterRamp : public juce::SmoothedValue<float>
{
public:
    using juce::SmoothedValue<float>::SmoothedValue;

    /** Writes the next numValues values into values, the very values that as many calls of
        getNextValue would return, and leaves the ramp where those calls would. */
    void takeNextValues (float* values, size_t numValues) noexcept;

    /** The stretch of samples in which a stage takes the ramp's values at once: long enough for
        the series, short enough for the stack. */
    static constexpr size_t stretchSamples = 128;

    /** Takes the next numValues values in stretches of up to maxStretch and hands each to
        forStretch (start, values, length): the values as takeNextValues writes them, which
        forStretch may overwrite. */
    template <size_t maxStretch = stretchSamples, typename ForStretch>
    void forEachStretch (size_t numValues, ForStretch&& forStretch) noexcept
    {
        float values[maxStretch];

        for (size_t start = 0; start < numValues; start += maxStretch)
        {
            const auto length = std::min (maxStretch, numValues - start);

            // A settled ramp's values are its target: no call out of line for them.
            if (isSmoothing())
                takeNextValues (values, length);
            else
                std::fill (values, values + length, getTargetValue());

            forStretch (start, values, length);
        }
    }

private:
    /** Takes as many of the next values, up to maxValues, as form one arithmetic series between
        two powers of two; returns how many, 0 where the next values do not. */
    size_t takeSeries (float* values, size_t maxValues) noexcept;
};

inline void takeNextValues (ParameterRamp& ramp, float* values, size_t numValues) noexcept
{
    ramp.takeNextValues (values, numValues);
}
} // namespace stm
