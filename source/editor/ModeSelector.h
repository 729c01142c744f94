#pragma once

#include "dsp/SaturationMode.h"
#include "editor/PaletteFollower.h"
#include "editor/SaturationPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The "MODE" heading and one button per saturation mode. A click writes "saturationMode"; the selected
    button is shown by colour alone and always follows the parameter, whoever changed it. Each
    button's component ID is its mode's name; the heading's is "heading". */
class ModeSelector : public juce::Component,
                     private juce::Button::Listener
{
public:
    /** Flat rounded buttons with a soft top-lit outline. */
    class ModernButtonLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    };

    using TooltipMouseListener = SaturationPanel::TooltipMouseListener;

    ModeSelector (juce::AudioProcessorValueTreeState& state, SaturationPanel* tooltipPanel);
    ~ModeSelector() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void buttonClicked (juce::Button* button) override;
    void updateModeColours();
    void updateButtonStates();
    void styleButton (juce::TextButton& button, bool selected);

    juce::AudioProcessorValueTreeState& valueTreeState;
    SaturationPanel* tooltipTarget;
    ModernButtonLookAndFeel buttonLookAndFeel;
    std::array<juce::TextButton, numSaturationModes> modeButtons;
    juce::Label modeLabel;
    std::array<TooltipMouseListener, numSaturationModes> tooltipListeners;
    PaletteFollower palette;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModeSelector)
};
