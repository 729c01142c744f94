#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Shows which control of a window has the keyboard focus, the way browsers show focus-visible:
    only once a key has been pressed in the window (Tab moving the focus, an arrow stepping a
    control), and no longer after the next mouse press anywhere. A mouse user never sees it, so
    the window's pixels stay what they are without it.

    It lies over the whole window as its topmost child, takes no mouse clicks and no focus, and
    is hidden whenever it shows nothing. Message thread only.
*/
class FocusOutline : public juce::Component,
                     private juce::FocusChangeListener,
                     private juce::KeyListener
{
public:
    /** Over the given window, which must outlive it. */
    explicit FocusOutline (juce::Component& window);
    ~FocusOutline() override;

    /** Listens to the keys of the window's controls; call once they are all in the window. */
    void watchControls();

    void setOutlineColour (juce::Colour colour);

    /** The outlined control, or nullptr while nothing is shown. */
    juce::Component* getOutlinedComponent() const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void parentHierarchyChanged() override;
    using juce::Component::keyPressed;

private:
    void globalFocusChanged (juce::Component* focused) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void listenTo (juce::Component& component);
    void follow (juce::Component* focused);

    juce::Component& window;
    juce::Array<juce::Component::SafePointer<juce::Component>> listenedTo;
    juce::Component::SafePointer<juce::Component> outlined;
    bool keyboardInUse = false;
    juce::Colour colour { juce::Colours::white };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FocusOutline)
};
