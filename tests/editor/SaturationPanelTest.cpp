/*
 * Checks the saturation panel from the outside: tests look up child components by ID, change
 * parameters or press buttons, and then compare bounds, colours, texts and single pixels of the
 * rendered panel with what is expected. A parameter change shows in the panel at once, while a
 * button's triggerClick() is posted as a message and takes effect only when the pending messages
 * are dispatched. The fixture's processor is declared before the panel, which is built on its
 * parameter state and is destroyed first.
 */
#include "EditorTestSupport.h"

#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "editor/Glow.h"
#include "editor/SaturationPanel.h"
#include "editor/TindleLookAndFeel.h"

using editor_testing::bloomIndex;
using editor_testing::bloomValue;
using editor_testing::coloursMatch;
using editor_testing::dispatchPendingMessages;
using editor_testing::findChild;
using editor_testing::render;
using editor_testing::setParameter;

namespace
{
class SaturationPanelTest : public editor_testing::DarkThemeTest
{
protected:
    float moreControl() const { return processor.apvts.getRawParameterValue (ParamIDs::moreControl)->load(); }

    TindleSaturatorAudioProcessor processor;
    SaturationPanel panel { processor.apvts };
};
} // namespace

TEST_F (SaturationPanelTest, laysOutTheFourHundredPixelPanel)
{
    panel.setBounds (0, 0, 400, 400);

    // The numbers fit together: the button takes the bottom 30 of 400, the glow the 370 above it,
    // and the tooltip the last 18 of those. The odd/even strip ends at 350, the visualizer fills
    // 80 to 280, and the knob is the visualizer's area less 28 on each side, 400 - 56 = 344 by 200
    // - 56 = 144.
    EXPECT_EQ (findChild<juce::TextButton> (panel, "moreControlButton").getBounds(), juce::Rectangle<int> (0, 370, 400, 30));
    EXPECT_EQ (findChild<Glow> (panel, "glow").getBounds(), juce::Rectangle<int> (0, 0, 400, 370));
    EXPECT_EQ (findChild<juce::Label> (panel, "tooltip").getBounds(), juce::Rectangle<int> (0, 352, 400, 18));
    EXPECT_EQ (findChild (panel, "oddEvenSlider").getBounds(), juce::Rectangle<int> (0, 280, 400, 70));
    EXPECT_EQ (findChild (panel, "visualizer").getBounds(), juce::Rectangle<int> (0, 80, 400, 200));
    EXPECT_EQ (findChild<juce::Slider> (panel, "saturationKnob").getBounds(), juce::Rectangle<int> (28, 108, 344, 144));
    EXPECT_EQ (findChild<juce::TextButton> (panel, "themeButton").getBounds(), juce::Rectangle<int> (330, 10, 60, 24));

    // The buttons are in front; the glow is at the back and lets clicks through.
    EXPECT_EQ (panel.getIndexOfChildComponent (&findChild<juce::TextButton> (panel, "moreControlButton")), panel.getNumChildComponents() - 1);
    EXPECT_EQ (panel.getIndexOfChildComponent (&findChild<juce::TextButton> (panel, "themeButton")), panel.getNumChildComponents() - 2);
    EXPECT_EQ (panel.getIndexOfChildComponent (&findChild<Glow> (panel, "glow")), 0);
    // getComponentAt() finds nothing in an invisible component. The point tested next lies in the
    // glow's area but outside the other children checked above, so the panel itself has to answer.
    panel.setVisible (true);
    EXPECT_EQ (panel.getComponentAt (200, 20), &panel);
}

TEST_F (SaturationPanelTest, tinySizesLayOutWithoutNegativeSizes)
{
    for (const auto size : { juce::Point<int> (0, 0), { 1, 1 }, { 10, 40 }, { 400, 60 }, { 50, 119 } })
    {
        panel.setBounds (0, 0, size.x, size.y);
        render (panel);

        for (auto* child : panel.getChildren())
        {
            EXPECT_GE (child->getWidth(), 0) << size.toString();
            EXPECT_GE (child->getHeight(), 0) << size.toString();
            // The theme button keeps its place and ends at 10 + 24 = 34, so in panels lower than
            // that it may reach past the bottom edge.
            EXPECT_LE (child->getBottom(), juce::jmax (size.y, 34)) << size.toString();
        }
    }
}

TEST_F (SaturationPanelTest, knobTurnsFromDownLeftToDownRight)
{
    auto& knob = findChild<juce::Slider> (panel, "saturationKnob");
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);

    const auto rotary = knob.getRotaryParameters();
    // Angles run clockwise from the top: 1.2 pi is 216 degrees, down left, and 2.8 pi is 504, that
    // is 144 after a full turn, down right. The end lies past 2 pi so that the sweep of 288
    // degrees goes over the top.
    EXPECT_FLOAT_EQ (rotary.startAngleRadians, 3.7699115f);
    EXPECT_FLOAT_EQ (rotary.endAngleRadians, 8.7964592f);
    EXPECT_TRUE (rotary.stopAtEnd);
}

TEST_F (SaturationPanelTest, controlsAreAttachedToTheirParameters)
{
    setParameter (processor.apvts, ParamIDs::saturation, 0.42f);
    setParameter (processor.apvts, ParamIDs::oddEvenMix, 0.7f);
    EXPECT_NEAR (findChild<juce::Slider> (panel, "saturationKnob").getValue(), 0.42, 1.0e-6);
    EXPECT_NEAR (findChild<juce::Slider> (panel, "slider").getValue(), 0.7, 1.0e-6);

    // Sent synchronously, so the attachment has passed the value on before the next line reads it.
    findChild<juce::Slider> (panel, "saturationKnob").setValue (0.8, juce::sendNotificationSync);
    EXPECT_NEAR (processor.apvts.getRawParameterValue (ParamIDs::saturation)->load(), 0.8f, 1.0e-6f);
}

TEST_F (SaturationPanelTest, glowGrowsWithTheSquareRootOfTheSaturation)
{
    auto& glow = findChild<Glow> (panel, "glow");

    struct Case
    {
        float saturation;
        float radiusFactor;
        float opacity;
    };
    // With r as the square root, the radius factor is 0.5 + 0.25 r and the opacity 0.4 + 0.55 r. A
    // saturation of 0.25 gives r = 0.5, so 0.625 and 0.675.
    const Case cases[] = { { 0.0f, 0.5f, 0.4f }, { 0.25f, 0.625f, 0.675f }, { 1.0f, 0.75f, 0.95f } };

    for (const auto& c : cases)
    {
        setParameter (processor.apvts, ParamIDs::saturation, c.saturation);
        EXPECT_FLOAT_EQ (glow.radiusFactor, c.radiusFactor) << c.saturation;
        EXPECT_NEAR (glow.opacity, c.opacity, 1.0e-6f) << c.saturation;
    }

    EXPECT_EQ (glow.colour, TindleLookAndFeel::getModePalette (0, 0.5f).glow);
}

TEST_F (SaturationPanelTest, moreControlButtonFlipsTheParameterAndItsText)
{
    setParameter (processor.apvts, ParamIDs::moreControl, 0.0f);
    // Built after the parameter is set, so the text checked first comes from construction and not
    // from a later change.
    SaturationPanel closed (processor.apvts);
    auto& button = findChild<juce::TextButton> (closed, "moreControlButton");
    EXPECT_EQ (button.getButtonText(), "MORE CONTROL");

    button.triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (moreControl(), 1.0f);
    EXPECT_EQ (button.getButtonText(), "KEEP IT SIMPLE");

    button.triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (moreControl(), 0.0f);
    EXPECT_EQ (button.getButtonText(), "MORE CONTROL");
}

TEST_F (SaturationPanelTest, themeButtonSwitchesThePaletteAndNamesTheOtherTheme)
{
    setParameter (processor.apvts, ParamIDs::saturationMode, 3.0f);
    panel.setBounds (0, 0, 400, 400);
    auto& themeButton = findChild<juce::TextButton> (panel, "themeButton");
    EXPECT_EQ (themeButton.getButtonText(), "LIGHT");
    // The pixel at 395, 0 lies right of the theme button, which ends at 390, and in the top row,
    // where the background has its top colour.
    EXPECT_TRUE (coloursMatch (render (panel).getPixelAt (395, 0), TindleLookAndFeel::getModePalette (3, 0.5f).backgroundTop, 1));

    themeButton.triggerClick();
    dispatchPendingMessages();
    EXPECT_TRUE (lightTheme);
    EXPECT_EQ (themeButton.getButtonText(), "DARK");
    EXPECT_TRUE (coloursMatch (render (panel).getPixelAt (395, 0), juce::Colour (0xFFFAF5E6), 1));
    EXPECT_EQ (findChild<juce::Label> (panel, "tooltip").findColour (juce::Label::textColourId), juce::Colour (0xFF463C1E));

    themeButton.triggerClick();
    dispatchPendingMessages();
    EXPECT_FALSE (lightTheme);
    EXPECT_EQ (themeButton.getButtonText(), "LIGHT");
    EXPECT_TRUE (coloursMatch (render (panel).getPixelAt (395, 0), juce::Colour (0xFF2D2814), 1));
}

TEST_F (SaturationPanelTest, themeButtonShowsItsOutlineAndAFaintFillUnderTheMouse)
{
    panel.setBounds (0, 0, 400, 400);
    const auto palette = TindleLookAndFeel::getModePalette (0, 0.5f);
    // Taken just above the button, which starts at y = 10, as the colour to expect inside it at
    // rest. Of the points below, 330, 22 is on its left edge at half height and 334, 14 is inside,
    // near the corner.
    const auto background = render (panel).getPixelAt (360, 5);

    auto image = render (panel);
    EXPECT_TRUE (coloursMatch (image.getPixelAt (330, 22), palette.border, 3));
    EXPECT_TRUE (coloursMatch (image.getPixelAt (334, 14), background, 2));

    // The more-control button at rest shows only its text: the gradient shows at its edge.
    EXPECT_TRUE (coloursMatch (image.getPixelAt (2, 372), TindleLookAndFeel::getModePalette (0, 0.5f).backgroundBottom, 3));

    findChild<juce::TextButton> (panel, "themeButton").setState (juce::Button::buttonOver);
    image = render (panel);
    EXPECT_FALSE (coloursMatch (image.getPixelAt (334, 14), background, 2));
    // Hovering mixes a fifth of the border colour into the background; the more-control button
    // below takes 0.3 of the accent instead.
    EXPECT_TRUE (coloursMatch (image.getPixelAt (334, 14), background.interpolatedWith (palette.border, 0.2f), 3));

    findChild<juce::TextButton> (panel, "moreControlButton").setState (juce::Button::buttonOver);
    image = render (panel);
    EXPECT_TRUE (coloursMatch (image.getPixelAt (2, 372), palette.backgroundBottom.interpolatedWith (palette.accent, 0.3f), 3));
}

TEST_F (SaturationPanelTest, bloomBlendRecoloursTheTitleButtonsAndGlow)
{
    auto& glow = findChild<Glow> (panel, "glow");
    auto& tooltip = findChild<juce::Label> (panel, "tooltip");
    setParameter (processor.apvts, ParamIDs::saturationMode, 1.0f);
    const auto hardGlow = glow.colour;
    setParameter (processor.apvts, ParamIDs::oddEvenMix, 0.8f);
    EXPECT_EQ (glow.colour, hardGlow);

    setParameter (processor.apvts, ParamIDs::saturationMode, bloomValue);
    for (const auto blend : { 0.0f, 0.4f, 1.0f })
    {
        setParameter (processor.apvts, ParamIDs::oddEvenMix, blend);
        const auto palette = TindleLookAndFeel::getModePalette (bloomIndex, blend);
        EXPECT_EQ (glow.colour, palette.glow) << blend;
        EXPECT_EQ (tooltip.findColour (juce::Label::textColourId), palette.text) << blend;
    }
}

TEST (SaturationPanelWithoutModeTest, staysTransparentWithoutAModeChoice)
{
    for (const auto mode : { editor_testing::ProcessorWithoutModeChoice::Mode::missing,
                             editor_testing::ProcessorWithoutModeChoice::Mode::floatParameter })
    {
        editor_testing::ProcessorWithoutModeChoice processor (mode);
        SaturationPanel panel (processor.apvts);
        panel.setBounds (0, 0, 400, 400);

        // Without a mode choice there is no palette to paint, so the corner stays fully
        // transparent and the glow keeps the default colour.
        EXPECT_EQ (render (panel).getPixelAt (395, 0).getAlpha(), 0);
        EXPECT_EQ (findChild<Glow> (panel, "glow").colour, juce::Colour());
    }
}
