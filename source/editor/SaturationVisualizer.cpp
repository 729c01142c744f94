/*
 * Runs one sine period through the saturator into a one-channel buffer and draws it as joined line
 * segments. The buffer is filled again on new control values or a resize; painting only scales the
 * stored samples to the current height, so a new palette needs just a repaint.
 */
#include "editor/SaturationVisualizer.h"

#include "editor/TindleLookAndFeel.h"

#include <cmath>

namespace
{
constexpr float lineThickness = 2.0f;
} // namespace

SaturationVisualizer::SaturationVisualizer (juce::AudioProcessorValueTreeState& state)
    : palette (state, PaletteFollower::Blend::current, [this] { repaint(); })
{
    palette.update();
}

void SaturationVisualizer::setCurveParameters (float oddEvenBlend, float saturationAmount)
{
    saturator.setParameters (oddEvenBlend, saturationAmount);
    // No repaint is requested here; that is left to the caller, as SaturationPanel does.
    computeCurve();
}

void SaturationVisualizer::computeCurve()
{
    const auto numPoints = curve.getNumSamples();

    if (numPoints == 0)
        return;

    // One step fewer than points, so both ends of the period are included. A single point makes
    // the step infinite, but no sample uses it.
    const auto step = phaseSpan / static_cast<float> (numPoints - 1);
    auto phase = startPhase;
    auto* values = curve.getWritePointer (0);

    for (int i = 0; i < numPoints; ++i)
    {
        values[i] = saturator.processSample (std::sin (phase));
        phase += step;
    }
}

void SaturationVisualizer::resized()
{
    const auto usable = getWidth() - 2 * margin;
    firstX = margin + (usable % pointSpacing) / 2;

    auto numPoints = usable / pointSpacing + 1;
    // A width of 0 gives -2 + 1 = -1 points, which the buffer cannot take.
    if (numPoints < 1)
        numPoints = 0;

    if (curve.getNumChannels() != 1 || curve.getNumSamples() != numPoints)
        curve.setSize (1, numPoints);

    computeCurve();
}

juce::Point<float> SaturationVisualizer::getPoint (int index) const
{
    const auto centre = static_cast<float> (getHeight() / 2);
    const auto amplitude = centre - static_cast<float> (margin);

    // Positive samples lie below the centre, as y grows downwards: at a height of 200, a sample of
    // 1 gives 100 + 99 = 199.
    return { static_cast<float> (firstX + index * pointSpacing), centre + amplitude * curve.getSample (0, index) };
}

juce::Colour SaturationVisualizer::getCurveColour() const
{
    return lightTheme ? palette.current().accent : juce::Colours::white;
}

void SaturationVisualizer::paint (juce::Graphics& g)
{
    palette.followTheme();

    g.setColour (getCurveColour());

    for (int i = 0; i + 1 < curve.getNumSamples(); ++i)
        g.drawLine (juce::Line<float> (getPoint (i), getPoint (i + 1)), lineThickness);
}
