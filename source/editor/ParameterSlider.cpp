#include "editor/ParameterSlider.h"

#include <cmath>

namespace
{
// Longer than any parameter name, so none is cut short.
constexpr int maximumNameLength = 100;

// Decibels are read to the parameters' resolution of a hundredth, without trailing zeros.
juce::String decibelText (double value)
{
    auto text = juce::String (value, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return (text == "-0" ? juce::String ("0") : text) + " " + ParameterUnits::symbolOf (ParameterUnits::Unit::decibels);
}
} // namespace

ParameterSlider::ParameterSlider()
{
    setWantsKeyboardFocus (true);
    // A linear slider drags from wherever it is grabbed instead of jumping to the press, so a
    // press alone never changes the value.
    setSliderSnapsToMousePosition (false);
}

void ParameterSlider::describe (const juce::AudioProcessorValueTreeState& state, const juce::String& parameterID)
{
    unit = ParameterUnits::of (parameterID);

    if (const auto* parameter = state.getParameter (parameterID))
        setTitle (parameter->getName (maximumNameLength));
}

juce::String ParameterSlider::getTextFromValue (double value)
{
    switch (unit)
    {
        case ParameterUnits::Unit::none:
        case ParameterUnits::Unit::proportion:
            return juce::String (juce::roundToInt (value * 100.0)) + " %";
        case ParameterUnits::Unit::decibels:
            return decibelText (value);
        case ParameterUnits::Unit::hertz:
            return juce::String (juce::roundToInt (value)) + " " + ParameterUnits::symbolOf (unit);
    }

    return {};
}

double ParameterSlider::getValueFromText (const juce::String& text)
{
    // The number leads the text; the unit after it is optional.
    const auto number = text.trim().getDoubleValue();
    return unit == ParameterUnits::Unit::proportion ? number / 100.0 : number;
}

void ParameterSlider::mouseDown (const juce::MouseEvent& event)
{
    // The press reaches the slider only when a drag begins: the slider opens its gesture there.
    pendingPress.emplace (event);
    lastMousePosition = event.position;
    dragPosition = event.position;
}

void ParameterSlider::mouseDrag (const juce::MouseEvent& event)
{
    // The slider is handed a mouse that moves only a tenth as far while Shift is held.
    const auto movement = event.position - lastMousePosition;
    lastMousePosition = event.position;
    dragPosition += movement * static_cast<float> (event.mods.isShiftDown() ? fineFactor : 1.0);

    if (pendingPress.has_value())
    {
        if (! event.mouseWasDraggedSinceMouseDown())
            return;

        juce::Slider::mouseDown (*pendingPress);
        pendingPress.reset();
    }

    juce::Slider::mouseDrag (event.withNewPosition (dragPosition));
}

void ParameterSlider::mouseUp (const juce::MouseEvent& event)
{
    // Only a press that became a drag has a gesture for the slider to close.
    const auto dragged = ! pendingPress.has_value();
    pendingPress.reset();

    if (dragged)
        juce::Slider::mouseUp (event);
}

void ParameterSlider::mouseDoubleClick (const juce::MouseEvent& event)
{
    // A value already at its default would give the host an empty gesture.
    if (! isSameValue (getValue(), getDoubleClickReturnValue()))
        juce::Slider::mouseDoubleClick (event);
}

bool ParameterSlider::keyPressed (const juce::KeyPress& key)
{
    if (key.getModifiers().withoutFlags (juce::ModifierKeys::shiftModifier).isAnyModifierKeyDown())
        return false;

    const auto direction = [&key]
    {
        if (key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::rightKey))
            return 1;

        if (key.isKeyCode (juce::KeyPress::downKey) || key.isKeyCode (juce::KeyPress::leftKey))
            return -1;

        return 0;
    }();

    if (direction == 0)
        return false;

    moveByProportion (direction * keyStep * (key.getModifiers().isShiftDown() ? fineFactor : 1.0));
    return true;
}

bool ParameterSlider::isSameValue (double a, double b) const
{
    // The parameters hold single-precision values: anything closer is the same setting.
    constexpr double resolution = 1.0e-6;
    return std::abs (a - b) <= resolution * (getMaximum() - getMinimum());
}

double ParameterSlider::snapToInterval (double value) const
{
    const auto interval = getInterval();
    const auto snapped = interval > 0.0 ? getMinimum() + interval * std::round ((value - getMinimum()) / interval) : value;
    return juce::jlimit (getMinimum(), getMaximum(), snapped);
}

void ParameterSlider::moveByProportion (double delta)
{
    const auto current = getValue();
    const auto proportion = juce::jlimit (0.0, 1.0, valueToProportionOfLength (current) + delta);
    auto target = snapToInterval (proportionOfLengthToValue (proportion));

    // A step finer than the parameter's resolution still moves it by one interval.
    if (isSameValue (target, current))
        target = snapToInterval (current + (delta > 0.0 ? getInterval() : -getInterval()));

    if (isSameValue (target, current))
        return;

    const ScopedDragNotification gesture (*this);
    setValue (target, juce::sendNotificationSync);
}

void ParameterSlider::resized()
{
    juce::Slider::resized();

    // A linear slider's thumb follows the mouse one to one over the length of its track.
    if (! isRotary() && ! isBar())
    {
        const auto track = std::abs (getPositionOfValue (getMaximum()) - getPositionOfValue (getMinimum()));
        setMouseDragSensitivity (juce::jmax (1, juce::roundToInt (track)));
    }
}
