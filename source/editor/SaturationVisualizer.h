#pragma once

#include "dsp/SaturatorTindle.h"
#include "editor/PaletteFollower.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The curve display: one sine period through the saturator's power-law transfer, drawn as a
    2-pixel line with one point per pixel column. It computes the curve from the control values
    it is given; the mode only chooses its colour. */
class SaturationVisualizer : public juce::Component
{
public:
    explicit SaturationVisualizer (juce::AudioProcessorValueTreeState& state);

    /** Takes the odd/even blend and the saturation amount and recomputes the curve. */
    void setCurveParameters (float oddEvenBlend, float saturationAmount);

    void paint (juce::Graphics& g) override;
    void resized() override;

    int getNumPoints() const { return curve.getNumSamples(); }

    /** Where point i of the curve is drawn, in this component's coordinates. */
    juce::Point<float> getPoint (int index) const;

    /** The colour the curve is drawn in. */
    juce::Colour getCurveColour() const;

private:
    void computeCurve();

    int margin = 1;
    int pointSpacing = 1;
    float startPhase = -juce::MathConstants<float>::pi;
    float phaseSpan = juce::MathConstants<float>::twoPi;
    int firstX = 0;
    juce::AudioBuffer<float> curve;
    stm::SaturatorTindle saturator;
    PaletteFollower palette;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaturationVisualizer)
};
