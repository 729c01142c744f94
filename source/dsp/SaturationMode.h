#pragma once

#include <array>
#include <cstddef>

/** The saturation modes, in the order of the "saturationMode" choices: the mode's index is the
    choice's index. Each mode has one row below, with the name the parameter shows and the slope k
    of the mode's output gain 1 + k m^2 for the odd/even value m, and one curve: the
    SaturationCurves function of the same name, which CurveKernels dispatches to by mode (the
    compiler warns about a mode without its case there).

    This header includes nothing of the framework: the kernels compile it once per
    instruction set, and read its enum and table but call none of its functions.
*/
enum class SaturationMode
{
    soft,
    hard,
    warm,
    tube,
    bloom
};

struct SaturationModeRow
{
    SaturationMode mode;
    const char* name;
    float outputGainSlope;
};

inline constexpr std::array saturationModes {
    SaturationModeRow { SaturationMode::soft, "SOFT", 0.05f },
    SaturationModeRow { SaturationMode::hard, "HARD", 0.1f },
    SaturationModeRow { SaturationMode::warm, "WARM", 0.15f },
    SaturationModeRow { SaturationMode::tube, "TUBE", 0.25f },
    SaturationModeRow { SaturationMode::bloom, "BLOOM", 0.2f },
};

inline constexpr int numSaturationModes = static_cast<int> (saturationModes.size());

constexpr int indexOf (SaturationMode mode) noexcept
{
    return static_cast<int> (mode);
}

/** The row of a mode. */
constexpr const SaturationModeRow& rowOf (SaturationMode mode) noexcept
{
    return saturationModes[static_cast<std::size_t> (indexOf (mode))];
}

/** The mode of an index, the nearest end of the modes for an index outside them. */
constexpr SaturationMode saturationModeAt (int index) noexcept
{
    return static_cast<SaturationMode> (index < 0 ? 0 : (index < numSaturationModes ? index : numSaturationModes - 1));
}

namespace saturation_mode_detail
{
constexpr bool rowsAreInModeOrder() noexcept
{
    for (std::size_t i = 0; i < saturationModes.size(); ++i)
        if (indexOf (saturationModes[i].mode) != static_cast<int> (i))
            return false;

    return true;
}
} // namespace saturation_mode_detail

static_assert (saturation_mode_detail::rowsAreInModeOrder(), "one row per mode, in the order of the enum");
