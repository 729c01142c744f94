/*
 * Shows the saturation mode as a row of buttons and writes the parameter when one is clicked. A
 * click never recolours a button itself: it changes the parameter, and the palette's callback then
 * restyles the whole row from the parameter's value, so host changes and clicks take the same
 * path. Button, tooltip listener and mode share one index, which must stay aligned across the
 * arrays. The constructor sets up the children before the first palette update, and the destructor
 * detaches what the buttons only point to.
 */
#include "editor/ModeSelector.h"

#include "core/ParamIDs.h"
#include "editor/FontHelper.h"
#include "editor/ModeParameter.h"
#include "editor/TindleLookAndFeel.h"

#include <utility>

namespace
{
// What the tooltip line says about each mode while the pointer is over its button.
const char* tooltipOf (SaturationMode mode)
{
    switch (mode)
    {
        case SaturationMode::soft:  return "SOFT: Subtle and transparent. Gentle harmonic density with minimal coloration.";
        case SaturationMode::hard:  return "HARD: Aggressive transistor clipping. Bright, edgy, and distorted.";
        case SaturationMode::warm:  return "WARM: Analog tape character. Even harmonics and asymmetric softness.";
        case SaturationMode::tube:  return "TUBE: Triode tube emulation. Smooth, rich, and musical.";
        case SaturationMode::bloom: return "BLOOM: Dynamic saturation that expands with the signal level.";
    }

    // Gives a value outside the listed modes an empty text instead of running off the end of the
    // function.
    return "";
}

// One tooltip listener per button, in mode order.
template <size_t... index>
std::array<ModeSelector::TooltipMouseListener, numSaturationModes> makeTooltipListeners (SaturationPanel* target,
                                                                                         std::index_sequence<index...>)
{
    // The pack expands in index order, so listener i carries the text of mode i and belongs on
    // button i.
    return { { { target, tooltipOf (saturationModes[index].mode) }... } };
}

// A click writes the mode's index as a normalised value: index / (number of modes - 1).
constexpr float normalisedStep = 1.0f / static_cast<float> (numSaturationModes - 1);

constexpr int headingHeight = 16;
constexpr int headingGap = 4;
constexpr int rowInset = 2;
constexpr int buttonGap = 5;
constexpr float headingFontHeight = 11.0f;
constexpr float buttonFontHeight = 10.0f;
constexpr float cornerSize = 3.0f;
constexpr float outlineThickness = 1.5f;

// Unselected buttons: fixed colours in the light theme, the mode's text colour in the dark one.
const juce::Colour lightButton { 0xe6f5f5fa };
// Colours are ARGB with the alpha byte first, so these fills are slightly translucent and let the
// panel show through.
const juce::Colour lightButtonOn { 0xf2ebebf5 };
const juce::Colour lightTextOff { 0xb250505a };
const juce::Colour lightTextOn { 0xd93c3c46 };
const juce::Colour darkButton { 0x9919191e };
const juce::Colour darkButtonOn { 0xcc232328 };
// Alpha out of 255: 0x80 is about half and 0xb2 about 70 percent, applied to the mode's text
// colour in styleButton.
constexpr juce::uint8 darkTextOffAlpha = 0x80;
constexpr juce::uint8 darkTextOnAlpha = 0xb2;
constexpr float selectedOnBrightening = 0.15f;

const juce::Colour lightBrightOutline { 0x80b4b4be };
const juce::Colour innerHighlight { 0x33ffffff };
const juce::Colour pressedOverlay { 0x26000000 };
const juce::Colour lightHoverOverlay { 0x0d000000 };
const juce::Colour darkHoverOverlay { 0x14ffffff };
} // namespace

// Paints in layers, each over the last: fill, outline, optional inner highlight, then the hover or
// press tint. The tint must come last to darken or lighten what lies under it.
void ModeSelector::ModernButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                                  const juce::Colour& backgroundColour,
                                                                  bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto width = static_cast<float> (button.getWidth());
    const auto height = static_cast<float> (button.getHeight());

    g.setColour (backgroundColour);
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, cornerSize);

    // The outline is inset by half a pixel on each side, so a button 60 wide gets a path from 0.5
    // to 59.5. The clamp keeps a button less than one pixel wide or high from giving a negative
    // size.
    const auto outlineWidth = juce::jmax (width - 1.0f, 0.0f);
    const auto outlineHeight = juce::jmax (height - 1.0f, 0.0f);
    const auto brightness = backgroundColour.getBrightness();
    const auto isBright = brightness > 0.6f;

    // Both conditions are needed: a bright fill in the dark theme still takes the white gradient
    // outline below.
    if (isBright && lightTheme)
    {
        g.setColour (lightBrightOutline);
        g.drawRoundedRectangle (0.5f, 0.5f, outlineWidth, outlineHeight, cornerSize, outlineThickness);
    }
    else
    {
        // Both gradient points share this x, so the fade runs straight down, from 40 percent white
        // at the top edge to 10 percent at the bottom.
        const auto middle = outlineWidth * 0.5f + 0.5f;
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x66)), middle, 0.5f,
                                                 juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x1a)), middle,
                                                 outlineHeight + 0.5f, false));
        g.drawRoundedRectangle (0.5f, 0.5f, outlineWidth, outlineHeight, cornerSize, outlineThickness);

        // Dark fills go without the second line. Brightness is the largest channel, so 0x19191e
        // gives 30 / 255, about 0.12, and is skipped.
        if (brightness > 0.3f)
        {
            g.setColour (innerHighlight);
            g.drawRoundedRectangle (1.5f, 1.5f, juce::jmax (width - 3.0f, 0.0f), juce::jmax (height - 3.0f, 0.0f), 2.5f, 0.8f);
        }
    }

    if (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown)
    {
        // Pressed wins over hovered, as a held button is usually both. Hovering darkens a bright
        // button in the light theme and lightens the button in all other cases.
        const auto overlay = shouldDrawButtonAsDown ? pressedOverlay
                                                    : (lightTheme && isBright ? lightHoverOverlay : darkHoverOverlay);
        g.setColour (overlay);
        g.fillRoundedRectangle (2.0f, 2.0f, juce::jmax (width - 4.0f, 0.0f), juce::jmax (height - 4.0f, 0.0f), cornerSize);
    }
}

// Ignores the button's height, so the text keeps its size however the row is laid out.
juce::Font ModeSelector::ModernButtonLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return makeFont ({}, buttonFontHeight, juce::Font::plain, "Bold");
}

// Members initialise in the order the class declares them, so tooltipTarget is set before the
// listeners copy it, and palette comes after the buttons and heading its callback uses.
ModeSelector::ModeSelector (juce::AudioProcessorValueTreeState& state, SaturationPanel* tooltipPanel)
    : valueTreeState (state),
      tooltipTarget (tooltipPanel),
      tooltipListeners (makeTooltipListeners (tooltipTarget, std::make_index_sequence<numSaturationModes>())),
      palette (state, PaletteFollower::Blend::current, [this] { updateModeColours(); })
{
    for (size_t i = 0; i < modeButtons.size(); ++i)
    {
        modeButtons[i].setButtonText (saturationModes[i].name);
        modeButtons[i].setComponentID (saturationModes[i].name);
        modeButtons[i].addListener (this);
        addAndMakeVisible (modeButtons[i]);
    }

    addAndMakeVisible (modeLabel);
    modeLabel.setComponentID ("heading");
    modeLabel.setText ("MODE", juce::dontSendNotification);
    modeLabel.setJustificationType (juce::Justification::centred);
    modeLabel.setFont (makeFont ({}, headingFontHeight, juce::Font::bold));

    // The buttons keep plain pointers into tooltipListeners, so that array has to stay in place
    // while they are registered. Passing false leaves out events from a button's children.
    for (size_t i = 0; i < modeButtons.size(); ++i)
        modeButtons[i].addMouseListener (&tooltipListeners[i], false);

    // Comes last because the callback colours the buttons and heading prepared above.
    palette.update();
}

ModeSelector::~ModeSelector()
{
    // The listeners are declared after the buttons and so are destroyed before them; removing them
    // here keeps a button from holding a dangling pointer. The look-and-feel is not owned by the
    // buttons either, so they let go of it too.
    for (size_t i = 0; i < modeButtons.size(); ++i)
    {
        modeButtons[i].removeMouseListener (&tooltipListeners[i]);
        modeButtons[i].setLookAndFeel (nullptr);
    }
}

void ModeSelector::paint (juce::Graphics&)
{
    // Nothing is drawn here. The paint call serves as the moment to follow the theme, and it comes
    // before the child buttons paint.
    palette.followTheme();
}

void ModeSelector::resized()
{
    // The heading and the gap take what height there is, in that order, and the buttons get the
    // rest: a height of 42 leaves 42 - 16 - 4 = 22.
    auto area = getLocalBounds();
    modeLabel.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), headingHeight)));
    area.removeFromTop (juce::jmin (area.getHeight(), headingGap));

    juce::Rectangle<int> row (rowInset, area.getY(), juce::jmax (0, getWidth() - 2 * rowInset), area.getHeight());

    // Too narrow a row gives zero-width buttons rather than negative ones.
    const auto buttonWidth = juce::jmax (0, (row.getWidth() - (numSaturationModes - 1) * buttonGap) / numSaturationModes);

    // With five modes and a width of 300, the row is 296 and each button (296 - 20) / 5 = 55. Four
    // buttons with their gaps use 240, which leaves 56 for the last. The jmin calls stop a short
    // row from being overdrawn.
    for (size_t i = 0; i + 1 < modeButtons.size(); ++i)
    {
        modeButtons[i].setBounds (row.removeFromLeft (juce::jmin (buttonWidth, row.getWidth())));
        row.removeFromLeft (juce::jmin (buttonGap, row.getWidth()));
    }

    // Rounding slack goes to the last button.
    modeButtons.back().setBounds (row);
}

void ModeSelector::buttonClicked (juce::Button* button)
{
    // The button is found by address, and its position gives the value to write. With five modes
    // the step is 0.25, so the fourth button (i = 3) writes 0.75.
    for (size_t i = 0; i < modeButtons.size(); ++i)
    {
        if (button != &modeButtons[i])
            continue;

        // The state listener call that this change produces restyles the buttons.
        if (auto* mode = dynamic_cast<juce::AudioParameterChoice*> (valueTreeState.getParameter (ParamIDs::saturationMode)))
            mode->setValueNotifyingHost (static_cast<float> (i) * normalisedStep);

        return;
    }
}

// The palette's callback. The heading and buttons store their own colours, so new ones must be
// pushed into them.
void ModeSelector::updateModeColours()
{
    modeLabel.setColour (juce::Label::textColourId, palette.current().accent);
    updateButtonStates();
    repaint();
}

void ModeSelector::updateButtonStates()
{
    const auto index = ModeParameter::currentIndex (valueTreeState);

    // Without a mode to show, the buttons keep the colours they had.
    if (! index.has_value())
        return;

    // Restyles every button, not just the new choice, so the one selected before loses its accent.
    for (size_t i = 0; i < modeButtons.size(); ++i)
        styleButton (modeButtons[i], static_cast<int> (i) == *index);
}

void ModeSelector::styleButton (juce::TextButton& button, bool selected)
{
    const auto& colours = palette.current();
    // This is where a button gets its custom look, so it must be styled once before it shows it.
    // Setting the same look again changes nothing.
    button.setLookAndFeel (&buttonLookAndFeel);

    // Selection is not the button's toggle state, which nothing here sets, so it shows through the
    // normal colour; the "on" colours are kept in step with it.
    if (selected)
    {
        button.setColour (juce::TextButton::buttonColourId, colours.accent);
        button.setColour (juce::TextButton::buttonOnColourId, colours.accent.brighter (selectedOnBrightening));
        button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    }
    else if (lightTheme)
    {
        button.setColour (juce::TextButton::buttonColourId, lightButton);
        button.setColour (juce::TextButton::buttonOnColourId, lightButtonOn);
        button.setColour (juce::TextButton::textColourOffId, lightTextOff);
        button.setColour (juce::TextButton::textColourOnId, lightTextOn);
    }
    else
    {
        button.setColour (juce::TextButton::buttonColourId, darkButton);
        button.setColour (juce::TextButton::buttonOnColourId, darkButtonOn);
        button.setColour (juce::TextButton::textColourOffId, colours.text.withAlpha (darkTextOffAlpha));
        button.setColour (juce::TextButton::textColourOnId, colours.text.withAlpha (darkTextOnAlpha));
    }

    button.repaint();
}
