/*
 * Reads the mode from the parameter tree on each call, caching nothing, and turns it into a
 * palette; a missing parameter travels up as an empty optional.
 */
#include "editor/ModeParameter.h"

#include "core/ParamIDs.h"
#include "editor/TindleLookAndFeel.h"

namespace ModeParameter
{
std::optional<int> currentIndex (const juce::AudioProcessorValueTreeState& state)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (ParamIDs::saturationMode)))
        return choice->getIndex();

    return std::nullopt;
}

bool isBloom (const juce::AudioProcessorValueTreeState& state)
{
    // An empty optional never equals a number, so a missing parameter gives false.
    return currentIndex (state) == bloomIndex;
}

std::optional<ModePalette> currentPalette (const juce::AudioProcessorValueTreeState& state, bool followBlend)
{
    const auto index = currentIndex (state);

    if (! index.has_value())
        return std::nullopt;

    // Stays at 0.5 unless all the conditions for following the blend hold.
    auto blend = 0.5f;

    if (followBlend && *index == bloomIndex)
        if (auto* value = state.getRawParameterValue (ParamIDs::oddEvenMix))
            blend = value->load();

    return TindleLookAndFeel::getModePalette (*index, blend);
}
} // namespace ModeParameter
