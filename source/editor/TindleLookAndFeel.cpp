/*
 * Builds the mode palettes from two colour tables and draws the sliders, combo boxes and toggled
 * buttons. getModePalette takes the table from the theme flag and the column from the mode, then
 * copies row after row into the members listed in paletteSlots. The drawing does not read a
 * palette: setColours files three colours under JUCE's colour IDs, and the slider code looks them
 * up through the slider. Whoever owns a look-and-feel therefore has to pass new colours on and
 * repaint.
 */
#include "editor/TindleLookAndFeel.h"

#include "dsp/SaturationMode.h"
#include "editor/FontHelper.h"

#include <array>
#include <cstdint>

// Switching this changes no palette already handed out; a holder has to compare it with the value
// it last read, as PaletteFollower does. It has no synchronisation, so it belongs to the message
// thread.
bool lightTheme = false;

namespace
{
// One column per mode, in mode order, then the second end of the BLOOM mode's colours, whose
// first end is BLOOM's own column; rows in the order of ModePalette.
constexpr size_t bloomTo = static_cast<size_t> (numSaturationModes);
// Five modes and the extra BLOOM column make six, with bloomTo as index 5.
constexpr size_t numColumns = bloomTo + 1;

using PaletteTable = std::array<std::array<std::uint32_t, numColumns>, 10>;

// Colours are written as alpha, red, green, blue. A new mode needs a column in both tables, placed
// before the last one, which must stay BLOOM's second end.
constexpr PaletteTable darkTable { {
    { 0xFF0F1932, 0xFF280F0F, 0xFF3C1E14, 0xFF2D2814, 0xFF28143C, 0xFF3C1432 },
    { 0xFF0A1228, 0xFF141419, 0xFF1E1419, 0xFF19191E, 0xFF190F28, 0xFF280F23 },
    { 0xFF64B4FF, 0xFFFF5050, 0xFFFFB464, 0xFFFFDC64, 0xFFB464FF, 0xFFFF64B4 },
    { 0xFF50AAFF, 0xFFFF6478, 0xFFFF783C, 0xFFFFC850, 0xFFA050FF, 0xFFFF78C8 },
    { 0xFFB4DCFF, 0xFFFFC8C8, 0xFFFFC896, 0xFFFFEBB4, 0xFFDCB4FF, 0xFFFFB4DC },
    { 0xFF64AAFF, 0xFFFF3C3C, 0xFFFF9650, 0xFFDCB43C, 0xFF965AFF, 0xFFFF5AAA },
    { 0xFF192D55, 0xFF321419, 0xFF462319, 0xFF3C321E, 0xFF321E4B, 0xFF4B1E3C },
    { 0xFF121E3C, 0xFF1E191E, 0xFF28191E, 0xFF231E23, 0xFF231437, 0xFF37142D },
    { 0xFF5AAAFF, 0xFFFF5A64, 0xFFFF8C50, 0xFFF0C850, 0xFFAA5AFF, 0xFFFF6EBE },
    { 0xFF82C8FF, 0xFFFF96A0, 0xFFFFB478, 0xFFFFDC8C, 0xFFC88CFF, 0xFFFF96D2 },
} };

constexpr PaletteTable lightTable { {
    { 0xFFEBF5FF, 0xFFFAF0F0, 0xFFF5EBE1, 0xFFFAF5E6, 0xFFF5F0FF, 0xFFFFF0F8 },
    { 0xFFF8FCFF, 0xFFFFFAFA, 0xFFFFFAF5, 0xFFFFFCF5, 0xFFFCF8FF, 0xFFFFFAFD },
    { 0xFF2882DC, 0xFFC83232, 0xFFC86428, 0xFFB48C28, 0xFF8C46C8, 0xFFC83C8C },
    { 0xFF3C96F0, 0xFFDC505A, 0xFFDC783C, 0xFFC8A03C, 0xFFA05ADC, 0xFFDC50A0 },
    { 0xFF142D5A, 0xFF3C1414, 0xFF50321E, 0xFF463C1E, 0xFF3C1E5A, 0xFF5A1E46 },
    { 0xFF4696E6, 0xFFC83C3C, 0xFFC8783C, 0xFFB48C28, 0xFF9650D2, 0xFFD24696 },
    { 0xFFF5FAFF, 0xFFFCF5F5, 0xFFFAF0E6, 0xFFFCF8F0, 0xFFFAF5FF, 0xFFFFF8FC },
    { 0xFFFAFDFF, 0xFFFFF8F8, 0xFFFFF5EB, 0xFFFFFAF2, 0xFFFDFAFF, 0xFFFFFCFE },
    { 0xFF3C8CE6, 0xFFD24650, 0xFFD2783C, 0xFFBE9632, 0xFF9650D2, 0xFFD24696 },
    { 0xFF2878D2, 0xFFB43C46, 0xFFB46432, 0xFFA0822D, 0xFF823CBE, 0xFFBE3C82 },
} };

// Every colour of the design is opaque, so a zero is a column left out.
constexpr bool everyColourIsGiven (const PaletteTable& table)
{
    // A row with too few values still compiles and is filled up with zeros. The top byte exposes
    // that: 0xFF0F1932 shifted by 24 gives 0xFF, a filled-in zero gives 0, and the static_assert
    // below then stops the build.
    for (const auto& row : table)
        for (const auto colour : row)
            if ((colour >> 24) != 0xFF)
                return false;

    return true;
}

static_assert (everyColourIsGiven (darkTable) && everyColourIsGiven (lightTable), "one column per mode, and BLOOM's second end");

// Entry n receives row n of a table, so the two orders must match; a swapped pair would compile
// and mix up the colours. A missing entry would be a null member pointer, which getModePalette
// would dereference.
constexpr std::array<juce::Colour ModePalette::*, 10> paletteSlots {
    &ModePalette::backgroundTop, &ModePalette::backgroundBottom, &ModePalette::accent, &ModePalette::glow,
    &ModePalette::text,          &ModePalette::border,           &ModePalette::panelTop, &ModePalette::panelBottom,
    &ModePalette::knobFill,      &ModePalette::sliderFill,
};

constexpr float toggledOutlineCorner = 6.5567f;
constexpr float toggledOutlineThickness = 3.0f;
constexpr float comboBoxFontHeight = 14.0f;
constexpr int sliderThumbSize = 18;
// Out of 255, 0x99 is 60 % and 0x66 is 40 %.
constexpr juce::uint8 trackAlpha = 0x99;
constexpr juce::uint8 trackBackgroundAlpha = 0x66;
} // namespace

TindleLookAndFeel::TindleLookAndFeel()
{
    setColours (defaultSliderColour, defaultKnobColour, defaultTextColour);
}

ModePalette TindleLookAndFeel::getModePalette (int modeIndex, float oddEvenValue)
{
    const auto& table = lightTheme ? lightTable : darkTable;
    // An index outside the modes, such as -1, becomes soft here, before it can reach
    // saturationModeAt or the table.
    const auto mode = modeIndex >= 0 && modeIndex < numSaturationModes ? saturationModeAt (modeIndex) : SaturationMode::soft;
    // Taken from the mode and not from modeIndex, which may have been out of range.
    const auto column = static_cast<size_t> (indexOf (mode));
    ModePalette palette;

    for (size_t slot = 0; slot < paletteSlots.size(); ++slot)
    {
        const auto& row = table[slot];
        auto& colour = palette.*paletteSlots[slot];

        // BLOOM mixes its own column with the last one: an odd/even value of 0 gives the first
        // end, 1 the second and 0.5 the colour halfway. The other modes ignore the value.
        if (mode == SaturationMode::bloom)
            colour = juce::Colour (row[column]).interpolatedWith (juce::Colour (row[bloomTo]), oddEvenValue);
        else
            colour = juce::Colour (row[column]);
    }

    return palette;
}

void TindleLookAndFeel::setColours (juce::Colour slider, juce::Colour knob, juce::Colour text)
{
    sliderColour = slider;
    knobColour = knob;
    textColour = text;

    // JUCE finds colours by ID, so storing the fields alone would change nothing on screen. The
    // slider colour serves three parts: the thumb in full, the track and the background more
    // faintly.
    setColour (juce::Slider::thumbColourId, slider);
    setColour (juce::Slider::trackColourId, slider.withAlpha (trackAlpha));
    setColour (juce::Slider::backgroundColourId, slider.withAlpha (trackBackgroundAlpha));
    setColour (juce::Slider::rotarySliderFillColourId, knob);
    setColour (juce::TextButton::textColourOffId, text);
    setColour (juce::TextButton::textColourOnId, text);
    setColour (juce::Label::textColourId, text);
}

void TindleLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    // An untoggled button gets no background at all, not even under the mouse, so only its text
    // shows.
    if (! button.getToggleState())
        return;

    const auto width = static_cast<float> (juce::jmax (button.getWidth() - 1, 0));
    const auto height = static_cast<float> (juce::jmax (button.getHeight() - 1, 0));

    g.setColour (defaultSliderColour);
    g.drawRoundedRectangle (0.5f, 0.5f, width, height, toggledOutlineCorner, toggledOutlineThickness);
}

juce::Font TindleLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return makeFont ({}, comboBoxFontHeight, juce::Font::bold);
}

juce::Label* TindleLookAndFeel::createComboBoxTextBox (juce::ComboBox&)
{
    // The combo box takes ownership of the label and deletes it.
    auto* label = new juce::Label();
    label->setJustificationType (juce::Justification::centred);
    // The same font as getComboBoxFont returns, so the two must be changed together.
    label->setFont (makeFont ({}, comboBoxFontHeight, juce::Font::bold));
    return label;
}

void TindleLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float minSliderPos, float maxSliderPos,
                                          juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Other styles go to the base class, which draws them in the colours filed by setColours.
    if (! slider.isBar())
    {
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    // The filled bar alone: no outline around it.
    g.setColour (slider.findColour (juce::Slider::trackColourId));

    // sliderPos is a coordinate, not a length. A horizontal bar is filled from its left edge up to
    // it, a vertical one from it down to the bottom: with y 0, height 100 and sliderPos 30, the
    // fill is 70 high. Half a pixel is left free on each long side.
    if (slider.isHorizontal())
        g.fillRect (juce::Rectangle<float> (static_cast<float> (x), static_cast<float> (y) + 0.5f,
                                            sliderPos - static_cast<float> (x), static_cast<float> (height) - 1.0f));
    else
        g.fillRect (juce::Rectangle<float> (static_cast<float> (x) + 0.5f, sliderPos, static_cast<float> (width) - 1.0f,
                                            static_cast<float> (y) + (static_cast<float> (height) - sliderPos)));
}

int TindleLookAndFeel::getSliderThumbRadius (juce::Slider&)
{
    // JUCE's layout also insets the track by this radius at both ends, so a change alters the
    // travel as well as the thumb: a slider 200 pixels long keeps 200 - 2 * 18 = 164.
    return sliderThumbSize;
}

void TindleLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                          juce::Slider& slider)
{
    // Four pixels of the square are left free around the body.
    const auto radius = static_cast<float> (juce::jmin (width / 2, height / 2)) - 4.0f;
    const auto centreX = static_cast<float> (x) + static_cast<float> (width) * 0.5f;
    const auto centreY = static_cast<float> (y) + static_cast<float> (height) * 0.5f;
    // Linear between the two ends: with the saturation knob's 1.2 pi and 2.8 pi, a proportion of
    // 0.5 gives 2 pi, straight up.
    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId));
    g.fillEllipse (centreX - radius, centreY - radius, 2.0f * radius, 2.0f * radius);

    // The pointer runs from the rim inwards over 40 % of the radius.
    const auto length = radius * 0.4f;
    // In a square of 80 the radius is 40 - 4 = 36, so the pointer is 14.4 long and 3.6 thick.
    const auto thickness = length * 0.25f;
    juce::Path pointer;
    // The pointer is built upright around the origin, its outer end on the rim, because the
    // rotation turns about the origin. It is moved to the knob's centre only afterwards; the other
    // way round it would swing about the component's corner.
    pointer.addRectangle (-thickness * 0.5f, -radius, thickness, length);
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (centreX, centreY));

    g.setColour (juce::Colours::white);
    g.fillPath (pointer);
}
