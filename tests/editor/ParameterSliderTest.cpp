#include "EditorTestSupport.h"

#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "editor/FocusOutline.h"
#include "editor/ParameterSlider.h"
#include "editor/TindleLookAndFeel.h"
#include "editor/TindleSaturatorAudioProcessorEditor.h"

#include <set>

using editor_testing::setParameter;

namespace
{
using Editor = TindleSaturatorAudioProcessorEditor;

/** What a host hears of the parameters: gesture starts and ends, and every value, in order. */
class HostRecord : private juce::AudioProcessorParameter::Listener
{
public:
    // A begin and an end carry no value and hold 0 there; a value event holds the normalised one,
    // from 0 to 1.
    struct Event
    {
        enum class Kind { begin, value, end };

        Kind kind;
        int index;
        float value;
    };

    // Registers a raw pointer with each parameter, so the processor has to outlive the record,
    // whose destructor takes the pointers out again.
    explicit HostRecord (juce::AudioProcessor& processorToWatch)
        : processor (processorToWatch)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~HostRecord() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void clear() { events.clear(); }

    /** The events as one word each: "begin value end". */
    juce::String kinds() const
    {
        juce::StringArray words;
        for (const auto& event : events)
            words.add (event.kind == Event::Kind::begin ? "begin" : event.kind == Event::Kind::value ? "value" : "end");
        return words.joinIntoString (" ");
    }

    /** True when every event concerns the parameter of this index. */
    bool onlyConcerns (int index) const
    {
        // An empty record passes as well, so the tests pair this with kinds() or isOneGesture().
        return std::all_of (events.begin(), events.end(), [index] (const Event& event) { return event.index == index; });
    }

    /** One gesture: a begin, at least one value, an end, and nothing else. */
    bool isOneGesture() const
    {
        const auto count = [this] (Event::Kind kind)
        { return std::count_if (events.begin(), events.end(), [kind] (const Event& event) { return event.kind == kind; }); };

        // The size test comes first because front() and back() need an element. With the single
        // begin at the front and the single end at the back, a third event can only be a value:
        // "begin value value end" passes, "begin end" fails.
        return events.size() >= 3 && events.front().kind == Event::Kind::begin && events.back().kind == Event::Kind::end
               && count (Event::Kind::begin) == 1 && count (Event::Kind::end) == 1;
    }

    std::vector<Event> events;

private:
    void parameterValueChanged (int index, float newValue) override { events.push_back ({ Event::Kind::value, index, newValue }); }

    void parameterGestureChanged (int index, bool starting) override
    {
        events.push_back ({ starting ? Event::Kind::begin : Event::Kind::end, index, 0.0f });
    }

    juce::AudioProcessor& processor;
};

/** Sends mouse, wheel and key events to a window's peer, as the windowing system does: the
    modifier keys held are in the framework's current modifiers, and later events get later
    times. Separate actions lie a second apart, so they never merge into a double-click. */
class Pointer
{
public:
    explicit Pointer (juce::Component& windowToDrive)
        : window (windowToDrive)
    {
    }

    // The current modifiers are static in the framework, so a key or button still held would carry
    // over into the next test.
    ~Pointer() { juce::ModifierKeys::currentModifiers = {}; }

    void press (juce::Point<int> at, bool shift = false)
    {
        time += 1000;
        send (at, buttonDown (shift));
    }

    void dragTo (juce::Point<int> at, bool shift = false)
    {
        // In small steps, as a real drag arrives.
        const auto start = position;
        // One step for about every 5 pixels: 100 pixels make 20 steps, while 2 pixels round to 0
        // and are raised to one, so the move is still sent. The start is kept apart because each
        // send() overwrites position; multiplying before dividing makes the last step land exactly
        // on the target.
        const auto steps = juce::jmax (1, juce::roundToInt (static_cast<float> (start.getDistanceFrom (at)) / 5.0f));
        for (int i = 1; i <= steps; ++i)
            send (start + (at - start) * i / steps, buttonDown (shift));
    }

    // Modifiers without the left button are what tell the peer that it was let go; the position is
    // where the last event left the mouse.
    void release (bool shift = false) { send (position, shift ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys()); }

    void click (juce::Point<int> at)
    {
        press (at);
        release();
    }

    void doubleClick (juce::Point<int> at)
    {
        click (at);
        // Sent directly, since press() would add a second. Counted from the start of the action,
        // the first press comes at 1010 ms and this one at 1030, near enough to join into a
        // double-click.
        send (at, buttonDown (false));
        release();
    }

    void drag (juce::Point<int> from, juce::Point<int> to, bool shift = false)
    {
        press (from, shift);
        dragTo (to, shift);
        release (shift);
    }

    /** One notch of a mouse wheel, as the X11 peer reports it; negative turns down. */
    void wheel (juce::Point<int> at, int notches)
    {
        time += 1000;
        // The mouse first moves there with no button held, and the wheel turns a millisecond
        // later. One notch is a delta of 50/256, about 0.195, and -2 notches arrive as a single
        // event of about -0.39.
        send (at, {});
        juce::MouseWheelDetails details {};
        details.deltaY = static_cast<float> (notches) * 50.0f / 256.0f;
        window.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), ++time, details);
    }

    bool key (int keyCode, bool shift = false)
    {
        const auto modifiers = shift ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();
        // Set for the length of the call, since code that handles the key may ask for the current
        // modifiers instead of reading the key press. The result tells whether the key was used.
        juce::ModifierKeys::currentModifiers = modifiers;
        const auto used = window.getPeer()->handleKeyPress (juce::KeyPress (keyCode, modifiers, 0));
        juce::ModifierKeys::currentModifiers = {};
        return used;
    }

    /** Takes the mouse out of the window. */
    void leave() { send ({ -10, -10 }, {}); }

private:
    static juce::ModifierKeys buttonDown (bool shift)
    {
        return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | (shift ? juce::ModifierKeys::shiftModifier : 0));
    }

    void send (juce::Point<int> at, juce::ModifierKeys modifiers)
    {
        position = at;
        juce::ModifierKeys::currentModifiers = modifiers;
        time += 10;
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), modifiers,
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, time);
    }

    juce::Component& window;
    juce::Point<int> position;
    // Later than every event the window has seen before.
    juce::int64 time = juce::Time::currentTimeMillis() + 10'000'000;
};

struct Control
{
    const char* name;
    const juce::String& parameterID;
    // The control's component ID; the small knobs go by their parameter's ID.
    const char* componentID;
    // Which way the control is dragged to raise its value.
    juce::Point<int> upward;

    ParameterSlider& slider (Editor& editor) const
    {
        return editor_testing::findChild<ParameterSlider> (editor, componentID != nullptr ? juce::String (componentID) : parameterID);
    }
};

// The focus tests start from controls[0], the saturation knob, and the mid-drag shift test looks
// entries up by name, so both the first place and the names matter. Screen coordinates grow
// downwards, so { 0, -1 } means that a knob rises when the mouse moves up.
const Control controls[] = {
    { "saturation knob", ParamIDs::saturation, "saturationKnob", { 0, -1 } },
    { "odd/even slider", ParamIDs::oddEvenMix, "slider", { 1, 0 } },
    { "Mix knob", ParamIDs::mix, nullptr, { 0, -1 } },
    { "Tone knob", ParamIDs::tone, nullptr, { 0, -1 } },
    { "Width knob", ParamIDs::width, nullptr, { 0, -1 } },
    { "Glue knob", ParamIDs::analog, nullptr, { 0, -1 } },
    { "Output knob", ParamIDs::output, nullptr, { 0, -1 } },
    { "Hi-Pass knob", ParamIDs::hiPassFreq, nullptr, { 0, -1 } },
    { "Lo-Pass knob", ParamIDs::lowPassFreq, nullptr, { 0, -1 } },
};

/** The real editor of a fresh processor, on screen in the "MORE CONTROL" layout. */
class ParameterSliderTest : public editor_testing::DarkThemeTest
{
protected:
    juce::RangedAudioParameter& parameter (const Control& control) { return *processor.apvts.getParameter (control.parameterID); }

    float normalised (const Control& control) { return parameter (control).getValue(); }

    // HostRecord hears this as a value event of its own, so a test that judges events calls
    // host.clear() after it.
    void setNormalised (const Control& control, float value) { parameter (control).setValueNotifyingHost (value); }

    int indexOf (const Control& control) { return parameter (control).getParameterIndex(); }

    juce::Point<int> centreOf (const Control& control)
    {
        auto& slider = control.slider (*editor);
        return editor->getLocalPoint (&slider, slider.getLocalBounds().getCentre());
    }

    // The order of declaration matters: the editor needs the processor, and the screen, the
    // pointer and the record each need one of the two. Destruction runs backwards, so the record
    // takes its listeners off while the parameters still exist, and the editor goes before its
    // processor.
    TindleSaturatorAudioProcessor processor;
    std::unique_ptr<Editor> editor { dynamic_cast<Editor*> (processor.createEditor()) };
    editor_testing::OnScreen screen { *editor };
    Pointer pointer { *editor };
    HostRecord host { processor };
};
} // namespace

TEST_F (ParameterSliderTest, doubleClickReturnsEachControlToItsDefaultInOneGesture)
{
    for (const auto& control : controls)
    {
        setNormalised (control, 0.8f);
        host.clear();

        pointer.doubleClick (centreOf (control));

        // A single value event also shows that the first click of the pair changes nothing on its
        // own.
        EXPECT_EQ (host.kinds(), "begin value end") << control.name;
        EXPECT_TRUE (host.onlyConcerns (indexOf (control))) << control.name;
        EXPECT_FLOAT_EQ (normalised (control), parameter (control).getDefaultValue()) << control.name;

        // At its default already, a double-click tells the host nothing.
        host.clear();
        pointer.doubleClick (centreOf (control));
        EXPECT_EQ (host.kinds(), "") << control.name;
    }
}

TEST_F (ParameterSliderTest, aPressWithoutADragChangesNothing)
{
    for (const auto& control : controls)
    {
        setNormalised (control, 0.3f);
        // Read back, not taken as 0.3, because a parameter may snap to its own steps and the
        // comparison at the end is exact.
        const auto before = normalised (control);
        host.clear();

        // A click off the centre, where a slider would jump to; then a press that trembles by
        // less than a drag.
        const auto centre = centreOf (control);
        pointer.click (centre + control.upward * 15);
        pointer.press (centre);
        pointer.dragTo (centre + control.upward * 2);
        pointer.release();

        EXPECT_EQ (host.kinds(), "") << control.name;
        EXPECT_EQ (normalised (control), before) << control.name;
    }
}

TEST_F (ParameterSliderTest, aDragIsOneGestureAndShiftMakesItTenTimesFiner)
{
    for (const auto& control : controls)
    {
        const auto dragBy = [&] (bool shift)
        {
            setNormalised (control, 0.3f);
            host.clear();
            const auto centre = centreOf (control);
            pointer.drag (centre, centre + control.upward * 100, shift);
            EXPECT_TRUE (host.isOneGesture()) << control.name << " " << host.kinds();
            EXPECT_TRUE (host.onlyConcerns (indexOf (control))) << control.name;
            return normalised (control) - 0.3f;
        };

        const auto coarse = dragBy (false);
        const auto fine = dragBy (true);

        // Starting at 0.3 leaves 0.7 of the travel for the drag. The tolerance accepts a ratio
        // from 7.5 to 12.5: a coarse change of 0.4 asks for a fine one between about 0.032 and
        // 0.053, which leaves room for parameters that move in steps.
        EXPECT_GT (coarse, 0.3f) << control.name;
        EXPECT_GT (fine, 0.0f) << control.name;
        EXPECT_NEAR (coarse / fine, 10.0f, 2.5f) << control.name << ": " << coarse << " and " << fine;
    }
}

TEST_F (ParameterSliderTest, shiftPressedOrReleasedMidDragContinuesFromTheValueReached)
{
    for (const auto* name : { "saturation knob", "odd/even slider", "Lo-Pass knob" })
    {
        const auto& control = *std::find_if (std::begin (controls), std::end (controls),
                                             [name] (const Control& c) { return juce::String (c.name) == name; });
        setNormalised (control, 0.2f);
        host.clear();

        const auto centre = centreOf (control);
        pointer.press (centre);
        pointer.dragTo (centre + control.upward * 40);
        const auto coarse = normalised (control) - 0.2f;
        // Three stretches of 40 pixels: plain, with shift, plain. If the first raises the value by
        // 0.15, the second adds a tenth of that, for 0.165, and the third another 0.15, for 0.315.
        // A slider that measured from the press again would jump to three times the first stretch,
        // 0.45.
        pointer.dragTo (centre + control.upward * 80, true);
        const auto withFine = normalised (control) - 0.2f;
        pointer.dragTo (centre + control.upward * 120);
        const auto afterwards = normalised (control) - 0.2f;
        pointer.release();

        EXPECT_NEAR (withFine, coarse * 1.1f, 0.02f) << name;
        EXPECT_NEAR (afterwards, coarse * 2.1f, 0.03f) << name;
        EXPECT_TRUE (host.isOneGesture()) << name << " " << host.kinds();
    }
}

TEST_F (ParameterSliderTest, eachWheelNotchIsASmallStepInItsOwnGesture)
{
    for (const auto& control : controls)
    {
        setNormalised (control, 0.5f);
        host.clear();

        pointer.wheel (centreOf (control), 1);
        const auto up = normalised (control) - 0.5f;
        EXPECT_EQ (host.kinds(), "begin value end") << control.name;
        EXPECT_TRUE (host.onlyConcerns (indexOf (control))) << control.name;

        host.clear();
        // This turn starts from the raised value but is measured from 0.5, so it passes only if
        // two notches down outrun the one up. Both notches arrive in one event, hence a single
        // gesture.
        pointer.wheel (centreOf (control), -2);
        const auto down = 0.5f - normalised (control);
        EXPECT_EQ (host.kinds(), "begin value end") << control.name;

        EXPECT_GT (up, 0.0f) << control.name;
        EXPECT_LE (up, 0.05f) << control.name;
        EXPECT_GT (down, 0.0f) << control.name;
        EXPECT_LE (down, 0.1f) << control.name;
    }
}

TEST_F (ParameterSliderTest, aClickTakesFocusAndTheArrowKeysStepInGestures)
{
    struct Key
    {
        int code;
        bool shift;
        // The sign that turns a step in the expected direction into a positive number: the left
        // key taking 0.5 to 0.48 gives -0.02 times -1, so 0.02.
        float direction;
    };
    const Key keys[] = { { juce::KeyPress::upKey, false, 1.0f },     { juce::KeyPress::rightKey, false, 1.0f },
                         { juce::KeyPress::downKey, false, -1.0f },  { juce::KeyPress::leftKey, false, -1.0f },
                         { juce::KeyPress::upKey, true, 1.0f },      { juce::KeyPress::downKey, true, -1.0f } };

    for (const auto& control : controls)
    {
        pointer.click (centreOf (control));
        ASSERT_TRUE (control.slider (*editor).hasKeyboardFocus (false)) << control.name;

        for (const auto& key : keys)
        {
            setNormalised (control, 0.5f);
            host.clear();
            EXPECT_TRUE (pointer.key (key.code, key.shift)) << control.name;

            const auto step = (normalised (control) - 0.5f) * key.direction;
            EXPECT_EQ (host.kinds(), "begin value end") << control.name << " " << key.code;
            EXPECT_TRUE (host.onlyConcerns (indexOf (control))) << control.name;
            if (key.shift)
            {
                EXPECT_TRUE (step > 0.0f && step <= 0.011f) << control.name << " fine step " << step;
            }
            else
            {
                EXPECT_NEAR (step, 0.02f, 0.006f) << control.name;
            }
        }

        // At the end of the travel a key has nothing to move, and tells the host nothing.
        setNormalised (control, 1.0f);
        host.clear();
        pointer.key (juce::KeyPress::upKey);
        EXPECT_EQ (host.kinds(), "") << control.name;
    }
}

TEST_F (ParameterSliderTest, theTabKeyReachesEveryControl)
{
    pointer.click (centreOf (controls[0]));
    // Holds the components themselves, so a slider counts only when it has the focus itself and
    // not through a child; a second trip round adds nothing.
    std::set<const juce::Component*> reached;

    // Around the window and back: the buttons lie on the way too.
    for (int i = 0; i < 40; ++i)
    {
        EXPECT_TRUE (pointer.key (juce::KeyPress::tabKey));
        reached.insert (juce::Component::getCurrentlyFocusedComponent());
    }

    for (const auto& control : controls)
        EXPECT_EQ (reached.count (&control.slider (*editor)), 1u) << control.name;
}

TEST_F (ParameterSliderTest, theMoreControlButtonLeavesTheFocusWithTheControl)
{
    const auto& knob = controls[0];
    pointer.click (centreOf (knob));
    ASSERT_TRUE (knob.slider (*editor).hasKeyboardFocus (false));

    auto& button = editor_testing::findChild (*editor, "moreControlButton");
    // The first click closes the layout to 400 and the second opens it to 545. The button's place
    // is worked out anew each time, after the height has changed.
    for (const auto height : { 400, 545 })
    {
        pointer.click (editor->getLocalPoint (&button, button.getLocalBounds().getCentre()));
        EXPECT_EQ (editor->getHeight(), height);
        EXPECT_TRUE (knob.slider (*editor).hasKeyboardFocus (false));

        setNormalised (knob, 0.5f);
        pointer.key (juce::KeyPress::upKey);
        EXPECT_NEAR (normalised (knob), 0.52f, 1.0e-4f) << height;
    }
}

TEST_F (ParameterSliderTest, assistiveTechnologyReadsEachControlsNameAndValueWithItsUnit)
{
    struct Case
    {
        const juce::String& parameterID;
        const char* title;
        float value;
        const char* text;
    };
    // Values are the parameters' own, not normalised: 0.63 reads as 63 % and 1.5 as 150 %, while
    // decibels and hertz are read as they are, without trailing zeros, so 10.0 gives 10 dB.
    const Case cases[] = {
        { ParamIDs::saturation, "Saturation", 0.63f, "63 %" },
        { ParamIDs::oddEvenMix, "Odd/Even Mix", 0.05f, "5 %" },
        { ParamIDs::mix, "Mix", 1.0f, "100 %" },
        { ParamIDs::tone, "Tone", -3.5f, "-3.5 dB" },
        { ParamIDs::tone, "Tone", 10.0f, "10 dB" },
        { ParamIDs::width, "Width", 1.5f, "150 %" },
        { ParamIDs::analog, "Analog", 0.15f, "15 %" },
        { ParamIDs::output, "Output", -12.25f, "-12.25 dB" },
        { ParamIDs::output, "Output", 0.0f, "0 dB" },
        { ParamIDs::hiPassFreq, "High Pass Frequency", 120.0f, "120 Hz" },
        { ParamIDs::lowPassFreq, "Low Pass Frequency", 8000.0f, "8000 Hz" },
    };

    for (const auto& c : cases)
    {
        // The same string object stands behind both references, so equal addresses mean the same
        // control. With copies in either table nothing would match, and the end of the table would
        // be dereferenced.
        const auto& control = *std::find_if (std::begin (controls), std::end (controls),
                                             [&c] (const Control& candidate) { return &candidate.parameterID == &c.parameterID; });
        setParameter (processor.apvts, c.parameterID, c.value);

        // JUCE creates a handler only for a component whose window has a native handle, so this
        // needs the editor on screen.
        auto* handler = control.slider (*editor).getAccessibilityHandler();
        ASSERT_NE (handler, nullptr) << control.name;
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider) << control.name;
        EXPECT_EQ (handler->getTitle(), c.title) << control.name;
        ASSERT_NE (handler->getValueInterface(), nullptr) << control.name;
        EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), c.text) << control.name;
    }
}

TEST_F (ParameterSliderTest, assistiveTechnologySetsAValueInItsUnitInOneGesture)
{
    struct Case
    {
        const juce::String& parameterID;
        const char* text;
        float value;
    };
    // The text is taken in the unit in which the value is shown: a percentage is divided by 100,
    // so 40 % becomes 0.4, and 175 without a unit becomes 1.75.
    const Case cases[] = { { ParamIDs::tone, "-6 dB", -6.0f }, { ParamIDs::mix, "40 %", 0.4f },
                           { ParamIDs::width, "175", 1.75f }, { ParamIDs::hiPassFreq, "250 Hz", 250.0f } };

    for (const auto& c : cases)
    {
        const auto& control = *std::find_if (std::begin (controls), std::end (controls),
                                             [&c] (const Control& candidate) { return &candidate.parameterID == &c.parameterID; });
        host.clear();

        control.slider (*editor).getAccessibilityHandler()->getValueInterface()->setValueAsString (c.text);

        EXPECT_NEAR (processor.apvts.getRawParameterValue (c.parameterID)->load(), c.value, 1.0e-3) << c.text;
        EXPECT_EQ (host.kinds(), "begin value end") << c.text;
    }
}

TEST_F (ParameterSliderTest, aFocusedControlDrawsNothingNew)
{
    // Taken before the first click, so no control has been given the focus by one yet. The later
    // pictures can match it because a click changes no value.
    const auto atRest = editor_testing::render (*editor);

    for (const auto& control : controls)
    {
        pointer.click (centreOf (control));
        ASSERT_TRUE (control.slider (*editor).hasKeyboardFocus (false)) << control.name;
        // Off the control, the tooltip line it showed is hidden again; the framework draws
        // focus outlines after the focus change, from the message loop.
        pointer.leave();
        editor_testing::dispatchPendingMessages();

        const auto focused = editor_testing::render (*editor);
        ASSERT_EQ (focused.getBounds(), atRest.getBounds());

        int differing = 0;
        for (int y = 0; y < focused.getHeight(); ++y)
            for (int x = 0; x < focused.getWidth(); ++x)
                differing += focused.getPixelAt (x, y) != atRest.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (differing, 0) << control.name;
    }
}

// The focus outline appears once the keyboard moves the focus and goes at the next mouse press;
// a mouse user sees exactly the pixels the window had without it.
TEST_F (ParameterSliderTest, theFocusOutlineShowsOnlyWhileTheKeyboardIsInUse)
{
    auto& outline = editor_testing::findChild<FocusOutline> (*editor, "focusOutline");
    const auto accent = TindleLookAndFeel::getModePalette (0, 0.5f).accent;

    // Focus given without a key, as a host may give it: nothing shows.
    controls[1].slider (*editor).grabKeyboardFocus();
    editor_testing::dispatchPendingMessages();
    EXPECT_EQ (outline.getOutlinedComponent(), nullptr);
    EXPECT_FALSE (outline.isVisible());

    pointer.click (centreOf (controls[0]));
    editor_testing::dispatchPendingMessages();
    ASSERT_TRUE (controls[0].slider (*editor).hasKeyboardFocus (false));
    EXPECT_FALSE (outline.isVisible());
    const auto byMouse = editor_testing::render (*editor);

    struct Step
    {
        int key;
        bool shift;
    };
    // Tab on, Tab on, Shift-Tab back: the outline is around whichever control has the focus.
    for (const auto& step : { Step { juce::KeyPress::tabKey, false }, Step { juce::KeyPress::tabKey, false },
                              Step { juce::KeyPress::tabKey, true } })
    {
        pointer.key (step.key, step.shift);
        editor_testing::dispatchPendingMessages();

        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        ASSERT_NE (focused, nullptr);
        ASSERT_NE (focused, &controls[0].slider (*editor));
        EXPECT_EQ (outline.getOutlinedComponent(), focused);

        // Two pixels clear of the control the two-pixel line runs, in the mode's accent colour.
        const auto image = editor_testing::render (*editor);
        const auto bounds = editor->getLocalArea (focused, focused->getLocalBounds());
        const auto onTheLine = juce::Point<int> (bounds.getCentreX(), bounds.getY() - 3);
        EXPECT_TRUE (editor_testing::coloursMatch (image.getPixelAt (onTheLine.x, onTheLine.y), accent))
            << focused->getComponentID() << " " << image.getPixelAt (onTheLine.x, onTheLine.y).toDisplayString (true);
        EXPECT_NE (image.getPixelAt (onTheLine.x, onTheLine.y), byMouse.getPixelAt (onTheLine.x, onTheLine.y));
    }

    // The next press takes it away, and the window is again exactly as the mouse left it.
    pointer.click (centreOf (controls[0]));
    editor_testing::dispatchPendingMessages();
    EXPECT_FALSE (outline.isVisible());
    EXPECT_EQ (outline.getOutlinedComponent(), nullptr);
    const auto again = editor_testing::render (*editor);

    for (int y = 0; y < again.getHeight(); ++y)
        for (int x = 0; x < again.getWidth(); ++x)
            ASSERT_EQ (again.getPixelAt (x, y), byMouse.getPixelAt (x, y)) << x << ", " << y;

    // An arrow key stepping the control shows the outline around it too.
    pointer.key (juce::KeyPress::upKey);
    editor_testing::dispatchPendingMessages();
    EXPECT_EQ (outline.getOutlinedComponent(), &controls[0].slider (*editor));
}
