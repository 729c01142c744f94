#include "editor/MoreControlPanel.h"

#include "core/ParamIDs.h"
#include "editor/FontHelper.h"

namespace
{
struct Knob
{
    const juce::String& parameterID;
    const char* caption;
    const char* tooltip;
};

const std::array<Knob, MoreControlPanel::numKnobs> knobTable { {
    { ParamIDs::mix, "Mix", "Blends dry/wet signal - 0% is dry, 100% is fully saturated" },
    { ParamIDs::tone, "Tone", "High shelf filter - boost treble (right) or bass (left)" },
    { ParamIDs::width, "Width", "Stereo width - narrow (left), normal (center), or wide (right)" },
    { ParamIDs::analog, "Glue", "Optical-style glue compression for cohesion and warmth" },
    { ParamIDs::output, "Output", "Output gain trim from -24dB to +24dB" },
    { ParamIDs::hiPassFreq, "Hi-Pass", "High-pass filter - removes low frequencies below cutoff" },
    { ParamIDs::lowPassFreq, "Lo-Pass", "Low-pass filter - removes high frequencies above cutoff" },
} };

constexpr int innerMargin = 10;
constexpr int modeStripHeight = 42;
constexpr float modeStripWidthFraction = 0.85f;
constexpr int modeGap = 8;
constexpr int knobSize = 44;
constexpr int knobPitch = 51;
// Seven knobs of 44 pixels with six gaps of 7.
constexpr int knobRowWidth = 350;
// Measured from the top of the knob, so the caption starts 2 pixels below its 44.
constexpr int captionOffset = 46;
constexpr int captionHeight = 17;
constexpr float captionFontHeight = 11.0f;
constexpr float captionKerning = 0.08f;
constexpr int bottomGlowHeight = 30;

constexpr juce::uint8 topLineAlpha = 0x4c;
constexpr juce::uint8 borderAlpha = 0x66;
constexpr juce::uint8 bottomGlowAlpha = 0x26;
} // namespace

MoreControlPanel::MoreControlPanel (juce::AudioProcessorValueTreeState& state, SaturationPanel* tooltipPanel)
    : valueTreeState (state),
      tooltipTarget (tooltipPanel),
      modeSelector (state, tooltipTarget),
      tooltipListeners { {
          { tooltipTarget, knobTable[0].tooltip },
          { tooltipTarget, knobTable[1].tooltip },
          { tooltipTarget, knobTable[2].tooltip },
          { tooltipTarget, knobTable[3].tooltip },
          { tooltipTarget, knobTable[4].tooltip },
          { tooltipTarget, knobTable[5].tooltip },
          { tooltipTarget, knobTable[6].tooltip },
      } },
      palette (state, PaletteFollower::Blend::current, [this] { updateColours(); })
{
    for (size_t i = 0; i < knobs.size(); ++i)
        setupKnob (knobs[i], attachments[i], knobTable[i].parameterID);

    for (size_t i = 0; i < knobLabels.size(); ++i)
        setupLabel (knobLabels[i], knobTable[i].caption, knobTable[i].parameterID + "Caption");

    modeSelector.setComponentID ("modeSelector");
    addAndMakeVisible (modeSelector);

    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i].addMouseListener (&tooltipListeners[i], false);

    palette.update();
}

MoreControlPanel::~MoreControlPanel()
{
    // The listeners are destroyed before the knobs, so the knobs must drop their pointers first.
    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i].removeMouseListener (&tooltipListeners[i]);
}

void MoreControlPanel::setupKnob (ParameterSlider& knob,
                                  std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>& attachment,
                                  const juce::String& parameterID)
{
    addAndMakeVisible (knob);
    knob.setComponentID (parameterID);
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (valueTreeState, parameterID, knob);
    knob.describe (valueTreeState, parameterID);
}

void MoreControlPanel::setupLabel (juce::Label& label, const juce::String& caption, const juce::String& labelID)
{
    label.setComponentID (labelID);
    label.setText (caption, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (makeFont ({}, captionFontHeight, juce::Font::plain, "Bold", captionKerning));
    addAndMakeVisible (label);
}

void MoreControlPanel::resized()
{
    // At a width of 500 the inner width is 480: the selector is 408 wide at x = 46, and the knob
    // row starts at x = 75. With full height the knobs sit at y = 60 and their captions at y =
    // 106.
    const auto innerWidth = juce::jmax (0, getWidth() - 2 * innerMargin);
    const auto innerHeight = juce::jmax (0, getHeight() - 2 * innerMargin);

    const auto stripHeight = juce::jmin (innerHeight, modeStripHeight);
    const auto selectorWidth = static_cast<int> (static_cast<float> (innerWidth) * modeStripWidthFraction);
    // The selector keeps its full height when space is short and is centred on the smaller strip.
    // A panel 50 high has a strip of 30, so the selector starts at y = 10 - 6 = 4.
    modeSelector.setBounds (innerMargin + (innerWidth - selectorWidth) / 2,
                            innerMargin + (stripHeight - modeStripHeight) / 2,
                            selectorWidth,
                            modeStripHeight);

    const auto gap = juce::jmin (modeGap, innerHeight - stripHeight);
    const auto rowY = innerMargin + stripHeight + gap;
    // Knobs do not shrink. If the inner width is under 350 the offset turns negative and the row
    // overhangs equally on both sides: 300 gives x = -15.
    const auto rowX = innerMargin + (innerWidth - knobRowWidth) / 2;

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto x = rowX + knobPitch * static_cast<int> (i);
        knobs[i].setBounds (x, rowY, knobSize, knobSize);
        knobLabels[i].setBounds (x, rowY + captionOffset, knobSize, captionHeight);
    }
}

void MoreControlPanel::paint (juce::Graphics& g)
{
    // Must precede the reads below, so that this pass paints with the palette of the current
    // theme.
    palette.followTheme();

    const auto& colours = palette.current();
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());

    g.setGradientFill (juce::ColourGradient (colours.panelTop, 0.0f, 0.0f, colours.panelBottom, 0.0f, height, false));
    g.fillAll();

    g.setColour (colours.accent.withAlpha (topLineAlpha));
    // The line is centred on the top edge, so one of its two pixels falls outside the panel and is
    // clipped.
    g.drawLine (0.0f, 0.0f, width, 0.0f, 2.0f);

    g.setColour (colours.border.withAlpha (borderAlpha));
    g.drawRect (juce::Rectangle<float> (0.5f, 0.5f, juce::jmax (width - 1.0f, 0.0f), juce::jmax (height - 1.0f, 0.0f)), 1.5f);

    // Above its start point the gradient stays transparent, so filling the whole panel tints just
    // the last 30 pixels, rising to about 15 percent at the bottom edge.
    g.setGradientFill (juce::ColourGradient (colours.glow.withAlpha (static_cast<juce::uint8> (0)), 0.0f,
                                             height - static_cast<float> (bottomGlowHeight),
                                             colours.glow.withAlpha (bottomGlowAlpha), 0.0f, height, false));
    g.fillAll();
}

void MoreControlPanel::updateColours()
{
    // Labels store their text colour and need it pushed to them; the panel's own colours are
    // fetched in paint, so a repaint is enough for those.
    for (auto& label : knobLabels)
        label.setColour (juce::Label::textColourId, palette.current().text);

    repaint();
}
