#pragma once

#include "dsp/SaturationMode.h"
#include "editor/ModePalette.h"
#include "support/AudioTestHelpers.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace editor_testing
{
/** BLOOM, the mode whose colours follow the odd/even blend: its index and its real parameter value. */
inline constexpr int bloomIndex = indexOf (SaturationMode::bloom);
inline constexpr float bloomValue = static_cast<float> (bloomIndex);

/** Runs the message loop until everything posted so far, from any thread, has been delivered. */
void dispatchPendingMessages();

using testing_support::setParameter;

/** Paints a component with its children into an image of its size. */
juce::Image render (juce::Component& component);

/** The first component with the given component ID among a component's children, their
    children and so on, or nullptr when there is none. */
juce::Component* findDescendant (juce::Component& parent, const juce::String& componentID);

/** The component with the given component ID below parent, as the type it is; a test that
    looks for one that is not there, or is not of that type, fails with an exception. */
template <typename ComponentType = juce::Component>
ComponentType& findChild (juce::Component& parent, const juce::String& componentID)
{
    if (auto* found = dynamic_cast<ComponentType*> (findDescendant (parent, componentID)))
        return *found;

    throw std::runtime_error (("no component \"" + componentID + "\" of the expected type").toStdString());
}

/** The colour of the most opaque pixel in an area of an image: in text, one its strokes cover fully. */
juce::Colour mostOpaquePixel (const juce::Image& image, juce::Rectangle<int> area);

/** Compares colours channel by channel, within the given tolerance. */
::testing::AssertionResult coloursMatch (juce::Colour actual, juce::Colour expected, int tolerance = 0);

/** The ten slots of a palette, in slot order. */
std::array<juce::Colour, 10> slotsOf (const ModePalette& palette);

/** Every test starts and ends in the dark theme, the theme a process starts with. */
class DarkThemeTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};

/** A processor whose state lacks the "saturationMode" choice: the mode is a plain float, or is
    missing altogether. Every other parameter the editor's panels attach to is present. */
class ProcessorWithoutModeChoice : public juce::AudioProcessor
{
public:
    enum class Mode { missing, floatParameter };

    explicit ProcessorWithoutModeChoice (Mode mode);

    const juce::String getName() const override { return "without mode"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState apvts;
};

/** Puts a component on the screen (the virtual display the tests run on) and sends it mouse
    events through its window, as the windowing system would. */
class OnScreen
{
public:
    explicit OnScreen (juce::Component& component);
    ~OnScreen();

    /** Moves the mouse to a point of the window, in the window component's coordinates. */
    void moveMouseTo (juce::Point<int> position);

    /** Moves the mouse to the centre of a component inside the window. */
    void moveMouseOnto (juce::Component& child);

private:
    juce::Component& window;
    juce::int64 eventTime = 0;
};
} // namespace editor_testing
