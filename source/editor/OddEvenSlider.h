#pragma once

#include "editor/PaletteFollower.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The frame of the odd/even blend slider: lays the slider out between the captions "soft" and
    "hard" and draws them in the text colour of the current mode. The slider itself is owned
    and attached by the saturation panel and drawn by the look-and-feel. */
class OddEvenSlider : public juce::Component,
                      private juce::Slider::Listener
{
public:
    OddEvenSlider (juce::Slider* sliderToFrame, juce::AudioProcessorValueTreeState& state);
    ~OddEvenSlider() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void sliderValueChanged (juce::Slider* changedSlider) override;

    juce::Slider* slider;
    int captionWidth = 0;
    // The captions keep the mode's middle colours whatever the blend, BLOOM included.
    PaletteFollower palette;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OddEvenSlider)
};
