/*
 * Checks that the row of mode buttons and the mode parameter stay in step in both directions, and
 * that the colours follow mode, blend and theme. Clicks travel through the message loop to the
 * parameter, while host changes go from the parameter to the button colours. Tests recognise the
 * selected mode by its button's fill, which takes the accent of the mode's palette. The last test
 * swaps in a processor without a mode choice, where clicks must have no effect.
 */
#include "EditorTestSupport.h"

#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "editor/ModeSelector.h"
#include "editor/SaturationPanel.h"
#include "editor/TindleLookAndFeel.h"

using editor_testing::bloomIndex;
using editor_testing::bloomValue;
using editor_testing::dispatchPendingMessages;
using editor_testing::findChild;
using editor_testing::setParameter;

namespace
{
// Each mode's button goes by its mode's name.
juce::TextButton& modeButton (ModeSelector& selector, size_t index)
{
    return findChild<juce::TextButton> (selector, saturationModes[index].name);
}

juce::Label& heading (ModeSelector& selector)
{
    return findChild<juce::Label> (selector, "heading");
}

// Declaration order matters: the panel and the selector use the processor's state and the selector
// also gets the panel's address, so they are built after what they refer to and destroyed before
// it.
class ModeSelectorTest : public editor_testing::DarkThemeTest
{
protected:
    juce::AudioParameterChoice& modeParameter()
    {
        return *dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter (ParamIDs::saturationMode));
    }

    juce::Colour buttonColour (int index)
    {
        // This is the fill of a button that is not toggled on. The selector recolours it to mark
        // the selection, so it tells selected and unselected buttons apart.
        return modeButton (selector, static_cast<size_t> (index)).findColour (juce::TextButton::buttonColourId);
    }

    TindleSaturatorAudioProcessor processor;
    SaturationPanel panel { processor.apvts };
    ModeSelector selector { processor.apvts, &panel };
};
} // namespace

TEST_F (ModeSelectorTest, showsTheHeadingAndOneButtonPerChoiceOfTheMode)
{
    const auto& choices = modeParameter().choices;

    EXPECT_EQ (heading (selector).getText(), "MODE");
    // Stops the test on a mismatch, since the loop below uses each choice's index to look up a
    // name in the table of modes.
    ASSERT_EQ (choices.size(), numSaturationModes);
    // The extra child is the heading.
    EXPECT_EQ (selector.getNumChildComponents(), choices.size() + 1);
    for (int i = 0; i < choices.size(); ++i)
        EXPECT_EQ (modeButton (selector, static_cast<size_t> (i)).getButtonText(), choices[i]);
}

TEST_F (ModeSelectorTest, buttonsShareTheRowAndTheLastTakesTheSlack)
{
    struct Case
    {
        int width;
        std::array<int, numSaturationModes> x;
        std::array<int, numSaturationModes> widths;
    };
    // The expected numbers follow from margins of 2 at both ends and gaps of 5 between buttons. At
    // width 323 that leaves 323 - 4 - 20 = 299, so four buttons get 299 / 5 = 59 and the last gets
    // 299 - 4 * 59 = 63. At width 20 the gaps alone use up the inner 16 pixels, so the last button
    // stops at the inner right edge, 18, instead of 22.
    const Case cases[] = {
        { 100, { 2, 22, 42, 62, 82 }, { 15, 15, 15, 15, 16 } },
        { 323, { 2, 66, 130, 194, 258 }, { 59, 59, 59, 59, 63 } },
        // Too narrow for five buttons: no size below zero.
        { 20, { 2, 7, 12, 17, 18 }, { 0, 0, 0, 0, 0 } },
        { 3, { 2, 2, 2, 2, 2 }, { 0, 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        selector.setBounds (0, 0, c.width, 42);
        EXPECT_EQ (heading (selector).getBounds(), juce::Rectangle<int> (0, 0, c.width, 16));

        for (size_t i = 0; i < c.x.size(); ++i)
        {
            const auto bounds = modeButton (selector, i).getBounds();
            EXPECT_EQ (bounds.getX(), c.x[i]) << c.width << " button " << i;
            EXPECT_EQ (bounds.getWidth(), c.widths[i]) << c.width << " button " << i;
            EXPECT_EQ (bounds.getY(), 20);
            EXPECT_EQ (bounds.getHeight(), 22);
        }
    }

    // With no room at all, only the sizes are checked, not the positions.
    selector.setBounds (0, 0, 0, 0);
    for (auto* child : selector.getChildren())
    {
        EXPECT_GE (child->getWidth(), 0);
        EXPECT_GE (child->getHeight(), 0);
    }
}

TEST_F (ModeSelectorTest, clicksWriteTheModeIndexAsANormalisedValue)
{
    const auto lastIndex = static_cast<float> (numSaturationModes - 1);

    // The repeated 2 checks that clicking the selected mode again keeps it selected.
    for (const auto index : { 3, 0, bloomIndex, 1, 2, 2 })
    {
        modeButton (selector, static_cast<size_t> (index)).triggerClick();
        // triggerClick() only posts the click, so the parameter is unchanged until the message
        // loop has run.
        dispatchPendingMessages();

        // AudioParameterChoice keeps getValue() private, hence the cast to its base class. With
        // five modes, index 3 is stored as 3 / 4 = 0.75.
        EXPECT_FLOAT_EQ (static_cast<juce::AudioProcessorParameter&> (modeParameter()).getValue(), static_cast<float> (index) / lastIndex);
        EXPECT_EQ (modeParameter().getIndex(), index);
        EXPECT_EQ (buttonColour (index), TindleLookAndFeel::getModePalette (index, 0.0f).accent);
    }
}

TEST_F (ModeSelectorTest, aModeSetByTheHostIsSelectedWithoutAClick)
{
    // The blend is set before the mode, so selecting BLOOM has to pick up a blend that is already
    // there.
    setParameter (processor.apvts, ParamIDs::oddEvenMix, 0.35f);
    setParameter (processor.apvts, ParamIDs::saturationMode, bloomValue);

    const auto palette = TindleLookAndFeel::getModePalette (bloomIndex, 0.35f);
    EXPECT_EQ (buttonColour (bloomIndex), palette.accent);
    EXPECT_EQ (modeButton (selector, bloomIndex).findColour (juce::TextButton::buttonOnColourId), palette.accent.brighter (0.15f));
    EXPECT_EQ (modeButton (selector, bloomIndex).findColour (juce::TextButton::textColourOffId), juce::Colours::white);
    EXPECT_EQ (heading (selector).findColour (juce::Label::textColourId), palette.accent);

    for (int i = 0; i < numSaturationModes; ++i)
    {
        if (i != bloomIndex)
        {
            EXPECT_EQ (buttonColour (i), juce::Colour (0x9919191e)) << i;
        }
    }
}

TEST_F (ModeSelectorTest, unselectedButtonsTakeTheThemesColours)
{
    setParameter (processor.apvts, ParamIDs::saturationMode, 2.0f);
    const auto& hard = modeButton (selector, 1);
    const auto text = TindleLookAndFeel::getModePalette (2, 0.5f).text;

    EXPECT_EQ (hard.findColour (juce::TextButton::buttonColourId), juce::Colour (0x9919191e));
    EXPECT_EQ (hard.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xcc232328));
    // The cast selects the withAlpha() overload that takes 0 to 255; the other one takes a float
    // proportion from 0 to 1.
    EXPECT_EQ (hard.findColour (juce::TextButton::textColourOffId), text.withAlpha (static_cast<juce::uint8> (0x80)));
    EXPECT_EQ (hard.findColour (juce::TextButton::textColourOnId), text.withAlpha (static_cast<juce::uint8> (0xb2)));

    // The toggle shows at the selector's next paint.
    lightTheme = true;
    // Needs a size before rendering, as an empty component would not be painted and the theme
    // change would go unnoticed.
    selector.setBounds (0, 0, 323, 42);
    editor_testing::render (selector);

    EXPECT_EQ (hard.findColour (juce::TextButton::buttonColourId), juce::Colour (0xe6f5f5fa));
    EXPECT_EQ (hard.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xf2ebebf5));
    EXPECT_EQ (hard.findColour (juce::TextButton::textColourOffId), juce::Colour (0xb250505a));
    EXPECT_EQ (hard.findColour (juce::TextButton::textColourOnId), juce::Colour (0xd93c3c46));
    // The expected palette is fetched after the toggle, so it is the light theme's.
    EXPECT_EQ (buttonColour (2), TindleLookAndFeel::getModePalette (2, 0.5f).accent);
}

TEST_F (ModeSelectorTest, theBlendRecoloursOnlyInBloom)
{
    setParameter (processor.apvts, ParamIDs::saturationMode, 1.0f);
    // Comparing with the colour from before the blend change shows that the button kept its
    // accent.
    const auto hardAccent = buttonColour (1);
    setParameter (processor.apvts, ParamIDs::oddEvenMix, 0.9f);
    EXPECT_EQ (buttonColour (1), hardAccent);

    setParameter (processor.apvts, ParamIDs::saturationMode, bloomValue);
    for (const auto blend : { 0.0f, 0.5f, 1.0f })
    {
        setParameter (processor.apvts, ParamIDs::oddEvenMix, blend);
        EXPECT_EQ (buttonColour (bloomIndex), TindleLookAndFeel::getModePalette (bloomIndex, blend).accent) << blend;
    }
}

TEST_F (ModeSelectorTest, buttonsUseTheBoldTenPixelFont)
{
    ModeSelector::ModernButtonLookAndFeel lookAndFeel;
    // 22 is the height the buttons get in a selector 42 pixels high.
    const auto font = lookAndFeel.getTextButtonFont (modeButton (selector, 0), 22);
    EXPECT_FLOAT_EQ (font.getHeight(), 10.0f);
    EXPECT_EQ (font.getTypefaceStyle(), "Bold");
}

TEST (ModeSelectorWithoutModeTest, clicksAndChangesDoNothingWithoutAModeChoice)
{
    for (const auto mode : { editor_testing::ProcessorWithoutModeChoice::Mode::missing,
                             editor_testing::ProcessorWithoutModeChoice::Mode::floatParameter })
    {
        editor_testing::ProcessorWithoutModeChoice processor (mode);
        SaturationPanel panel (processor.apvts);
        ModeSelector selector (processor.apvts, &panel);
        selector.setBounds (0, 0, 323, 42);

        modeButton (selector, bloomIndex).triggerClick();
        dispatchPendingMessages();
        editor_testing::render (selector);

        // With the mode missing there is no parameter to check, and getting through the click and
        // the paint is the test. As a float it must still hold its initial 2, which is stored
        // normalised as 0.5 and converted back here.
        if (auto* parameter = processor.apvts.getParameter (ParamIDs::saturationMode))
        {
            EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getValue()), 2.0f);
        }

        // Equal to the framework's own default, which shows that no palette was applied to the
        // heading.
        EXPECT_EQ (heading (selector).findColour (juce::Label::textColourId),
                   juce::LookAndFeel_V4().findColour (juce::Label::textColourId));
    }
}
