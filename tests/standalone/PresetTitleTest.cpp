// The standalone window's title: the program's name, the chosen preset's name until a control
// moves, then "(modified)"; a state loaded from elsewhere leaves the name alone again.

#include "standalone/FactoryPresetMenu.h"
#include "standalone/PresetTitle.h"

#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
class PresetTitleTest : public testing::Test
{
protected:
    void choose (int index)
    {
        const auto* preset = FactoryPresetMenu::applyChosen (FactoryPresetMenu::firstItemID + index, processor.apvts);
        ASSERT_NE (preset, nullptr);
        title.presetChosen (*preset);
        testing_support::dispatchPendingMessages();
    }

    void move (const juce::String& id, float normalised)
    {
        processor.apvts.getParameter (id)->setValueNotifyingHost (normalised);
        testing_support::dispatchPendingMessages();
    }

    TindleSaturatorAudioProcessor processor;
    juce::StringArray shown;
    PresetTitle title { "VELMOR", processor.apvts, [this] (const juce::String& text) { shown.add (text); } };
    const juce::String firstName { FactoryPresets::all()[0].name };
    const juce::String secondName { FactoryPresets::all()[1].name };
};
} // namespace

TEST_F (PresetTitleTest, namesThePresetUntilAControlMoves)
{
    EXPECT_EQ (title.text(), "VELMOR");

    choose (0);
    EXPECT_EQ (title.text(), "VELMOR - " + firstName);
    EXPECT_EQ (shown, juce::StringArray { "VELMOR - " + firstName });

    move (ParamIDs::mix, 0.123f);
    EXPECT_EQ (title.text(), "VELMOR - " + firstName + " (modified)");
    EXPECT_EQ (shown[shown.size() - 1], title.text());

    // It stays modified, even when the control comes back; a new choice starts afresh.
    move (ParamIDs::mix, FactoryPresets::all()[0].values[5].normalisedValue);
    EXPECT_TRUE (title.text().endsWith ("(modified)"));

    choose (1);
    EXPECT_EQ (title.text(), "VELMOR - " + secondName);
}

TEST_F (PresetTitleTest, openingTheMoreControlSectionIsNoChangeOfSound)
{
    choose (0);
    const auto moreControl = processor.apvts.getParameter (ParamIDs::moreControl)->getValue();
    move (ParamIDs::moreControl, 1.0f - moreControl);
    EXPECT_EQ (title.text(), "VELMOR - " + firstName);
}

TEST_F (PresetTitleTest, aLoadedStateTakesThePresetsPlace)
{
    TindleSaturatorAudioProcessor other;
    juce::MemoryBlock state;
    other.getStateInformation (state);

    choose (0);
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    testing_support::dispatchPendingMessages();
    EXPECT_EQ (title.text(), "VELMOR");
    EXPECT_EQ (shown[shown.size() - 1], "VELMOR");
}
