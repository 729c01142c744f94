#pragma once

#include <juce_graphics/juce_graphics.h>

/** The ten colours of one saturation mode in one theme; every themed component keeps a copy.
    A default palette is all zero (transparent), which is what a component shows until it
    has read a mode. */
struct ModePalette
{
    juce::Colour backgroundTop;
    juce::Colour backgroundBottom;
    juce::Colour accent;
    juce::Colour glow;
    juce::Colour text;
    juce::Colour border;
    juce::Colour panelTop;
    juce::Colour panelBottom;
    juce::Colour knobFill;
    juce::Colour sliderFill;
};
