#pragma once

#include "dsp/SaturationMode.h"
#include "editor/ModePalette.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** How the editor reads the saturation mode and the palette that goes with it. */
namespace ModeParameter
{
inline constexpr int bloomIndex = indexOf (SaturationMode::bloom);

/** The index of the "saturationMode" choice, or nothing when there is no such choice parameter. */
std::optional<int> currentIndex (const juce::AudioProcessorValueTreeState& state);

/** True when the current mode is BLOOM, whose colours follow the odd/even blend. */
bool isBloom (const juce::AudioProcessorValueTreeState& state);

/** The palette of the current mode and theme, or nothing when there is no mode to read.
    With followBlend the BLOOM palette takes the current odd/even value (0.5 if that parameter
    is missing); otherwise, and in every other mode, the blend is 0.5. */
std::optional<ModePalette> currentPalette (const juce::AudioProcessorValueTreeState& state, bool followBlend);
} // namespace ModeParameter
