/*
 * Checks the panel that holds the mode selector and a row of seven captioned knobs: its layout,
 * the binding of each knob to its parameter, and its colours. One table drives the knob tests, and
 * its order is also the order from left to right on the panel. Values are sent both from the host
 * to the knob and from the knob to the parameter. Colour tests compare captions and painted pixels
 * with the palette of the current mode, and the last test runs without a mode choice.
 */
#include "EditorTestSupport.h"

#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "editor/MoreControlPanel.h"
#include "editor/SaturationPanel.h"
#include "editor/TindleLookAndFeel.h"

using editor_testing::bloomIndex;
using editor_testing::bloomValue;
using editor_testing::findChild;
using editor_testing::setParameter;

namespace
{
class MoreControlPanelTest : public editor_testing::DarkThemeTest
{
protected:
    TindleSaturatorAudioProcessor processor;
    SaturationPanel saturationPanel { processor.apvts };
    MoreControlPanel panel { processor.apvts, &saturationPanel };
};

struct KnobCase
{
    // Refers to the ID without copying it, so the ID must live as long as the table.
    const juce::String& parameterID;
    const char* caption;
    // In the parameter's own units, such as hertz for the filters, not normalised.
    float hostValue;
};

// The index of an entry selects both the knob and its expected x position, so reordering the
// entries breaks the layout test.
const KnobCase knobCases[] = {
    { ParamIDs::mix, "Mix", 0.3f },
    { ParamIDs::tone, "Tone", -6.5f },
    { ParamIDs::width, "Width", 1.7f },
    { ParamIDs::analog, "Glue", 0.9f },
    { ParamIDs::output, "Output", 12.0f },
    { ParamIDs::hiPassFreq, "Hi-Pass", 120.0f },
    { ParamIDs::lowPassFreq, "Lo-Pass", 8000.0f },
};

// Each knob goes by its parameter's ID, its caption by that ID followed by "Caption".
juce::Slider& knob (MoreControlPanel& panel, size_t index)
{
    return findChild<juce::Slider> (panel, knobCases[index].parameterID);
}

juce::Label& caption (MoreControlPanel& panel, size_t index)
{
    return findChild<juce::Label> (panel, knobCases[index].parameterID + "Caption");
}
} // namespace

TEST_F (MoreControlPanelTest, laysOutTheSelectorAndSevenKnobsAtFourHundredBy145)
{
    panel.setBounds (0, 0, 400, 145);

    EXPECT_EQ (findChild (panel, "modeSelector").getBounds(), juce::Rectangle<int> (38, 10, 323, 42));

    // Seven knobs of 44 with six gaps of 7 take 350 pixels; centred in 400, the row starts at 25
    // and each knob is 51 after the one before.
    const int knobX[] = { 25, 76, 127, 178, 229, 280, 331 };
    for (size_t i = 0; i < 7; ++i)
    {
        // The selector ends at 10 + 42 = 52, and a gap of 8 puts the knobs at 60. They end at 104,
        // so the captions begin 2 pixels below.
        EXPECT_EQ (knob (panel, i).getBounds(), juce::Rectangle<int> (knobX[i], 60, 44, 44)) << i;
        EXPECT_EQ (caption (panel, i).getBounds(), juce::Rectangle<int> (knobX[i], 106, 44, 17)) << i;
    }
}

TEST_F (MoreControlPanelTest, narrowOrLowPanelsKeepTheKnobSize)
{
    struct Case
    {
        int width;
        int height;
        int firstKnobX;
        int knobY;
    };
    // The row stays 350 wide and centred, so at width 300 it starts at (300 - 350) / 2 = -25. At
    // height 62 the margins of 10 leave just the selector's 42, so the gap of 8 vanishes and the
    // knobs move up to 52. At zero size the centre is the margin's corner, (10, 10), and the first
    // knob lands at 10 - 175 = -165.
    const Case cases[] = { { 360, 145, 5, 60 }, { 300, 145, -25, 60 }, { 400, 62, 25, 52 }, { 0, 0, -165, 10 } };

    for (const auto& c : cases)
    {
        panel.setBounds (0, 0, c.width, c.height);
        EXPECT_EQ (knob (panel, 0).getX(), c.firstKnobX) << c.width << " x " << c.height;
        EXPECT_EQ (knob (panel, 0).getY(), c.knobY) << c.width << " x " << c.height;
        EXPECT_EQ (knob (panel, 6).getWidth(), 44);
        EXPECT_GE (findChild (panel, "modeSelector").getWidth(), 0);
        editor_testing::render (panel);
    }
}

TEST_F (MoreControlPanelTest, eachKnobIsBoundToItsParameter)
{
    for (size_t i = 0; i < 7; ++i)
    {
        const auto& c = knobCases[i];
        EXPECT_EQ (caption (panel, i).getText(), c.caption);
        EXPECT_EQ (knob (panel, i).getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_EQ (knob (panel, i).getTextBoxPosition(), juce::Slider::NoTextBox);

        setParameter (processor.apvts, c.parameterID, c.hostValue);
        EXPECT_NEAR (knob (panel, i).getValue(), c.hostValue, 0.06) << c.caption;

        // And back: turning the knob moves the parameter and nothing else.
        const auto saturation = processor.apvts.getRawParameterValue (ParamIDs::saturation)->load();
        // The synchronous notification updates the parameter before setValue() returns, so it can
        // be read on the next line.
        knob (panel, i).setValue (knob (panel, i).getMinimum(), juce::sendNotificationSync);
        EXPECT_NEAR (processor.apvts.getRawParameterValue (c.parameterID)->load(), knob (panel, i).getMinimum(), 1.0e-3)
            << c.caption;
        EXPECT_EQ (processor.apvts.getRawParameterValue (ParamIDs::saturation)->load(), saturation);
    }
}

TEST_F (MoreControlPanelTest, captionsFollowTheModeAndTheBloomBlend)
{
    // Looks the colour up afresh on each call, using the "Width" caption as the sample for the
    // row.
    const auto captionColour = [this] { return caption (panel, 2).findColour (juce::Label::textColourId); };
    EXPECT_EQ (captionColour(), TindleLookAndFeel::getModePalette (0, 0.5f).text);
    EXPECT_FLOAT_EQ (caption (panel, 2).getFont().getHeight(), 11.0f);
    EXPECT_FLOAT_EQ (caption (panel, 2).getFont().getExtraKerningFactor(), 0.08f);

    setParameter (processor.apvts, ParamIDs::saturationMode, 3.0f);
    EXPECT_EQ (captionColour(), TindleLookAndFeel::getModePalette (3, 0.5f).text);
    // Outside BLOOM the blend must not matter, which is also why the palettes expected for other
    // modes can use a fixed 0.5.
    setParameter (processor.apvts, ParamIDs::oddEvenMix, 0.9f);
    EXPECT_EQ (captionColour(), TindleLookAndFeel::getModePalette (3, 0.5f).text);

    // Set while another mode is active, so BLOOM must start from the blend it finds on being
    // selected.
    setParameter (processor.apvts, ParamIDs::oddEvenMix, 0.85f);
    setParameter (processor.apvts, ParamIDs::saturationMode, bloomValue);
    EXPECT_EQ (captionColour(), TindleLookAndFeel::getModePalette (bloomIndex, 0.85f).text);
    setParameter (processor.apvts, ParamIDs::oddEvenMix, 0.2f);
    EXPECT_EQ (captionColour(), TindleLookAndFeel::getModePalette (bloomIndex, 0.2f).text);

    // A host change of a knob's parameter leaves the colours alone.
    setParameter (processor.apvts, ParamIDs::width, 0.4f);
    EXPECT_EQ (captionColour(), TindleLookAndFeel::getModePalette (bloomIndex, 0.2f).text);

    lightTheme = true;
    panel.setBounds (0, 0, 400, 145);
    // The toggle sends no notification; painting is what makes the captions take the new theme.
    editor_testing::render (panel);
    EXPECT_EQ (captionColour(), TindleLookAndFeel::getModePalette (bloomIndex, 0.2f).text);
}

TEST_F (MoreControlPanelTest, paintsTheModesPanelGradient)
{
    setParameter (processor.apvts, ParamIDs::saturationMode, 1.0f);
    panel.setBounds (0, 0, 400, 145);
    const auto image = editor_testing::render (panel);
    const auto palette = TindleLookAndFeel::getModePalette (1, 0.5f);

    // This pixel lies inside the margin of 10, where no child covers the background. It is about 4
    // % of the way down the gradient, which the tolerance of 3 absorbs.
    EXPECT_TRUE (editor_testing::coloursMatch (image.getPixelAt (5, 5), palette.panelTop, 3));
    // Near the bottom the glow lies over the gradient: 85 % of its alpha 0x26 at y 140.5.
    const auto gradient = palette.panelTop.interpolatedWith (palette.panelBottom, 140.5f / 145.0f);
    // 0x26 is 38, so the glow contributes 0.85 * 38 / 255, or about 13 %. The row's 140.5 is the
    // vertical centre of pixel 140, which lies below the captions' end at 123.
    const auto bottom = gradient.interpolatedWith (palette.glow, 0.85f * 0x26 / 255.0f);
    EXPECT_TRUE (editor_testing::coloursMatch (image.getPixelAt (20, 140), bottom, 3));
    // Makes sure the glow is visible: without it, the check above could pass on the bare gradient.
    EXPECT_FALSE (editor_testing::coloursMatch (image.getPixelAt (20, 140), gradient, 3));
}

TEST (MoreControlPanelWithoutModeTest, keepsItsColoursWithoutAModeChoice)
{
    for (const auto mode : { editor_testing::ProcessorWithoutModeChoice::Mode::missing,
                             editor_testing::ProcessorWithoutModeChoice::Mode::floatParameter })
    {
        editor_testing::ProcessorWithoutModeChoice processor (mode);
        SaturationPanel saturationPanel (processor.apvts);
        MoreControlPanel panel (processor.apvts, &saturationPanel);
        panel.setBounds (0, 0, 400, 145);

        // No palette: the background stays transparent and the captions keep the framework's colour.
        EXPECT_EQ (editor_testing::render (panel).getPixelAt (200, 55).getAlpha(), 0);
        // The point (200, 55) tested above falls between the selector, which ends at 52, and the
        // knobs, which start at 60, so only the panel's own background could colour it.
        EXPECT_EQ (caption (panel, 0).findColour (juce::Label::textColourId),
                   juce::LookAndFeel_V4().findColour (juce::Label::textColourId));
    }
}
