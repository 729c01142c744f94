#pragma once

#include <cmath>

/** The standard single-precision functions on one float, in the form SaturationCurves calls
    them. With these the curves are their plain form, the reference that the vector forms are
    measured against and compared with.
*/
struct StandardMath
{
    static float tanh (float x) noexcept { return std::tanh (x); }
    static float scaledTanh (float x, float inputScale, float outputScale) noexcept { return outputScale * std::tanh (inputScale * x); }
    static float offsetTanh (float x, float offset) noexcept { return std::tanh (x + offset) - std::tanh (offset); }
    static float tubeArc (float x) noexcept { return std::atan (1.2f * std::tanh (x)) * 0.63661975f * 0.85f; }
    static float kneeArc (float y) noexcept
    {
        constexpr float knee = 0.7f;
        constexpr float slopeAboveKnee = 0.3f;

        auto a = std::atan (y) * 0.63661975f;

        if (std::abs (a) > knee)
            a = (a > 0.0f ? 1.0f : -1.0f) * ((std::abs (a) - knee) * slopeAboveKnee + knee);

        return 0.8f * a;
    }

    static float atan (float x) noexcept { return std::atan (x); }
    static float sinOfTurns (float s) noexcept { return std::sin ((s * 3.1415927f) * 2.0f); }
    static float abs (float x) noexcept { return std::abs (x); }
    static float select (bool condition, float whenTrue, float whenFalse) noexcept { return condition ? whenTrue : whenFalse; }
};
