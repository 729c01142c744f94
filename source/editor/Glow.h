#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A radial glow behind the saturation panel's controls; its owner sets the three values. */
class Glow : public juce::Component
{
public:
    Glow() = default;

    void paint (juce::Graphics& g) override;

    /** Radius as a fraction of half the component's height. */
    float radiusFactor = 1.0f;
    /** Opacity at the centre, 0 to 1. */
    float opacity = 1.0f;
    juce::Colour colour { 0xFFFFFFFF };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Glow)
};
