#pragma once

#include "editor/CoalescedUpdate.h"
#include "editor/Glow.h"
#include "editor/ModePalette.h"
#include "editor/OddEvenSlider.h"
#include "editor/ParameterSlider.h"
#include "editor/SaturationVisualizer.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The upper, always visible part of the editor: title, theme button, the curve display with
    the saturation knob over it, the odd/even slider, the tooltip line and the button that opens
    and closes the more-control section. */
class SaturationPanel : public juce::Component,
                        private juce::Slider::Listener,
                        private juce::Button::Listener,
                        private juce::AudioProcessorValueTreeState::Listener
{
public:
    /** Outline button with a faint fill under the mouse. */
    class ThemeButtonLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        ThemeButtonLookAndFeel();
        void setColours (juce::Colour text, juce::Colour outline);
        void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        juce::Colour textColour;
        juce::Colour outlineColour;
    };

    /** Transparent at rest, filled under the mouse. */
    class MoreControlButtonLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        MoreControlButtonLookAndFeel();
        void setColours (juce::Colour text, juce::Colour hover);
        void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        juce::Colour textColour;
        juce::Colour hoverColour;
    };

    /** Shows a control's text in the panel's tooltip line while the mouse is over the control. */
    class TooltipMouseListener : public juce::MouseListener
    {
    public:
        TooltipMouseListener (SaturationPanel* targetPanel, juce::String tooltipText);
        void mouseEnter (const juce::MouseEvent& event) override;
        void mouseExit (const juce::MouseEvent& event) override;

    private:
        SaturationPanel* target;
        juce::String text;
    };

    explicit SaturationPanel (juce::AudioProcessorValueTreeState& state);
    ~SaturationPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Members in construction order. The children that the editor, the tooltip listeners of the
    // other panels and the tests reach are public.
    juce::TextButton moreControlButton;
    juce::TextButton themeButton;

private:
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void updateColours();
    void updateMoreControlButtonText();
    void updateThemeButtonText();
    void updateSaturationVisuals();

    std::atomic<float>* moreControlValue = nullptr;
    juce::AudioProcessorValueTreeState& valueTreeState;

public:
    SaturationVisualizer visualizer;
    ParameterSlider oddEvenMixSlider;
    ParameterSlider saturationKnob;
    OddEvenSlider oddEvenSlider;

private:
    MoreControlButtonLookAndFeel moreControlButtonLookAndFeel;
    ThemeButtonLookAndFeel themeButtonLookAndFeel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> oddEvenMixAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> saturationAttachment;

public:
    Glow glow;

private:
    ModePalette palette;
    bool lastAppliedTheme = false;

public:
    juce::Label tooltipLabel;

private:
    TooltipMouseListener saturationTooltip;
    TooltipMouseListener oddEvenMixTooltip;
    CoalescedUpdate colourUpdate { [this] { updateColours(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaturationPanel)
};
