#pragma once

namespace stm
{
/** How long a continuous parameter takes, moving linearly, to reach a new value: long enough
    that a jump makes no click, short enough to follow a knob. */
inline constexpr double parameterRampSeconds = 0.02;
} // namespace stm
