#include "editor/OddEvenSlider.h"

#include "core/ParamIDs.h"
#include "editor/ModeParameter.h"
#include "editor/TindleLookAndFeel.h"

namespace
{
constexpr float captionFontHeight = 28.0f;
// Each caption takes a fifth of the width.
constexpr int captionFraction = 5;
} // namespace

OddEvenSlider::OddEvenSlider (juce::Slider* sliderToFrame, juce::AudioProcessorValueTreeState& state)
    : slider (sliderToFrame),
      valueTreeState (state)
{
    slider->setComponentID ("slider");
    addAndMakeVisible (slider);
    slider->setSliderStyle (juce::Slider::LinearHorizontal);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider->addListener (this);
    valueTreeState.addParameterListener (ParamIDs::saturationMode, this);
    updateColours();
}

OddEvenSlider::~OddEvenSlider()
{
    valueTreeState.removeParameterListener (ParamIDs::saturationMode, this);
    slider->removeListener (this);
}

void OddEvenSlider::resized()
{
    captionWidth = getWidth() / captionFraction;
    slider->setBounds (captionWidth, 0, juce::jmax (0, getWidth() - 2 * captionWidth), juce::jmax (0, getHeight()));
    repaint();
}

void OddEvenSlider::paint (juce::Graphics& g)
{
    if (lightTheme != lastAppliedTheme)
    {
        lastAppliedTheme = lightTheme;
        updateColours();
    }

    const auto width = getWidth();
    const auto height = getHeight();

    g.setFont (captionFontHeight);
    g.setColour (palette.text);

    const auto leftWidth = juce::jmin (width, captionWidth);
    g.drawText ("soft", juce::Rectangle<int> (0, 0, leftWidth, height).toFloat(), juce::Justification::centred, true);

    const auto rightWidth = juce::jmin (width - leftWidth, captionWidth);
    g.drawText ("hard", juce::Rectangle<int> (width - rightWidth, 0, rightWidth, height).toFloat(),
                juce::Justification::centred, true);
}

void OddEvenSlider::sliderValueChanged (juce::Slider*)
{
    repaint();
}

void OddEvenSlider::parameterChanged (const juce::String& parameterID, float)
{
    if (parameterID == ParamIDs::saturationMode)
        colourUpdate.request();
}

void OddEvenSlider::updateColours()
{
    // The captions keep the mode's middle colours whatever the blend, BLOOM included.
    if (const auto current = ModeParameter::currentPalette (valueTreeState, false))
    {
        palette = *current;
        repaint();
    }
}
