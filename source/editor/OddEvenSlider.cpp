/*
 * Places a slider it does not own between two painted captions. The slider must outlive this
 * frame, which takes it as a child, listens to it and unregisters in the destructor. The caption
 * width computed on resize is shared with paint, so the text always fits the space left beside the
 * slider.
 */
#include "editor/OddEvenSlider.h"

namespace
{
constexpr float captionFontHeight = 28.0f;
// Each caption takes a fifth of the width.
constexpr int captionFraction = 5;
} // namespace

OddEvenSlider::OddEvenSlider (juce::Slider* sliderToFrame, juce::AudioProcessorValueTreeState& state)
    : slider (sliderToFrame),
      palette (state, PaletteFollower::Blend::middle, [this] { repaint(); })
{
    slider->setComponentID ("slider");
    addAndMakeVisible (slider);
    slider->setSliderStyle (juce::Slider::LinearHorizontal);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider->addListener (this);
    palette.update();
}

OddEvenSlider::~OddEvenSlider()
{
    slider->removeListener (this);
}

void OddEvenSlider::resized()
{
    // A width of 300 gives captions of 60 and a slider of 180.
    captionWidth = getWidth() / captionFraction;
    slider->setBounds (captionWidth, 0, juce::jmax (0, getWidth() - 2 * captionWidth), juce::jmax (0, getHeight()));
    repaint();
}

void OddEvenSlider::paint (juce::Graphics& g)
{
    palette.followTheme();

    const auto width = getWidth();
    const auto height = getHeight();

    g.setFont (captionFontHeight);
    g.setColour (palette.current().text);

    const auto leftWidth = juce::jmin (width, captionWidth);
    g.drawText ("soft", juce::Rectangle<int> (0, 0, leftWidth, height).toFloat(), juce::Justification::centred, true);

    // Takes no more than the left caption has left over, so the two never overlap.
    const auto rightWidth = juce::jmin (width - leftWidth, captionWidth);
    g.drawText ("hard", juce::Rectangle<int> (width - rightWidth, 0, rightWidth, height).toFloat(),
                juce::Justification::centred, true);
}

void OddEvenSlider::sliderValueChanged (juce::Slider*)
{
    repaint();
}
