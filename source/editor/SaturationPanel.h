#pragma once

#include "editor/Glow.h"
#include "editor/OddEvenSlider.h"
#include "editor/PaletteFollower.h"
#include "editor/ParameterSlider.h"
#include "editor/SaturationVisualizer.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The upper, always visible part of the editor: title, theme button, the curve display with
    the saturation knob over it, the odd/even slider, the tooltip line and the button that opens
    and closes the more-control section. The children's component IDs are "themeButton",
    "moreControlButton", "visualizer", "saturationKnob", "oddEvenSlider" (which holds the
    odd/even control, "slider"), "glow" and "tooltip". */
class SaturationPanel : public juce::Component,
                        private juce::Slider::Listener,
                        private juce::Button::Listener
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

    // The editor resizes itself when this button is clicked.
    juce::TextButton moreControlButton;

private:
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    void updateColours();
    void updateMoreControlButtonText();
    void updateThemeButtonText();
    void updateSaturationVisuals();

    juce::TextButton themeButton;
    std::atomic<float>* moreControlValue = nullptr;
    juce::AudioProcessorValueTreeState& valueTreeState;
    SaturationVisualizer visualizer;
    ParameterSlider oddEvenMixSlider;
    ParameterSlider saturationKnob;
    OddEvenSlider oddEvenSlider;
    MoreControlButtonLookAndFeel moreControlButtonLookAndFeel;
    ThemeButtonLookAndFeel themeButtonLookAndFeel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> oddEvenMixAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> saturationAttachment;
    Glow glow;
    juce::Label tooltipLabel;
    TooltipMouseListener saturationTooltip;
    TooltipMouseListener oddEvenMixTooltip;
    PaletteFollower palette;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaturationPanel)
};
