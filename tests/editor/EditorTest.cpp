#include "EditorTestSupport.h"

#include "EditorSnapshot.h"
#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "editor/Glow.h"
#include "editor/OddEvenSlider.h"
#include "editor/TindleLookAndFeel.h"
#include "editor/TindleSaturatorAudioProcessorEditor.h"

#include <thread>

using editor_testing::bloomIndex;
using editor_testing::bloomValue;
using editor_testing::coloursMatch;
using editor_testing::dispatchPendingMessages;
using editor_testing::findChild;
using editor_testing::mostOpaquePixel;
using editor_testing::render;
using editor_testing::setParameter;

namespace
{
using Editor = TindleSaturatorAudioProcessorEditor;

TindleLookAndFeel& lookAndFeelOf (Editor& editor)
{
    // A cast to a reference throws std::bad_cast on a mismatch, so a wrong look and feel ends the
    // test instead of yielding a null pointer.
    return dynamic_cast<TindleLookAndFeel&> (editor.getLookAndFeel());
}

// GoogleTest builds a new fixture for each test, so the processor starts from its default
// parameters. Editors are locals of the test body and are therefore destroyed before this member.
class EditorTest : public editor_testing::DarkThemeTest
{
protected:
    // createEditor hands over a raw pointer that the caller owns, and the unique_ptr takes it. The
    // editor must be gone before its owner is. The check is an EXPECT because GoogleTest's ASSERT
    // macros cannot be used in a function that returns a value.
    std::unique_ptr<Editor> openEditor (TindleSaturatorAudioProcessor& owner)
    {
        auto* editor = dynamic_cast<Editor*> (owner.createEditor());
        EXPECT_NE (editor, nullptr);
        return std::unique_ptr<Editor> (editor);
    }

    float moreControl() const { return processor.apvts.getRawParameterValue (ParamIDs::moreControl)->load(); }

    TindleSaturatorAudioProcessor processor;
};

// Changes parameters from another thread, as host automation does from the audio thread.
void automateFromAnotherThread (TindleSaturatorAudioProcessor& processor, const std::vector<std::pair<juce::String, float>>& changes)
{
    std::thread automation ([&]
                            {
                                for (const auto& [id, value] : changes)
                                    setParameter (processor.apvts, id, value);
                            });
    // Joining here keeps the captured references valid for the thread's whole life. It also means
    // that all the changes have been made on return, yet the message queue has not run, so a
    // caller can look at the state in between.
    automation.join();
}
} // namespace

TEST_F (EditorTest, opensInTheLayoutTheStateHolds)
{
    struct Case
    {
        float moreControl;
        int height;
        juce::Rectangle<int> moreControlPanel;
    };
    const Case cases[] = { { 1.0f, 545, { 0, 400, 400, 145 } }, { 0.0f, 400, { 0, 400, 400, 0 } } };

    for (const auto& c : cases)
    {
        setParameter (processor.apvts, ParamIDs::moreControl, c.moreControl);
        const auto editor = openEditor (processor);

        EXPECT_EQ (editor->getWidth(), 400);
        EXPECT_EQ (editor->getHeight(), c.height);
        EXPECT_EQ (findChild (*editor, "saturationPanel").getBounds(), juce::Rectangle<int> (0, 0, 400, 400));
        EXPECT_EQ (findChild (*editor, "moreControlPanel").getBounds(), c.moreControlPanel);
        EXPECT_TRUE (findChild (*editor, "moreControlPanel").isVisible());
        // The two panels and nothing else: the debug display is not shown, nor the focus
        // outline before a key is pressed.
        int shown = 0;
        for (auto* child : editor->getChildren())
            shown += child->isVisible() ? 1 : 0;
        EXPECT_EQ (shown, 2);
        EXPECT_FALSE (editor->isResizable());
    }
}

TEST_F (EditorTest, moreControlButtonGrowsAndShrinksTheWindow)
{
    // The default state is the open layout, so the test closes it first to see the window grow
    // before it shrinks.
    setParameter (processor.apvts, ParamIDs::moreControl, 0.0f);
    const auto editor = openEditor (processor);
    auto& button = findChild<juce::TextButton> (*editor, "moreControlButton");
    ASSERT_EQ (editor->getHeight(), 400);

    // triggerClick only posts a message; without the dispatch below, the parameter and the height
    // would still be the old ones.
    button.triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (moreControl(), 1.0f);
    EXPECT_EQ (editor->getBounds().getHeight(), 545);
    // The caption names what the next click will do, not the present state.
    EXPECT_EQ (button.getButtonText(), "KEEP IT SIMPLE");
    // The main panel must keep its bounds in both layouts; the window changes size only below it.
    EXPECT_EQ (findChild (*editor, "saturationPanel").getBounds(), juce::Rectangle<int> (0, 0, 400, 400));

    button.triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (moreControl(), 0.0f);
    EXPECT_EQ (editor->getHeight(), 400);
    EXPECT_EQ (button.getButtonText(), "MORE CONTROL");
    EXPECT_EQ (findChild (*editor, "saturationPanel").getBounds(), juce::Rectangle<int> (0, 0, 400, 400));
}

TEST_F (EditorTest, aHostChangeOfTheLayoutShowsInTheNextWindow)
{
    // This window opens at the default height of 545. The host change that follows must alter
    // neither its size nor its caption, even after the messages have run.
    auto editor = openEditor (processor);
    setParameter (processor.apvts, ParamIDs::moreControl, 0.0f);
    dispatchPendingMessages();
    EXPECT_EQ (editor->getHeight(), 545);
    EXPECT_EQ (findChild<juce::TextButton> (*editor, "moreControlButton").getButtonText(), "KEEP IT SIMPLE");

    // Assigning alone would create the second editor before destroying the first, so the old one
    // is released explicitly.
    editor.reset();
    editor = openEditor (processor);
    EXPECT_EQ (editor->getHeight(), 400);
    EXPECT_EQ (findChild<juce::TextButton> (*editor, "moreControlButton").getButtonText(), "MORE CONTROL");
}

TEST_F (EditorTest, backgroundGradientEndsInTheModesColours)
{
    // Points no child draws over: beside the title at the top, the panels' last rows at the bottom.
    for (const auto light : { false, true })
    {
        for (int mode = 0; mode < numSaturationModes; ++mode)
        {
            const auto image = renderEditorSnapshot ({ mode, light, 0.0f, 0.5f, false });
            // The snapshot receives its theme as an argument, but getModePalette has no such
            // parameter and follows the shared flag. The flag is set just for the lookup and put
            // back to dark before the next snapshot.
            lightTheme = light;
            const auto palette = TindleLookAndFeel::getModePalette (mode, 0.5f);

            ASSERT_EQ (image.getHeight(), 400);
            EXPECT_TRUE (coloursMatch (image.getPixelAt (398, 0), palette.backgroundTop, 1)) << mode << light;
            // The bottom row gets a wider tolerance than the top one, as the last row of a
            // gradient need not land exactly on its end colour.
            EXPECT_TRUE (coloursMatch (image.getPixelAt (398, 399), palette.backgroundBottom, 2)) << mode << light;
            lightTheme = false;
        }
    }
}

TEST_F (EditorTest, moreControlPanelPaintsItsOwnGradientBelow)
{
    const auto image = renderEditorSnapshot ({ 2, false, 0.0f, 0.5f, true });
    const auto palette = TindleLookAndFeel::getModePalette (2, 0.5f);

    ASSERT_EQ (image.getHeight(), 545);
    // This point is five rows below the panel's top edge at 400, where the gradient has already
    // moved a little from its first colour, hence the tolerance of 3.
    EXPECT_TRUE (coloursMatch (image.getPixelAt (5, 405), palette.panelTop, 3));
    // The border and the top line frame it.
    EXPECT_FALSE (coloursMatch (image.getPixelAt (0, 470), image.getPixelAt (5, 470), 2));
}

TEST_F (EditorTest, saturationKnobPointerIsWhite)
{
    // The knob is 344 x 144 at (28, 108): radius 68 around (200, 180); the pointer runs from the
    // rim 27 pixels inwards.
    struct Case
    {
        float saturation;
        juce::Point<int> pointer;
    };
    // The points lie about 54 pixels from the centre, near the middle of the pointer, which spans
    // radius 41 to 68. At 0.5 that is straight up, 180 - 54 = 126. At the ends it is 32 across and
    // 44 down, some 36 degrees either side of straight down.
    const Case cases[] = { { 0.0f, { 168, 224 } }, { 0.5f, { 200, 126 } }, { 1.0f, { 232, 224 } } };

    for (const auto& c : cases)
    {
        const auto image = renderEditorSnapshot ({ 0, false, c.saturation, 0.0f, true });
        EXPECT_TRUE (coloursMatch (image.getPixelAt (c.pointer.x, c.pointer.y), juce::Colours::white, 1)) << c.saturation;
        // The pointer stops 41 pixels short of the centre, so the centre shows the knob's fill at
        // any setting.
        EXPECT_TRUE (coloursMatch (image.getPixelAt (200, 180), TindleLookAndFeel::getModePalette (0, 0.5f).knobFill, 1));
    }
}

TEST_F (EditorTest, anEditorOpenedInWarmShowsWarmFromTheStart)
{
    setParameter (processor.apvts, ParamIDs::saturationMode, 2.0f);
    // No messages are dispatched after this, so the colours must already be right when the
    // constructor returns.
    const auto editor = openEditor (processor);
    const auto palette = TindleLookAndFeel::getModePalette (2, 0.5f);

    EXPECT_EQ (lookAndFeelOf (*editor).getSliderColour(), palette.sliderFill);
    EXPECT_EQ (lookAndFeelOf (*editor).getKnobColour(), palette.knobFill);
    EXPECT_EQ (lookAndFeelOf (*editor).getTextColour(), palette.text);
    // Compares addresses: the knob has to use the editor's own look and feel, or recolouring that
    // object would not reach it.
    EXPECT_EQ (&findChild (*editor, "saturationKnob").getLookAndFeel(), &editor->getLookAndFeel());
}

TEST_F (EditorTest, bloomBlendMovesTheColoursAndOtherModesIgnoreIt)
{
    const auto editor = openEditor (processor);

    setParameter (processor.apvts, ParamIDs::saturationMode, 3.0f);
    // The colour is copied, so the comparison below is between the values before and after the
    // blend change.
    const auto tube = lookAndFeelOf (*editor).getKnobColour();
    setParameter (processor.apvts, ParamIDs::oddEvenMix, 0.9f);
    EXPECT_EQ (lookAndFeelOf (*editor).getKnobColour(), tube);

    setParameter (processor.apvts, ParamIDs::saturationMode, bloomValue);
    for (const auto blend : { 0.0f, 0.25f, 0.5f, 1.0f })
    {
        // The colour is checked straight after each change without running the message queue,
        // since a change on the message thread applies immediately.
        setParameter (processor.apvts, ParamIDs::oddEvenMix, blend);
        EXPECT_EQ (lookAndFeelOf (*editor).getKnobColour(), TindleLookAndFeel::getModePalette (bloomIndex, blend).knobFill) << blend;
    }
}

TEST_F (EditorTest, automationFromAnotherThreadRecoloursOnTheMessageThread)
{
    const auto editor = openEditor (processor);
    auto& selector = findChild (*editor, "modeSelector");

    // Several changes pile up before any message runs. The editor must end up with the last mode
    // and the last blend together, whatever came in between.
    automateFromAnotherThread (processor, { { ParamIDs::saturationMode, 1.0f }, { ParamIDs::saturationMode, 3.0f },
                                            { ParamIDs::saturationMode, bloomValue }, { ParamIDs::oddEvenMix, 0.6f } });

    // Nothing was recoloured on the automation thread; the message loop brings it all in.
    EXPECT_EQ (lookAndFeelOf (*editor).getKnobColour(), TindleLookAndFeel::getModePalette (0, 0.5f).knobFill);
    // Up to here the knob still had the colour of mode 0. The checks after this cover the
    // different places a colour is held: the look and feel, the glow, and colours set on single
    // buttons and labels.
    dispatchPendingMessages();

    const auto palette = TindleLookAndFeel::getModePalette (bloomIndex, 0.6f);
    EXPECT_EQ (lookAndFeelOf (*editor).getKnobColour(), palette.knobFill);
    EXPECT_EQ (findChild<Glow> (*editor, "glow").colour, palette.glow);
    EXPECT_EQ (findChild<juce::TextButton> (selector, "BLOOM").findColour (juce::TextButton::buttonColourId), palette.accent);
    EXPECT_EQ (findChild<juce::Label> (selector, "heading").findColour (juce::Label::textColourId), palette.accent);
    EXPECT_EQ (findChild<juce::Label> (*editor, ParamIDs::mix + "Caption").findColour (juce::Label::textColourId), palette.text);
    auto& oddEvenSlider = findChild<OddEvenSlider> (*editor, "oddEvenSlider");
    const auto captions = render (oddEvenSlider);
    // The area is cut to the strip left of the inner slider, which holds the left caption. Glyph
    // edges are partly transparent from anti-aliasing, so the most opaque pixel is the one that
    // shows the true text colour.
    EXPECT_EQ (mostOpaquePixel (captions, captions.getBounds().withWidth (findChild (oddEvenSlider, "slider").getX())),
               TindleLookAndFeel::getModePalette (bloomIndex, 0.5f).text);

    // A second round after the queue has been emptied shows that the editor goes on listening and
    // does not stop after its first update.
    automateFromAnotherThread (processor, { { ParamIDs::oddEvenMix, 0.15f } });
    dispatchPendingMessages();
    EXPECT_EQ (lookAndFeelOf (*editor).getKnobColour(), TindleLookAndFeel::getModePalette (bloomIndex, 0.15f).knobFill);
}

TEST_F (EditorTest, pendingRecolouringNeverOutlivesItsEditor)
{
    for (int round = 0; round < 20; ++round)
    {
        auto editor = openEditor (processor);
        editor->setBounds (editor->getBounds());
        automateFromAnotherThread (processor, { { ParamIDs::saturationMode, static_cast<float> (round % numSaturationModes) },
                                                { ParamIDs::oddEvenMix, 0.05f * static_cast<float> (round) } });
        // The editor must go before the messages run: the automation has just left an update
        // pending, and a callback that still pointed at the editor would then touch freed memory.
        editor.reset();
        dispatchPendingMessages();
    }

    // Opening many times while another thread keeps automating.
    std::atomic<bool> running { true };
    // This thread changes the mode without pause while editors are built, painted and destroyed,
    // so changes can land at any point of an editor's life.
    std::thread automation ([this, &running]
                            {
                                auto* mode = processor.apvts.getParameter (ParamIDs::saturationMode);
                                // setValueNotifyingHost expects a value from 0 to 1, so the index
                                // is divided by the last one: index 0 gives 0 and the last index
                                // gives 1.
                                const auto lastMode = static_cast<float> (numSaturationModes - 1);
                                for (int i = 0; running.load(); ++i)
                                    mode->setValueNotifyingHost (static_cast<float> (i % numSaturationModes) / lastMode);
                            });

    for (int round = 0; round < 30; ++round)
    {
        const auto editor = openEditor (processor);
        render (*editor);
        dispatchPendingMessages();
    }

    // The order matters: stop the loop, wait for the thread, then run what it left in the queue.
    // Dispatching before the join could miss a late change.
    running = false;
    automation.join();
    dispatchPendingMessages();

    const auto editor = openEditor (processor);
    // Where the thread stopped depends on timing, so the expected palette is built from the
    // parameters' current values instead of a fixed mode.
    EXPECT_EQ (lookAndFeelOf (*editor).getKnobColour(),
               TindleLookAndFeel::getModePalette (dynamic_cast<juce::AudioParameterChoice*> (
                                                      processor.apvts.getParameter (ParamIDs::saturationMode))
                                                      ->getIndex(),
                                                  processor.apvts.getRawParameterValue (ParamIDs::oddEvenMix)->load())
                   .knobFill);
}

TEST_F (EditorTest, twoProcessorsWithTwoEditorsStayApart)
{
    // Declared before its editor, so that it is destroyed after it.
    TindleSaturatorAudioProcessor other;
    const auto first = openEditor (processor);
    const auto second = openEditor (other);

    setParameter (processor.apvts, ParamIDs::saturationMode, 1.0f);
    setParameter (other.apvts, ParamIDs::saturationMode, 2.0f);
    // This replaces mode 2 from another thread, so the second editor must take a queued update
    // while the first keeps mode 1.
    automateFromAnotherThread (other, { { ParamIDs::saturationMode, 3.0f } });
    dispatchPendingMessages();

    EXPECT_EQ (lookAndFeelOf (*first).getKnobColour(), TindleLookAndFeel::getModePalette (1, 0.5f).knobFill);
    EXPECT_EQ (lookAndFeelOf (*second).getKnobColour(), TindleLookAndFeel::getModePalette (3, 0.5f).knobFill);

    // Both windows start open at 545. The click closes the first and must leave the other
    // processor's window as it was.
    findChild<juce::TextButton> (*first, "moreControlButton").triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (first->getHeight(), 400);
    EXPECT_EQ (second->getHeight(), 545);
}

TEST_F (EditorTest, everyOpenEditorFollowsTheThemeAtItsNextPaint)
{
    TindleSaturatorAudioProcessor other;
    setParameter (other.apvts, ParamIDs::saturationMode, 1.0f);
    const auto first = openEditor (processor);
    const auto second = openEditor (other);

    findChild<juce::TextButton> (*first, "themeButton").triggerClick();
    dispatchPendingMessages();
    ASSERT_TRUE (lightTheme);
    EXPECT_EQ (findChild<juce::TextButton> (*first, "themeButton").getButtonText(), "DARK");

    // Painting is what makes the second editor notice the theme, so this must come before the
    // checks on its button and colours.
    const auto image = render (*second);
    // Looked up while lightTheme is true, so this is the light version of mode 1.
    const auto lightHard = TindleLookAndFeel::getModePalette (1, 0.5f);
    EXPECT_EQ (findChild<juce::TextButton> (*second, "themeButton").getButtonText(), "DARK");
    EXPECT_EQ (lookAndFeelOf (*second).getKnobColour(), lightHard.knobFill);
    EXPECT_TRUE (coloursMatch (image.getPixelAt (398, 0), lightHard.backgroundTop, 1));
    EXPECT_TRUE (coloursMatch (image.getPixelAt (390, 405), lightHard.panelTop, 3));
    // The title is drawn in the light accent.
    EXPECT_TRUE (coloursMatch (image.getPixelAt (20, 30), lightHard.accent, 1));

    // Switching back from the other window tests the opposite direction and leaves the shared flag
    // dark again.
    findChild<juce::TextButton> (*second, "themeButton").triggerClick();
    dispatchPendingMessages();
    render (*first);
    EXPECT_FALSE (lightTheme);
    EXPECT_EQ (findChild<juce::TextButton> (*first, "themeButton").getButtonText(), "LIGHT");
    EXPECT_EQ (lookAndFeelOf (*first).getKnobColour(), TindleLookAndFeel::getModePalette (0, 0.5f).knobFill);
}

TEST_F (EditorTest, tooltipLineFollowsTheMouse)
{
    const auto editor = openEditor (processor);
    editor_testing::OnScreen screen (*editor);
    auto& label = findChild<juce::Label> (*editor, "tooltip");

    struct Case
    {
        juce::Component* control;
        const char* text;
    };
    // The table holds raw pointers into the open editor, so it is usable only as long as that
    // editor lives.
    const Case cases[] = {
        { &findChild (*editor, "saturationKnob"), "Controls the amount of saturation and harmonics" },
        { &findChild (*editor, "slider"), "Blends between soft/gentle (left) and hard/aggressive (right) character" },
        { &findChild (*editor, "TUBE"), "TUBE: Triode tube emulation. Smooth, rich, and musical." },
        { &findChild (*editor, "BLOOM"), "BLOOM: Dynamic saturation that expands with the signal level." },
        { &findChild (*editor, ParamIDs::analog), "Optical-style glue compression for cohesion and warmth" },
        { &findChild (*editor, ParamIDs::lowPassFreq), "Low-pass filter - removes high frequencies above cutoff" },
    };

    EXPECT_FALSE (label.isVisible());

    for (const auto& c : cases)
    {
        screen.moveMouseOnto (*c.control);
        EXPECT_TRUE (label.isVisible()) << c.text;
        EXPECT_EQ (label.getText(), c.text);

        // The title area has no tooltip: leaving a control hides the line.
        screen.moveMouseTo ({ 200, 20 });
        EXPECT_FALSE (label.isVisible()) << c.text;
    }

    // The captions beside the slider have none either.
    screen.moveMouseOnto (findChild (*editor, "slider"));
    // getBounds is relative to the parent, so this is a position in the editor only while that
    // parent sits at the editor's top left corner.
    screen.moveMouseTo (findChild (*editor, "oddEvenSlider").getBounds().getTopLeft() + juce::Point<int> (20, 35));
    EXPECT_FALSE (label.isVisible());
}

TEST_F (EditorTest, aModeSetByTheHostRecoloursTheClosedWindow)
{
    setParameter (processor.apvts, ParamIDs::moreControl, 0.0f);
    const auto editor = openEditor (processor);
    // The window is closed and no messages are dispatched, yet the glow and the mode's button must
    // both have the new colours at once.
    setParameter (processor.apvts, ParamIDs::saturationMode, bloomValue);

    EXPECT_EQ (findChild<Glow> (*editor, "glow").colour, TindleLookAndFeel::getModePalette (bloomIndex, 0.0f).glow);
    EXPECT_EQ (findChild<juce::TextButton> (*editor, "BLOOM").findColour (juce::TextButton::buttonColourId),
               TindleLookAndFeel::getModePalette (bloomIndex, 0.0f).accent);
}

TEST_F (EditorTest, tinySizesLayOutWithoutNegativeSizes)
{
    const auto editor = openEditor (processor);

    // The sizes include an empty window, one far shorter than the main panel, and one of height
    // 450 that lies between the two normal layouts.
    for (const auto size : { juce::Point<int> (0, 0), { 1, 1 }, { 30, 20 }, { 400, 120 }, { 150, 450 } })
    {
        // setSize lays out the children before it returns, so the sizes can be read right away.
        // The render that follows also runs the paint code at these sizes.
        editor->setSize (size.x, size.y);
        render (*editor);

        for (auto* panel : { &findChild (*editor, "saturationPanel"), &findChild (*editor, "moreControlPanel") })
        {
            EXPECT_GE (panel->getWidth(), 0) << size.toString();
            EXPECT_GE (panel->getHeight(), 0) << size.toString();

            for (auto* child : panel->getChildren())
            {
                EXPECT_GE (child->getWidth(), 0) << size.toString();
                EXPECT_GE (child->getHeight(), 0) << size.toString();
            }
        }
    }
}
