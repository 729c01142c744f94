#include "standalone/FactoryPresetMenu.h"

#include "core/ParamIDs.h"
#include "dsp/SaturationMode.h"

#include <cmath>

namespace
{
const FactoryPresets::Value* valueOf (const FactoryPresets::Preset& preset, const juce::String& parameterID)
{
    for (std::size_t index = 0; index < preset.numValues; ++index)
        if (parameterID == preset.values[index].parameterID)
            return preset.values + index;

    return nullptr;
}

int modeOf (const FactoryPresets::Preset& preset)
{
    const auto* mode = valueOf (preset, ParamIDs::saturationMode);
    return mode == nullptr ? 0 : juce::jlimit (0, numSaturationModes - 1, juce::roundToInt (mode->value));
}

// Normalised values as the parameters store them; a float's rounding is no change of sound.
bool sameValue (float a, float b)
{
    return std::abs (a - b) <= 1.0e-6f;
}
} // namespace

juce::PopupMenu FactoryPresetMenu::create()
{
    juce::PopupMenu menu;
    const auto& presets = FactoryPresets::all();

    for (int mode = 0; mode < numSaturationModes; ++mode)
    {
        bool headed = false;

        for (std::size_t index = 0; index < presets.size(); ++index)
        {
            if (modeOf (presets[index]) != mode)
                continue;

            if (! headed)
                menu.addSectionHeader (saturationModes[static_cast<std::size_t> (mode)].name);

            headed = true;
            menu.addItem (firstItemID + static_cast<int> (index), juce::String::fromUTF8 (presets[index].name));
        }
    }

    return menu;
}

const FactoryPresets::Preset* FactoryPresetMenu::applyChosen (int itemID, juce::AudioProcessorValueTreeState& state)
{
    const auto& presets = FactoryPresets::all();
    const auto index = itemID - firstItemID;

    if (index < 0 || index >= static_cast<int> (presets.size()))
        return nullptr;

    const auto& preset = presets[static_cast<std::size_t> (index)];

    // Written into the parameter state's tree through its undo manager, in one transaction, so
    // that one undo brings every parameter back; the parameters follow the tree at once.
    if (state.undoManager != nullptr)
        state.undoManager->beginNewTransaction ("Preset " + juce::String::fromUTF8 (preset.name));

    for (std::size_t i = 0; i < preset.numValues; ++i)
    {
        const juce::String parameterID (preset.values[i].parameterID);

        if (parameterID == ParamIDs::moreControl)
            continue;

        auto parameterTree = state.state.getChildWithProperty ("id", parameterID);

        if (parameterTree.isValid())
            parameterTree.setProperty ("value", preset.values[i].value, state.undoManager);

        // A parameter moved since the state last wrote its tree has a stale value there; it is
        // set directly, and the state writes it into the same transaction shortly.
        if (auto* parameter = state.getParameter (parameterID))
            if (! sameValue (parameter->getValue(), preset.values[i].normalisedValue))
                parameter->setValueNotifyingHost (preset.values[i].normalisedValue);
    }

    return &preset;
}

bool FactoryPresetMenu::holds (const FactoryPresets::Preset& preset, const juce::AudioProcessorValueTreeState& state)
{
    for (std::size_t i = 0; i < preset.numValues; ++i)
    {
        const juce::String parameterID (preset.values[i].parameterID);

        if (parameterID == ParamIDs::moreControl)
            continue;

        const auto* parameter = state.getParameter (parameterID);

        if (parameter == nullptr || ! sameValue (parameter->getValue(), preset.values[i].normalisedValue))
            return false;
    }

    return true;
}
