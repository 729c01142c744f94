// The factory presets in the standalone program's options menu: grouped by mode, and each one
// applied by the menu's own code as one change that one undo takes back.

#include "standalone/FactoryPresetMenu.h"

#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "dsp/SaturationMode.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
juce::String modeNameOf (const FactoryPresets::Preset& preset)
{
    for (std::size_t i = 0; i < preset.numValues; ++i)
        if (ParamIDs::saturationMode == preset.values[i].parameterID)
            return saturationModes[static_cast<std::size_t> (juce::roundToInt (preset.values[i].value))].name;

    return {};
}

// Every parameter's normalised value, by ID.
std::map<juce::String, float> valuesOf (const juce::AudioProcessorValueTreeState& state)
{
    std::map<juce::String, float> values;

    for (auto* parameter : state.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->getParameterID()] = ranged->getValue();

    return values;
}

// Sets a real value as the state's tree holds it, the parameter following, with no undo step.
void setInTree (juce::AudioProcessorValueTreeState& state, const juce::String& id, float value)
{
    state.state.getChildWithProperty ("id", id).setProperty ("value", value, nullptr);
}
} // namespace

TEST (FactoryPresetMenu, listsEveryPresetOnceUnderItsModeInTheModesOrder)
{
    const auto menu = FactoryPresetMenu::create();
    const auto& presets = FactoryPresets::all();
    juce::StringArray headers;
    std::map<juce::String, juce::String> modeOfItem;
    int items = 0;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSectionHeader)
        {
            headers.add (item.text);
            continue;
        }

        ++items;
        const auto index = item.itemID - FactoryPresetMenu::firstItemID;
        ASSERT_GE (index, 0);
        ASSERT_LT (index, static_cast<int> (presets.size()));
        EXPECT_EQ (item.text, juce::String (presets[static_cast<std::size_t> (index)].name));
        ASSERT_FALSE (headers.isEmpty()) << item.text;
        EXPECT_EQ (headers[headers.size() - 1], modeNameOf (presets[static_cast<std::size_t> (index)])) << item.text;
        EXPECT_TRUE (modeOfItem.emplace (item.text, headers[headers.size() - 1]).second) << item.text << " twice";
    }

    EXPECT_EQ (items, static_cast<int> (presets.size()));

    // The headers in the modes' order, each mode once, none without presets.
    juce::StringArray modesInOrder;
    for (const auto& mode : saturationModes)
        for (const auto& preset : presets)
            if (modeNameOf (preset) == mode.name && ! modesInOrder.contains (mode.name))
                modesInOrder.add (mode.name);

    EXPECT_EQ (headers, modesInOrder);
    EXPECT_EQ (headers.size(), numSaturationModes);
}

TEST (FactoryPresetMenu, eachPresetIsOneChangeThatOneUndoTakesBack)
{
    const auto& presets = FactoryPresets::all();

    for (std::size_t index = 0; index < presets.size(); ++index)
    {
        const auto& preset = presets[index];
        SCOPED_TRACE (preset.name);

        TindleSaturatorAudioProcessor processor;
        auto& state = processor.apvts;
        setInTree (state, ParamIDs::saturation, 0.93f);
        setInTree (state, ParamIDs::tone, -7.0f);
        setInTree (state, ParamIDs::moreControl, 0.0f);
        state.undoManager->clearUndoHistory();
        const auto before = valuesOf (state);

        const auto* applied = FactoryPresetMenu::applyChosen (FactoryPresetMenu::firstItemID + static_cast<int> (index), state);
        ASSERT_EQ (applied, &preset);
        EXPECT_TRUE (FactoryPresetMenu::holds (preset, state));

        for (std::size_t i = 0; i < preset.numValues; ++i)
        {
            const juce::String id (preset.values[i].parameterID);
            const auto expected = id == ParamIDs::moreControl ? before.at (id) : preset.values[i].normalisedValue;
            EXPECT_NEAR (state.getParameter (id)->getValue(), expected, 1.0e-6f) << id;
        }

        ASSERT_TRUE (state.undoManager->undo());
        EXPECT_EQ (valuesOf (state), before);
        EXPECT_FALSE (state.undoManager->canUndo());
        EXPECT_FALSE (FactoryPresetMenu::holds (preset, state));
    }
}

// A control moved a moment ago has not reached the state's tree yet: the preset sets it all the same.
TEST (FactoryPresetMenu, aParameterAheadOfTheTreeGetsThePresetToo)
{
    const auto& preset = FactoryPresets::all().front();
    TindleSaturatorAudioProcessor processor;
    auto& state = processor.apvts;
    const auto itemID = FactoryPresetMenu::firstItemID;

    FactoryPresetMenu::applyChosen (itemID, state);
    ASSERT_TRUE (FactoryPresetMenu::holds (preset, state));

    auto* saturation = state.getParameter (ParamIDs::saturation);
    saturation->setValueNotifyingHost (0.99f);
    ASSERT_FALSE (FactoryPresetMenu::holds (preset, state));

    FactoryPresetMenu::applyChosen (itemID, state);
    EXPECT_TRUE (FactoryPresetMenu::holds (preset, state));
}

TEST (FactoryPresetMenu, anItemOfNoPresetChangesNothing)
{
    TindleSaturatorAudioProcessor processor;
    const auto before = valuesOf (processor.apvts);
    const auto count = static_cast<int> (FactoryPresets::all().size());

    for (const auto itemID : { 0, 1, 2, 3, 4, FactoryPresetMenu::firstItemID - 1, FactoryPresetMenu::firstItemID + count })
    {
        EXPECT_EQ (FactoryPresetMenu::applyChosen (itemID, processor.apvts), nullptr) << itemID;
        EXPECT_EQ (valuesOf (processor.apvts), before) << itemID;
    }

    EXPECT_FALSE (processor.apvts.undoManager->canUndo());
}
