/*
 * Builds a font through whichever API the JUCE major version offers, with the same arguments
 * either way.
 */
#include "editor/FontHelper.h"

juce::Font makeFont (const juce::String& typefaceName,
                     float height,
                     int styleFlags,
                     const juce::String& styleName,
                     float extraKerning)
{
#if JUCE_MAJOR_VERSION >= 8
    auto options = juce::FontOptions (typefaceName, height, styleFlags).withKerningFactor (extraKerning);

    // Applied after the flags, so a given style name replaces the style they chose.
    if (styleName.isNotEmpty())
        options = options.withStyle (styleName);

    return juce::Font (options);
#else
    auto font = typefaceName.isEmpty() ? juce::Font (height, styleFlags)
                                       : juce::Font (typefaceName, height, styleFlags);

    // An empty name must not reach this call, or the flags' style would be lost.
    if (styleName.isNotEmpty())
        font.setTypefaceStyle (styleName);

    font.setExtraKerningFactor (extraKerning);
    return font;
#endif
}
