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
class OddEvenSliderTest : public editor_testing::DarkThemeTest
{
protected:
    TindleSaturatorAudioProcessor processor;
    juce::Slider slider;
    OddEvenSlider frame { &slider, processor.apvts };
};
} // namespace

TEST_F (OddEvenSliderTest, adoptsAndStylesTheSlider)
{
    EXPECT_EQ (slider.getParentComponent(), &frame);
    EXPECT_EQ (slider.getComponentID(), "slider");
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearHorizontal);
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
    const Case cases[] = {
        { 400, 70, 80, { 80, 0, 240, 70 } },
        { 300, 70, 60, { 60, 0, 180, 70 } },
        { 4, 70, 0, { 0, 0, 4, 70 } },
        { 0, 0, 0, { 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        frame.setBounds (0, 0, c.width, c.height);
        EXPECT_EQ (frame.getCaptionWidth(), c.caption) << c.width;
        EXPECT_EQ (slider.getBounds(), c.slider) << c.width;
    }
}

TEST_F (OddEvenSliderTest, captionsFollowTheModeButNotTheBlend)
{
    frame.setBounds (0, 0, 400, 70);
    EXPECT_EQ (frame.getCaptionColour(), TindleLookAndFeel::getModePalette (0, 0.5f).text);

    setParameter (processor.apvts, ParamIDs::saturationMode, 2.0f);
    EXPECT_EQ (frame.getCaptionColour(), TindleLookAndFeel::getModePalette (2, 0.5f).text);

    setParameter (processor.apvts, ParamIDs::saturationMode, bloomValue);
    for (const auto blend : { 0.0f, 0.3f, 1.0f })
    {
        setParameter (processor.apvts, ParamIDs::oddEvenMix, blend);
        EXPECT_EQ (frame.getCaptionColour(), TindleLookAndFeel::getModePalette (bloomIndex, 0.5f).text) << blend;
    }
}

TEST_F (OddEvenSliderTest, captionsChangeThemeAtTheNextPaint)
{
    frame.setBounds (0, 0, 400, 70);
    setParameter (processor.apvts, ParamIDs::saturationMode, 1.0f);
    const auto dark = TindleLookAndFeel::getModePalette (1, 0.5f).text;

    lightTheme = true;
    const auto light = TindleLookAndFeel::getModePalette (1, 0.5f).text;
    EXPECT_EQ (frame.getCaptionColour(), dark);

    editor_testing::render (frame);
    EXPECT_EQ (frame.getCaptionColour(), light);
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
        editor_testing::render (frame);
        EXPECT_EQ (frame.getCaptionColour(), juce::Colour());
    }
}
