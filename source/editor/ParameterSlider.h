#pragma once

#include "core/ParameterUnits.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** The slider behind every knob and slider of the editor. It is attached to its parameter like
    any slider and draws exactly as one; what it adds is the handling a host and a user expect
    of a parameter control:

    - a press changes nothing: the value moves only once the mouse is really dragged, so a
      click, or each click of a double-click, leaves no gesture behind;
    - a double-click returns the parameter to its default in one gesture (begin, set, end);
    - dragging with Shift held moves the value ten times more finely, without a jump when Shift
      is pressed or released mid-drag; a linear slider follows the mouse without jumping to
      the press position;
    - it takes keyboard focus on click; the arrow keys move it (finer with Shift), each press
      one gesture;
    - for assistive technology its title is the parameter's name and its value text carries
      the unit ("120 Hz", "-3.5 dB", "63 %"). Nothing of this is drawn.

    The mouse wheel is the framework's: small steps, each one gesture.
*/
class ParameterSlider : public juce::Slider
{
public:
    ParameterSlider();

    /** Names the control after its parameter and gives its value text the parameter's unit: a
        proportion as percent, decibels or hertz. */
    void describe (const juce::AudioProcessorValueTreeState& state, const juce::String& parameterID);

    juce::String getTextFromValue (double value) override;
    double getValueFromText (const juce::String& text) override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    /** Share of a drag, or of an arrow-key step, that remains with Shift held. */
    static constexpr double fineFactor = 0.1;

    /** An arrow key's step as a proportion of the travel. */
    static constexpr double keyStep = 0.02;

private:
    bool isSameValue (double a, double b) const;
    double snapToInterval (double value) const;
    void moveByProportion (double delta);

    ParameterUnits::Unit unit = ParameterUnits::Unit::proportion;
    std::optional<juce::MouseEvent> pendingPress;
    juce::Point<float> lastMousePosition;
    juce::Point<float> dragPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterSlider)
};
