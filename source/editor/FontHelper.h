#pragma once

#include <juce_graphics/juce_graphics.h>

/** Makes a font from a typeface name (empty for the default), height, style flags, a style name
    (such as "Bold", empty to keep the flags' style) and an extra kerning factor.

    JUCE 8 builds fonts from juce::FontOptions, which JUCE 7 lacks; this is the one place that
    knows the difference.
*/
juce::Font makeFont (const juce::String& typefaceName,
                     float height,
                     int styleFlags,
                     const juce::String& styleName = {},
                     float extraKerning = 0.0f);
