/*
 * Paints a shared global array of text lines from top to bottom and repaints on a timer, so text
 * written to the array shows at the next tick.
 */
#include "editor/DebugDisplay.h"

namespace stm
{
std::array<juce::String, 30> debugLines;

namespace
{
constexpr int refreshIntervalMs = 200;
constexpr int lineHeight = 15;
constexpr int textInset = 5;
constexpr float fontHeight = 12.0f;
} // namespace

DebugDisplay::DebugDisplay()
{
    startTimer (refreshIntervalMs);

    for (auto& line : debugLines)
        line.clear();
}

void DebugDisplay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF555555));
    g.setColour (juce::Colours::white);
    g.setFont (fontHeight);

    auto textArea = getLocalBounds().reduced (textInset);

    // Lines that no longer fit get zero height: 100 pixels leave 90 after the insets, room for
    // six.
    for (const auto& line : debugLines)
        g.drawText (line, textArea.removeFromTop (juce::jmin (lineHeight, textArea.getHeight())),
                    juce::Justification::left, true);
}

void DebugDisplay::timerCallback()
{
    repaint();
}
} // namespace stm
