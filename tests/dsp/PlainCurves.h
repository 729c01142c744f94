#pragma once

#include "dsp/SaturationCurves.h"
#include "dsp/SaturationMode.h"
#include "dsp/StandardMath.h"

#include <cmath>
#include <iterator>

/** The saturation curves in two plain per-sample forms with the standard single-precision
    functions: the product's own curves on one float, and the curves written out a second time,
    term by term as the product describes them, as a reference independent of that definition.
*/
namespace plain_curves
{
using Curve = float (*) (float x, float drive, float blend) noexcept;
using ProductCurves = SaturationCurves<float, StandardMath>;

/** The product's curves on one float, by mode index: x, drive amount D and blend b (the squared "oddEvenMix"). */
inline constexpr Curve productCurves[] { &ProductCurves::soft, &ProductCurves::hard, &ProductCurves::warm,
                                         &ProductCurves::tube, &ProductCurves::bloom };
static_assert (std::size (productCurves) == numSaturationModes, "one product curve per mode");

namespace reference
{
constexpr float twoOverPi = 0.63661975f;
constexpr float pi = 3.1415927f;

inline float soft (float x, float drive, float blend) noexcept
{
    const auto bias = blend * 0.1f * drive;
    const auto v = (8.0f * drive * drive + 1.0f) * x;
    return 0.95f * (blend * (std::tanh (v + bias) - std::tanh (bias)) + (1.0f - blend) * std::tanh (v));
}

inline float hard (float x, float drive, float blend) noexcept
{
    constexpr float knee = 0.7f;
    constexpr float slopeAboveKnee = 0.3f;

    const auto y = (20.0f * drive + 1.0f) * x * ((0.5f * blend + 0.5f) * 4.0f + 2.0f);
    auto a = std::atan (y) * twoOverPi;

    if (std::abs (a) > knee)
        a = (a > 0.0f ? 1.0f : -1.0f) * ((std::abs (a) - knee) * slopeAboveKnee + knee);

    return 0.8f * a;
}

inline float warm (float x, float drive, float blend) noexcept
{
    const auto y = (8.0f * drive + 1.0f) * x;
    const auto halfWaveGain = y > 0.0f ? 1.0f + 0.2f * blend : 1.0f - 0.2f * blend * 0.5f;
    return 0.9f * std::tanh (y * halfWaveGain);
}

inline float tube (float x, float drive, float blend) noexcept
{
    const auto y = (12.0f * drive + 1.0f) * x;
    const auto z = y / (0.3f * std::abs (y) + 1.0f);
    const auto w = z + std::abs (z) * (0.15f * blend * z);
    return std::atan (1.2f * std::tanh (w)) * twoOverPi * 0.85f;
}

inline float bloom (float x, float drive, float blend) noexcept
{
    const auto y = (6.0f * drive + 1.0f) * x;
    const auto level = std::abs (y);
    const auto r = (0.5f * level * level + 1.0f) * y;
    const auto s = blend * std::tanh (0.8f * r) + (1.0f - blend) * std::atan (r) * twoOverPi;
    const auto t = std::sin ((s * pi) * 2.0f) * level * 0.15f * blend + s;
    return 0.9f * std::tanh (1.1f * t);
}
} // namespace reference

/** The independent reference curves, by mode index, with the same arguments as productCurves. */
inline constexpr Curve referenceCurves[] { &reference::soft, &reference::hard, &reference::warm, &reference::tube, &reference::bloom };
static_assert (std::size (referenceCurves) == numSaturationModes, "one reference curve per mode");
} // namespace plain_curves
