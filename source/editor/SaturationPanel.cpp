#include "editor/SaturationPanel.h"

#include "core/ParamIDs.h"
#include "editor/FontHelper.h"
#include "editor/ThemePreference.h"
#include "editor/TindleLookAndFeel.h"

#include <cmath>

namespace
{
const juce::String title { "VELMORA" };
const juce::String subtitle { "Saturation/Distortion" };
const juce::String moreControlText { "MORE CONTROL" };
const juce::String keepItSimpleText { "KEEP IT SIMPLE" };

// The knob turns from 1.2 pi (down-left) clockwise to 2.8 pi (down-right).
constexpr float knobStartAngle = 1.2f * juce::MathConstants<float>::pi;
// JUCE measures these angles clockwise from the top: 1.2 pi is 216 degrees, and 2.8 pi is 504, a
// full turn plus 144. The end must stay above the start, so the sweep is 1.6 pi, or 288 degrees.
constexpr float knobEndAngle = 2.8f * juce::MathConstants<float>::pi;

constexpr int bottomButtonHeight = 30;
constexpr int tooltipHeight = 18;
constexpr int tooltipGap = 2;
constexpr float titleFontHeight = 60.0f;
constexpr float subtitleFontHeight = 14.0f;
constexpr float tooltipFontHeight = 12.0f;

// Alphas out of 255: 0x4C is about 30 %, 0xB2 about 70 % and 0x33 is 20 %.
constexpr juce::uint8 titleShadowAlpha = 0x4C;
constexpr juce::uint8 subtitleAlpha = 0xB2;
constexpr juce::uint8 hoverAlpha = 0x4C;
constexpr juce::uint8 themeHoverAlpha = 0x33;

constexpr float minGlowRadius = 0.5f;
constexpr float glowRadiusRange = 0.25f;
constexpr float minGlowOpacity = 0.4f;
constexpr float maxGlowOpacity = 0.95f;

juce::String themeButtonText()
{
    // The text names the theme the next click switches to.
    return lightTheme ? "DARK" : "LIGHT";
}
} // namespace

SaturationPanel::ThemeButtonLookAndFeel::ThemeButtonLookAndFeel()
{
    // A starting colour only: updateColours replaces it once the panel's palette has been read.
    setColours (TindleLookAndFeel::defaultSliderColour, TindleLookAndFeel::defaultSliderColour);
}

void SaturationPanel::ThemeButtonLookAndFeel::setColours (juce::Colour text, juce::Colour outline)
{
    textColour = text;
    outlineColour = outline;
    // The base class draws the text from these colour IDs, not from the fields. Both IDs get the
    // same colour, so the toggle state does not change the text.
    setColour (juce::TextButton::textColourOffId, text);
    setColour (juce::TextButton::textColourOnId, text);
}

void SaturationPanel::ThemeButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                                    bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto width = button.getWidth();
    const auto height = button.getHeight();

    g.setColour (outlineColour);
    // The outline's path lies half a pixel inside the edges: for a 60 by 24 button it is 59 by 23,
    // from 0.5 to 59.5 across. The clamp keeps an empty button from giving a negative size.
    g.drawRoundedRectangle (0.5f, 0.5f, static_cast<float> (juce::jmax (width - 1, 0)),
                            static_cast<float> (juce::jmax (height - 1, 0)), 3.0f, 1.5f);

    if (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown)
    {
        g.setColour (outlineColour.withAlpha (themeHoverAlpha));
        g.fillRoundedRectangle (1.0f, 1.0f, static_cast<float> (juce::jmax (width - 2, 0)),
                                static_cast<float> (juce::jmax (height - 2, 0)), 3.0f);
    }
}

SaturationPanel::MoreControlButtonLookAndFeel::MoreControlButtonLookAndFeel()
{
    setColours (TindleLookAndFeel::defaultSliderColour, TindleLookAndFeel::defaultSliderColour);
}

void SaturationPanel::MoreControlButtonLookAndFeel::setColours (juce::Colour text, juce::Colour hover)
{
    textColour = text;
    hoverColour = hover;
    setColour (juce::TextButton::textColourOffId, text);
    setColour (juce::TextButton::textColourOnId, text);
}

void SaturationPanel::MoreControlButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    if (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown)
    {
        g.setColour (hoverColour);
        g.fillRect (0, 0, button.getWidth(), button.getHeight());
    }
}

SaturationPanel::TooltipMouseListener::TooltipMouseListener (SaturationPanel* targetPanel, juce::String tooltipText)
    : target (targetPanel),
      text (std::move (tooltipText))
{
}

void SaturationPanel::TooltipMouseListener::mouseEnter (const juce::MouseEvent&)
{
    // Both controls share the one label, so the text is set at each entry and not just once.
    target->tooltipLabel.setText (text, juce::dontSendNotification);
    target->tooltipLabel.setVisible (true);
}

void SaturationPanel::TooltipMouseListener::mouseExit (const juce::MouseEvent&)
{
    target->tooltipLabel.setVisible (false);
}

SaturationPanel::SaturationPanel (juce::AudioProcessorValueTreeState& state)
    : valueTreeState (state),
      visualizer (state),
      oddEvenSlider (&oddEvenMixSlider, state),
      saturationTooltip (this, "Controls the amount of saturation and harmonics"),
      oddEvenMixTooltip (this, "Blends between soft/gentle (left) and hard/aggressive (right) character"),
      palette (state, PaletteFollower::Blend::current, [this] { updateColours(); })
{
    moreControlButton.setComponentID ("moreControlButton");
    themeButton.setComponentID ("themeButton");
    visualizer.setComponentID ("visualizer");
    saturationKnob.setComponentID ("saturationKnob");
    oddEvenSlider.setComponentID ("oddEvenSlider");
    glow.setComponentID ("glow");
    tooltipLabel.setComponentID ("tooltip");

    glow.setInterceptsMouseClicks (false, false);

    moreControlValue = valueTreeState.getRawParameterValue (ParamIDs::moreControl);

    addAndMakeVisible (glow);
    addAndMakeVisible (visualizer);

    addAndMakeVisible (saturationKnob);
    saturationKnob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    saturationKnob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    saturationKnob.setRotaryParameters (knobStartAngle, knobEndAngle, true);

    saturationKnob.addListener (this);
    oddEvenMixSlider.addListener (this);

    addAndMakeVisible (oddEvenSlider);

    // The panel already listens to both sliders, so the attachments' initial values reach it.
    saturationAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        valueTreeState, ParamIDs::saturation, saturationKnob);
    oddEvenMixAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        valueTreeState, ParamIDs::oddEvenMix, oddEvenMixSlider);
    saturationKnob.describe (valueTreeState, ParamIDs::saturation);
    oddEvenMixSlider.describe (valueTreeState, ParamIDs::oddEvenMix);

    addAndMakeVisible (moreControlButton);
    moreControlButton.setLookAndFeel (&moreControlButtonLookAndFeel);
    moreControlButton.setInterceptsMouseClicks (true, false);
    moreControlButton.setWantsKeyboardFocus (false);
    moreControlButton.setMouseClickGrabsKeyboardFocus (false);
    moreControlButton.addListener (this);
    updateMoreControlButtonText();

    addAndMakeVisible (themeButton);
    updateThemeButtonText();
    themeButton.addListener (this);
    themeButton.setLookAndFeel (&themeButtonLookAndFeel);

    addAndMakeVisible (tooltipLabel);
    tooltipLabel.setJustificationType (juce::Justification::centred);
    tooltipLabel.setFont (makeFont ({}, tooltipFontHeight, juce::Font::plain));
    tooltipLabel.setVisible (false);

    saturationKnob.addMouseListener (&saturationTooltip, false);
    oddEvenMixSlider.addMouseListener (&oddEvenMixTooltip, false);

    visualizer.setCurveParameters (static_cast<float> (oddEvenMixSlider.getValue()),
                                   static_cast<float> (saturationKnob.getValue()));

    updateSaturationVisuals();
    palette.update();
}

SaturationPanel::~SaturationPanel()
{
    // Members are destroyed in reverse order of declaration, so the tooltip listeners go before
    // the sliders that point at them and are taken off first.
    saturationKnob.removeMouseListener (&saturationTooltip);
    oddEvenMixSlider.removeMouseListener (&oddEvenMixTooltip);

    // The look-and-feels are also declared after the buttons and destroyed before them; a button
    // must not keep a pointer to one that is gone.
    moreControlButton.setLookAndFeel (nullptr);
    themeButton.setLookAndFeel (nullptr);
}

// Strips are cut from the bottom upwards, with the slider's and display's shares taken from the
// full height, not from what is left. At a height of 400 the button takes 30, the tooltip and its
// gap 20, the slider 400 / 4 - 30 = 70 and the display 200, which leaves 80 at the top for the
// title.
void SaturationPanel::resized()
{
    auto area = getLocalBounds();
    const auto height = getHeight();

    moreControlButton.setBounds (area.removeFromBottom (juce::jmin (height, bottomButtonHeight)));
    // Taken before the other strips are cut, so the glow lies behind all of them.
    glow.setBounds (area);

    // Every strip is clamped at zero, so a tiny panel lays out without negative sizes.
    tooltipLabel.setBounds (area.removeFromBottom (tooltipHeight));
    area.removeFromBottom (tooltipGap);
    oddEvenSlider.setBounds (area.removeFromBottom (juce::jmax (0, height / 4 - 30)));
    visualizer.setBounds (area.removeFromBottom (juce::jmax (0, height / 2)));

    // The knob sits inside the display, inset by a seventh of its height: a display 200 high gives
    // 28 pixels on each side and a knob area 144 high.
    saturationKnob.setBounds (visualizer.getBounds().reduced (visualizer.getHeight() / 7));

    themeButton.setBounds (getWidth() - 70, 10, 60, 24);

    // Keeps both buttons above any sibling they overlap; false leaves the keyboard focus where it
    // is.
    themeButton.toFront (false);
    moreControlButton.toFront (false);
    moreControlButton.setInterceptsMouseClicks (true, false);
}

void SaturationPanel::paint (juce::Graphics& g)
{
    // The theme is process-wide: a toggle made in another editor shows here at the next paint.
    updateThemeButtonText();
    // Must come before any colour is used, so that this paint already shows the new theme. The
    // repaint that updateColours then requests does not go on for ever: the next followTheme finds
    // the theme unchanged.
    palette.followTheme();

    const auto& colours = palette.current();
    const auto width = getWidth();
    const auto height = getHeight();

    const auto middle = static_cast<float> (width / 2);
    g.setGradientFill (juce::ColourGradient (colours.backgroundTop, middle, 0.0f,
                                             colours.backgroundBottom, middle, static_cast<float> (height), false));
    g.fillAll();

    const auto textWidth = juce::jmax (width - 20, 0);
    const auto textHeight = juce::jmax (height, 0);

    g.setFont (makeFont ({}, titleFontHeight, juce::Font::bold));
    // The shadow is drawn first, two pixels right and down, so that the title covers it.
    g.setColour (colours.glow.withAlpha (titleShadowAlpha));
    g.drawText (title, 12, 2, textWidth, textHeight, juce::Justification::topLeft, true);
    g.setColour (colours.accent);
    g.drawText (title, 10, 0, textWidth, textHeight, juce::Justification::topLeft, true);

    g.setFont (makeFont ({}, subtitleFontHeight, juce::Font::plain));
    g.setColour (colours.text.withAlpha (subtitleAlpha));
    g.drawText (subtitle, 10, 57, textWidth, textHeight, juce::Justification::topLeft, true);
}

// Serves both sliders: each call reads both values again, so it does not matter which one moved.
void SaturationPanel::sliderValueChanged (juce::Slider*)
{
    updateSaturationVisuals();
    repaint();
}

void SaturationPanel::updateSaturationVisuals()
{
    const auto saturation = static_cast<float> (saturationKnob.getValue());
    const auto blend = static_cast<float> (oddEvenMixSlider.getValue());

    visualizer.setCurveParameters (blend, saturation);

    // The glow grows and strengthens with the square root of the drive.
    const auto root = std::sqrt (saturation);
    glow.colour = palette.current().glow;
    // The root makes low amounts count for more: a saturation of 0.25 gives a root of 0.5, hence a
    // radius factor of 0.625 and an opacity of 0.675, while 1 gives 0.75 and 0.95. The amount must
    // not be negative, or the root is not a number.
    glow.radiusFactor = minGlowRadius + glowRadiusRange * root;
    glow.opacity = minGlowOpacity + (maxGlowOpacity - minGlowOpacity) * root;
    glow.repaint();
}

void SaturationPanel::buttonClicked (juce::Button* button)
{
    if (button == &moreControlButton)
    {
        const auto newValue = moreControlValue->load() >= 0.5f ? 0.0f : 1.0f;

        if (auto* parameter = valueTreeState.getParameter (ParamIDs::moreControl))
            parameter->setValueNotifyingHost (newValue);

        updateMoreControlButtonText();
    }
    else if (button == &themeButton)
    {
        lightTheme = ! lightTheme;
        ThemePreference::store (lightTheme);
        updateThemeButtonText();
        palette.followTheme();

        if (auto* parent = getParentComponent())
        {
            parent->repaint();

            for (auto* child : parent->getChildren())
                child->repaint();
        }

        // Other open editors follow the shared theme at their next paint; ask for one now.
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            desktop.getComponent (i)->repaint();
    }
}

// The palette's callback. The look-and-feels keep copies of the colours and do not repaint their
// buttons, so both steps are done here for each of them.
void SaturationPanel::updateColours()
{
    const auto& colours = palette.current();

    moreControlButtonLookAndFeel.setColours (colours.accent, colours.accent.withAlpha (hoverAlpha));
    moreControlButton.repaint();

    themeButtonLookAndFeel.setColours (colours.accent, colours.border);
    themeButton.repaint();

    tooltipLabel.setColour (juce::Label::textColourId, colours.text);

    updateSaturationVisuals();
    repaint();
}

void SaturationPanel::updateMoreControlButtonText()
{
    // The text names what the next click does, so an open section shows the offer to close it.
    moreControlButton.setButtonText (moreControlValue->load() >= 0.5f ? keepItSimpleText : moreControlText);
}

void SaturationPanel::updateThemeButtonText()
{
    // Called from paint, which works because setButtonText asks for a repaint only when the text
    // differs.
    themeButton.setButtonText (themeButtonText());
}
