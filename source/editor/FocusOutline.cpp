#include "editor/FocusOutline.h"

namespace
{
// Two pixels clear of the control, two pixels wide: apart from the knob's own edge.
constexpr float gap = 2.0f;
constexpr float thickness = 2.0f;
constexpr float cornerSize = 4.0f;
} // namespace

FocusOutline::FocusOutline (juce::Component& windowToWatch)
    : window (windowToWatch)
{
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    setVisible (false);

    auto& desktop = juce::Desktop::getInstance();
    desktop.addFocusChangeListener (this);
    desktop.addGlobalMouseListener (this);
}

FocusOutline::~FocusOutline()
{
    auto& desktop = juce::Desktop::getInstance();
    desktop.removeGlobalMouseListener (this);
    desktop.removeFocusChangeListener (this);

    for (auto& component : listenedTo)
        if (component != nullptr)
            component->removeKeyListener (this);
}

void FocusOutline::watchControls()
{
    listenTo (window);

    std::function<void (juce::Component&)> visit = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (child == this)
                continue;

            if (child->getWantsKeyboardFocus())
                listenTo (*child);

            visit (*child);
        }
    };
    visit (window);
}

void FocusOutline::setOutlineColour (juce::Colour newColour)
{
    colour = newColour;

    if (isVisible())
        repaint();
}

juce::Component* FocusOutline::getOutlinedComponent() const
{
    return isVisible() ? outlined.getComponent() : nullptr;
}

void FocusOutline::paint (juce::Graphics& g)
{
    if (outlined == nullptr)
        return;

    const auto area = getLocalArea (outlined, outlined->getLocalBounds()).toFloat().expanded (gap + thickness / 2.0f);
    g.setColour (colour);
    g.drawRoundedRectangle (area, cornerSize, thickness);
}

// The desktop calls this for a press anywhere: the mouse is in use again.
void FocusOutline::mouseDown (const juce::MouseEvent&)
{
    keyboardInUse = false;
    follow (nullptr);
}

// A window that holds this one, such as the standalone program's, sees the keys nothing inside
// takes, such as the first Tab while no control has the focus.
void FocusOutline::parentHierarchyChanged()
{
    if (auto* top = window.getTopLevelComponent(); top != &window)
        listenTo (*top);
}

void FocusOutline::globalFocusChanged (juce::Component* focused)
{
    follow (keyboardInUse ? focused : nullptr);
}

bool FocusOutline::keyPressed (const juce::KeyPress&, juce::Component*)
{
    keyboardInUse = true;

    // Tab moves the focus after this; the focus listener then follows it.
    follow (juce::Component::getCurrentlyFocusedComponent());
    return false;
}

void FocusOutline::listenTo (juce::Component& component)
{
    for (auto& known : listenedTo)
        if (known == &component)
            return;

    component.addKeyListener (this);
    listenedTo.add (&component);
}

void FocusOutline::follow (juce::Component* focused)
{
    const auto inWindow = focused != nullptr && focused != &window && window.isParentOf (focused);
    outlined = inWindow ? focused : nullptr;
    setVisible (inWindow);

    if (inWindow)
    {
        toFront (false);
        repaint();
    }
}
