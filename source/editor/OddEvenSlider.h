#pragma once

#include "editor/CoalescedUpdate.h"
#include "editor/ModePalette.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The frame of the odd/even blend slider: lays the slider out between the captions "soft" and
    "hard" and draws them in the text colour of the current mode. The slider itself is owned
    and attached by the saturation panel and drawn by the look-and-feel. */
class OddEvenSlider : public juce::Component,
                      private juce::Slider::Listener,
                      private juce::AudioProcessorValueTreeState::Listener
{
public:
    OddEvenSlider (juce::Slider* sliderToFrame, juce::AudioProcessorValueTreeState& state);
    ~OddEvenSlider() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    int getCaptionWidth() const { return captionWidth; }
    juce::Colour getCaptionColour() const { return palette.text; }

private:
    void sliderValueChanged (juce::Slider* changedSlider) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void updateColours();

    juce::Slider* slider;
    juce::AudioProcessorValueTreeState& valueTreeState;
    int captionWidth = 0;
    ModePalette palette;
    bool lastAppliedTheme = false;
    CoalescedUpdate colourUpdate { [this] { updateColours(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OddEvenSlider)
};
