/*
 * Checks the frame that takes in a slider owned by someone else, styles it and paints a caption on
 * either side. The captions are painted, not separate labels, so their colour is read from a
 * rendered image. That render is also the paint at which a theme change shows. Unlike the buttons
 * and knob captions, these captions must ignore the blend even in BLOOM.
 */
#include "EditorTestSupport.h"

#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "editor/OddEvenSlider.h"
#include "editor/TindleLookAndFeel.h"

using editor_testing::bloomIndex;
using editor_testing::bloomValue;
using editor_testing::setParameter;

namespace
{
// The colour the "soft" caption is drawn in, read from the caption strip left of the slider.
juce::Colour captionColour (OddEvenSlider& frame, const juce::Slider& slider)
{
    const auto image = editor_testing::render (frame);
    // The slider's x is the width of the left caption, 80 pixels in a frame 400 wide, so the frame
    // needs its bounds first. Glyph edges are blended and only partly opaque, hence the search for
    // the most opaque pixel; it works only while nothing is painted behind the text.
    return editor_testing::mostOpaquePixel (image, image.getBounds().withWidth (slider.getX()));
}

class OddEvenSliderTest : public editor_testing::DarkThemeTest
{
protected:
    TindleSaturatorAudioProcessor processor;
    // Declared before the frame, which holds its address, so that the frame is destroyed first.
    juce::Slider slider;
    OddEvenSlider frame { &slider, processor.apvts };
};
} // namespace

TEST_F (OddEvenSliderTest, adoptsAndStylesTheSlider)
{
    EXPECT_EQ (slider.getParentComponent(), &frame);
    EXPECT_EQ (slider.getComponentID(), "slider");
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearHorizontal);
    // A new slider has its text box on the left, so this setting must come from the frame.
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
}

TEST_F (OddEvenSliderTest, captionsTakeAFifthOfTheWidthEach)
{
    struct Case
    {
        int width;
        int height;
        int caption;
        juce::Rectangle<int> slider;
    };
    // The fifth is rounded down: 400 gives 80 on each side and 240 for the slider, while 4 gives 0
    // and leaves the slider the full width.
    const Case cases[] = {
        { 400, 70, 80, { 80, 0, 240, 70 } },
        { 300, 70, 60, { 60, 0, 180, 70 } },
        { 4, 70, 0, { 0, 0, 4, 70 } },
        { 0, 0, 0, { 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        frame.setBounds (0, 0, c.width, c.height);
        EXPECT_EQ (slider.getX(), c.caption) << c.width;
        EXPECT_EQ (c.width - slider.getRight(), c.caption) << c.width;
        EXPECT_EQ (slider.getBounds(), c.slider) << c.width;
    }
}

TEST_F (OddEvenSliderTest, captionsFollowTheModeButNotTheBlend)
{
    frame.setBounds (0, 0, 400, 70);
    EXPECT_EQ (captionColour (frame, slider), TindleLookAndFeel::getModePalette (0, 0.5f).text);

    setParameter (processor.apvts, ParamIDs::saturationMode, 2.0f);
    EXPECT_EQ (captionColour (frame, slider), TindleLookAndFeel::getModePalette (2, 0.5f).text);

    setParameter (processor.apvts, ParamIDs::saturationMode, bloomValue);
    for (const auto blend : { 0.0f, 0.3f, 1.0f })
    {
        setParameter (processor.apvts, ParamIDs::oddEvenMix, blend);
        // The expected palette stays at 0.5 while the parameter moves from end to end.
        EXPECT_EQ (captionColour (frame, slider), TindleLookAndFeel::getModePalette (bloomIndex, 0.5f).text) << blend;
    }
}

TEST_F (OddEvenSliderTest, captionsChangeThemeAtTheNextPaint)
{
    frame.setBounds (0, 0, 400, 70);
    setParameter (processor.apvts, ParamIDs::saturationMode, 1.0f);
    // Fetched before the toggle, because getModePalette() answers for the theme in force at the
    // call.
    const auto dark = TindleLookAndFeel::getModePalette (1, 0.5f).text;

    EXPECT_EQ (captionColour (frame, slider), dark);

    lightTheme = true;
    const auto light = TindleLookAndFeel::getModePalette (1, 0.5f).text;
    // If both themes had the same text colour, the last check would prove nothing.
    EXPECT_NE (light, dark);
    EXPECT_EQ (captionColour (frame, slider), light);
}

TEST (OddEvenSliderWithoutModeTest, keepsItsPaletteWhenThereIsNoModeChoice)
{
    for (const auto mode : { editor_testing::ProcessorWithoutModeChoice::Mode::missing,
                             editor_testing::ProcessorWithoutModeChoice::Mode::floatParameter })
    {
        editor_testing::ProcessorWithoutModeChoice processor (mode);
        juce::Slider slider;
        OddEvenSlider frame (&slider, processor.apvts);
        frame.setBounds (0, 0, 400, 70);
        // The default colour is fully transparent, and it is also what the pixel search returns
        // when it finds nothing visible. The captions therefore leave no mark until a mode
        // supplies a palette.
        EXPECT_EQ (captionColour (frame, slider), juce::Colour());
    }
}
