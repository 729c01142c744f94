/*
 * Lets the editor tests drive components without a real host and read back what they paint.
 * Rendering goes through a snapshot, whose pixels the colour helpers search and compare. The theme
 * fixture resets the process-wide lightTheme flag around each of its tests, and the substitute
 * processor supplies parameters without a mode choice. For mouse input, a component first gets a
 * desktop window, because the events are handed to that window's peer.
 */
#include "EditorTestSupport.h"

#include "core/ParamIDs.h"
#include "editor/TindleLookAndFeel.h"
#include "support/MessageLoop.h"

#include <X11/Xlib.h>

namespace editor_testing
{
void dispatchPendingMessages()
{
    testing_support::dispatchPendingMessages();
}

juce::Image render (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds());
}

// Scans row by row and replaces the result only on a strictly higher alpha, so the first of
// several equally opaque pixels wins. An empty or fully transparent area gives the default colour,
// with alpha 0.
juce::Colour mostOpaquePixel (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour found;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto pixel = image.getPixelAt (x, y); pixel.getAlpha() > found.getAlpha())
                found = pixel;

    return found;
}

::testing::AssertionResult coloursMatch (juce::Colour actual, juce::Colour expected, int tolerance)
{
    const auto close = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs (int (a) - int (b)) <= tolerance; };

    if (close (actual.getAlpha(), expected.getAlpha()) && close (actual.getRed(), expected.getRed())
        && close (actual.getGreen(), expected.getGreen()) && close (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "colour 0x" << actual.toDisplayString (true) << " instead of 0x"
                                         << expected.toDisplayString (true) << " (tolerance " << tolerance << ")";
}

std::array<juce::Colour, 10> slotsOf (const ModePalette& palette)
{
    return { palette.backgroundTop, palette.backgroundBottom, palette.accent, palette.glow, palette.text,
             palette.border,        palette.panelTop,         palette.panelBottom, palette.knobFill, palette.sliderFill };
}

void DarkThemeTest::SetUp()
{
    lightTheme = false;
}

// Runs even after a fatal failure in the test body. The next fixture's members are constructed
// before its SetUp(), so this reset is what lets them start in the dark theme.
void DarkThemeTest::TearDown()
{
    lightTheme = false;
}

namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout layoutWithoutModeChoice (ProcessorWithoutModeChoice::Mode mode)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    const auto addFloat = [&layout] (const juce::String& id, float minimum, float maximum, float initial)
    { layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 0 }, id, minimum, maximum, initial)); };

    addFloat (ParamIDs::saturation, 0.0f, 1.0f, 0.0f);
    addFloat (ParamIDs::oddEvenMix, 0.0f, 1.0f, 0.0f);

    // With five modes the range is 0 to 4. The initial 2 lies away from both ends, so a stray
    // write from a click would show.
    if (mode == ProcessorWithoutModeChoice::Mode::floatParameter)
        addFloat (ParamIDs::saturationMode, 0.0f, static_cast<float> (numSaturationModes - 1), 2.0f);

    addFloat (ParamIDs::lowPassFreq, 20.0f, 20000.0f, 20000.0f);
    addFloat (ParamIDs::hiPassFreq, 20.0f, 20000.0f, 20.0f);
    addFloat (ParamIDs::mix, 0.0f, 1.0f, 1.0f);
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParamIDs::moreControl, 0 }, "More Control", true));
    addFloat (ParamIDs::tone, -12.0f, 12.0f, 0.0f);
    addFloat (ParamIDs::width, 0.0f, 2.0f, 1.0f);
    addFloat (ParamIDs::analog, 0.0f, 1.0f, 0.15f);
    addFloat (ParamIDs::output, -24.0f, 24.0f, 0.0f);
    return layout;
}
} // namespace

ProcessorWithoutModeChoice::ProcessorWithoutModeChoice (Mode mode)
    : apvts (*this, nullptr, "VELMOR", layoutWithoutModeChoice (mode))
{
}

namespace
{
// A plug-in's host handles X errors, as the framework's standalone program does for itself;
// without a window manager the framework sets properties whose atoms nobody has created yet.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

OnScreen::OnScreen (juce::Component& component)
    : window (component)
{
    // Xlib's default handler ends the process on an error, so this one has to be in place before
    // the window is created. It applies to the whole process and stays installed after this object
    // is gone.
    XSetErrorHandler (ignoreXError);
    window.setVisible (true);
    window.addToDesktop (0);
    // Start outside every child, so the first move is an entry.
    moveMouseTo ({ -10, -10 });
}

OnScreen::~OnScreen()
{
    // Uses the component once more, so the component must outlive this object.
    window.removeFromDesktop();
}

void OnScreen::moveMouseTo (juce::Point<int> position)
{
    auto* peer = window.getPeer();
    // A failed assertion leaves only this function; the calling test goes on with a recorded
    // failure.
    ASSERT_NE (peer, nullptr);

    // Later events need later times, or the framework takes them for repeats.
    eventTime += 1000;
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis() + eventTime);
}

void OnScreen::moveMouseOnto (juce::Component& child)
{
    // The centre is in the child's own coordinates and has to be converted: a 240 x 70 child at
    // (80, 0) in the window has its centre at (120, 35), which becomes (200, 35).
    moveMouseTo (window.getLocalPoint (&child, child.getLocalBounds().getCentre()));
}

juce::Component* findDescendant (juce::Component& parent, const juce::String& componentID)
{
    // Searches depth first, so a match nested under an earlier child wins over a direct child
    // further on. The parent itself is not tested.
    for (auto* child : parent.getChildren())
    {
        if (child->getComponentID() == componentID)
            return child;

        if (auto* found = findDescendant (*child, componentID))
            return found;
    }

    return nullptr;
}
} // namespace editor_testing
