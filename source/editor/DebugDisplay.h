#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace stm
{
/** Text lines a developer can show in the editor's debug display. */
extern std::array<juce::String, 30> debugLines;

/** A developer overlay that shows the debug lines, refreshed five times a second. */
class DebugDisplay : public juce::Component,
                     private juce::Timer
{
public:
    DebugDisplay();

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DebugDisplay)
};
} // namespace stm
