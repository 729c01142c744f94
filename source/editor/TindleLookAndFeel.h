#pragma once

#include "editor/ModePalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The process-wide colour theme: false (dark) until the user's stored choice is read (see
    ThemePreference), never part of the plug-in's state. Shared by every editor in the process;
    read and written on the message thread only. */
extern bool lightTheme;

/** The editor-wide look-and-feel: flat rotary knobs with a white pointer, the linear slider in
    the mode's slider colour, and the mode palettes of both themes. */
class TindleLookAndFeel : public juce::LookAndFeel_V4
{
public:
    static inline const juce::Colour defaultSliderColour { 0xFF64E6FF };
    static inline const juce::Colour defaultKnobColour { 0xFFB478FF };
    static inline const juce::Colour defaultTextColour { 0xFF78F0FF };

    TindleLookAndFeel();

    /** The palette of the mode with the given index (see SaturationMode; an index outside the
        modes is SOFT) in the current theme. In BLOOM the colours slide with the odd/even value from 0 to 1. */
    static ModePalette getModePalette (int modeIndex, float oddEvenValue);

    void setColours (juce::Colour slider, juce::Colour knob, juce::Colour text);

    juce::Colour getSliderColour() const { return sliderColour; }
    juce::Colour getKnobColour() const { return knobColour; }
    juce::Colour getTextColour() const { return textColour; }

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox& box) override;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle style, juce::Slider& slider) override;
    int getSliderThumbRadius (juce::Slider& slider) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider& slider) override;

private:
    juce::Colour sliderColour;
    juce::Colour knobColour;
    juce::Colour textColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TindleLookAndFeel)
};
