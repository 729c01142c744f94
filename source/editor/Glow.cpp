#include "editor/Glow.h"

void Glow::paint (juce::Graphics& g)
{
    const auto centreX = static_cast<float> (getWidth() / 2);
    const auto centreY = static_cast<float> (getHeight() / 2);

    // Beyond the radius the glow is fully transparent, so a zero radius draws nothing.
    if (radiusFactor * centreY <= 0.0f)
        return;

    const auto centreAlpha = opacity <= 0.0f ? 0 : opacity >= 1.0f ? 255 : juce::roundToInt (opacity * 255.0f);

    g.setGradientFill (juce::ColourGradient (colour.withAlpha (static_cast<juce::uint8> (centreAlpha)), centreX, centreY,
                                             colour.withAlpha (static_cast<juce::uint8> (0)), centreX, (radiusFactor + 1.0f) * centreY,
                                             true));
    g.fillAll();
}
