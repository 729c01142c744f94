/*
 * Compares the palettes with tables of expected colours, then renders sliders and buttons through
 * the look-and-feel and probes single pixels for shape and colour. The palette tests set
 * lightTheme to the table's theme before asking getModePalette, since the same call gives
 * different colours in the two themes. BLOOM takes its own path: its palette moves between two
 * columns with the blend, while the other modes ignore it. The drawing tests work from geometry
 * computed by hand and detach the look-and-feel from the component at their end.
 */
#include "EditorTestSupport.h"

#include "editor/TindleLookAndFeel.h"

#include <cstdint>

using editor_testing::coloursMatch;
using editor_testing::render;
using editor_testing::slotsOf;

namespace
{
using Column = std::array<std::uint32_t, 10>;

// The palettes as the product's colour design gives them, one column per mode, slots in order
// (background top and bottom, accent, glow, text, border, panel top and bottom, knob, slider).
struct ThemeColumns
{
    bool light;
    // One per mode in mode order, BLOOM's at blend 0; then BLOOM's at blend 1.
    std::array<Column, numSaturationModes + 1> columns;
};

const ThemeColumns darkColumns { false, { {
    { 0xFF0F1932, 0xFF0A1228, 0xFF64B4FF, 0xFF50AAFF, 0xFFB4DCFF, 0xFF64AAFF, 0xFF192D55, 0xFF121E3C, 0xFF5AAAFF, 0xFF82C8FF },
    { 0xFF280F0F, 0xFF141419, 0xFFFF5050, 0xFFFF6478, 0xFFFFC8C8, 0xFFFF3C3C, 0xFF321419, 0xFF1E191E, 0xFFFF5A64, 0xFFFF96A0 },
    { 0xFF3C1E14, 0xFF1E1419, 0xFFFFB464, 0xFFFF783C, 0xFFFFC896, 0xFFFF9650, 0xFF462319, 0xFF28191E, 0xFFFF8C50, 0xFFFFB478 },
    { 0xFF2D2814, 0xFF19191E, 0xFFFFDC64, 0xFFFFC850, 0xFFFFEBB4, 0xFFDCB43C, 0xFF3C321E, 0xFF231E23, 0xFFF0C850, 0xFFFFDC8C },
    { 0xFF28143C, 0xFF190F28, 0xFFB464FF, 0xFFA050FF, 0xFFDCB4FF, 0xFF965AFF, 0xFF321E4B, 0xFF231437, 0xFFAA5AFF, 0xFFC88CFF },
    { 0xFF3C1432, 0xFF280F23, 0xFFFF64B4, 0xFFFF78C8, 0xFFFFB4DC, 0xFFFF5AAA, 0xFF4B1E3C, 0xFF37142D, 0xFFFF6EBE, 0xFFFF96D2 },
} } };

const ThemeColumns lightColumns { true, { {
    { 0xFFEBF5FF, 0xFFF8FCFF, 0xFF2882DC, 0xFF3C96F0, 0xFF142D5A, 0xFF4696E6, 0xFFF5FAFF, 0xFFFAFDFF, 0xFF3C8CE6, 0xFF2878D2 },
    { 0xFFFAF0F0, 0xFFFFFAFA, 0xFFC83232, 0xFFDC505A, 0xFF3C1414, 0xFFC83C3C, 0xFFFCF5F5, 0xFFFFF8F8, 0xFFD24650, 0xFFB43C46 },
    { 0xFFF5EBE1, 0xFFFFFAF5, 0xFFC86428, 0xFFDC783C, 0xFF50321E, 0xFFC8783C, 0xFFFAF0E6, 0xFFFFF5EB, 0xFFD2783C, 0xFFB46432 },
    { 0xFFFAF5E6, 0xFFFFFCF5, 0xFFB48C28, 0xFFC8A03C, 0xFF463C1E, 0xFFB48C28, 0xFFFCF8F0, 0xFFFFFAF2, 0xFFBE9632, 0xFFA0822D },
    { 0xFFF5F0FF, 0xFFFCF8FF, 0xFF8C46C8, 0xFFA05ADC, 0xFF3C1E5A, 0xFF9650D2, 0xFFFAF5FF, 0xFFFDFAFF, 0xFF9650D2, 0xFF823CBE },
    { 0xFFFFF0F8, 0xFFFFFAFD, 0xFFC83C8C, 0xFFDC50A0, 0xFF5A1E46, 0xFFD24696, 0xFFFFF8FC, 0xFFFFFCFE, 0xFFD24696, 0xFFBE3C82 },
} } };

using editor_testing::bloomIndex;

// Columns of the tables: BLOOM's own column holds its colours at blend 0, and the extra one behind
// the last mode those at blend 1.
constexpr int bloomFrom = bloomIndex;
constexpr int bloomTo = numSaturationModes;

// Matches slots by index, so slotsOf has to list them in the order of a Column. EXPECT lets the
// loop go on after a mismatch, and the messages then name each differing slot.
void expectPalette (const ModePalette& palette, const Column& expected, const std::string& what)
{
    const auto slots = slotsOf (palette);
    for (size_t slot = 0; slot < slots.size(); ++slot)
        EXPECT_TRUE (coloursMatch (slots[slot], juce::Colour (expected[slot]))) << what << ", slot " << slot;
}

// One 8-bit channel moved from a towards b by n/256 of the difference, n = round (x * 255).
juce::uint8 tweenChannel (juce::uint8 from, juce::uint8 to, float x)
{
    // At 0.25, n is round (63.75) = 64, and a channel going from 40 to 60 moves by 20 * 64 / 256 =
    // 5 to 45. At 1 the step would be 20 * 255 / 256, cut to 19, one short of the end colour; the
    // ends are compared with their columns in a test of their own.
    const auto n = juce::roundToInt (x * 255.0f);
    // The int arithmetic keeps the difference of a falling channel negative, and the shift rounds
    // down: from 255 to 220 at n = 64, -2240 / 256 = -8.75 becomes -9 and gives 246.
    return static_cast<juce::uint8> (from + (((int (to) - int (from)) * n) >> 8));
}

class TindleLookAndFeelTest : public editor_testing::DarkThemeTest
{
};
} // namespace

TEST_F (TindleLookAndFeelTest, everyModeHasItsColumnInBothThemes)
{
    for (const auto* theme : { &darkColumns, &lightColumns })
    {
        lightTheme = theme->light;

        // BLOOM's colours follow the blend; the tests below check them.
        for (int mode = 0; mode < numSaturationModes; ++mode)
        {
            if (mode == bloomIndex)
                continue;

            // Three blends against one column: the blend must have no effect outside BLOOM.
            for (const auto blend : { 0.0f, 0.5f, 1.0f })
                expectPalette (TindleLookAndFeel::getModePalette (mode, blend), theme->columns[static_cast<size_t> (mode)],
                               (theme->light ? "light" : "dark") + std::string (" mode ") + std::to_string (mode));
        }
    }
}

TEST_F (TindleLookAndFeelTest, indicesOutsideTheModesGiveSoft)
{
    for (const auto* theme : { &darkColumns, &lightColumns })
    {
        lightTheme = theme->light;

        // 0 is the reference; the others are the first index past the end, one below the start and
        // one far outside, and they must give column 0 as well.
        for (const auto index : { 0, numSaturationModes, -1, 100 })
            expectPalette (TindleLookAndFeel::getModePalette (index, 0.5f), theme->columns[0],
                           "index " + std::to_string (index));
    }
}

TEST_F (TindleLookAndFeelTest, aFreshProcessIsDarkSoft)
{
    EXPECT_FALSE (lightTheme);
    EXPECT_EQ (TindleLookAndFeel::getModePalette (0, 0.5f).backgroundTop, juce::Colour (0xFF0F1932));
}

TEST_F (TindleLookAndFeelTest, bloomEndsAndBeyondGiveItsTwoColumns)
{
    struct Case
    {
        float blend;
        int column;
    };
    // Blends below 0 count as 0 and those above 1 as 1, and both ends give the column itself, not
    // an interpolated colour.
    const Case cases[] = { { 0.0f, bloomFrom }, { -0.2f, bloomFrom }, { 1.0f, bloomTo }, { 1.7f, bloomTo } };

    for (const auto* theme : { &darkColumns, &lightColumns })
    {
        lightTheme = theme->light;

        for (const auto& c : cases)
            expectPalette (TindleLookAndFeel::getModePalette (bloomIndex, c.blend), theme->columns[static_cast<size_t> (c.column)],
                           "blend " + std::to_string (c.blend));
    }
}

TEST_F (TindleLookAndFeelTest, bloomInBetweenMovesEveryChannelByTheBlend)
{
    for (const auto* theme : { &darkColumns, &lightColumns })
    {
        lightTheme = theme->light;

        for (const auto blend : { 0.1f, 0.25f, 0.5f, 0.77f, 0.99f })
        {
            const auto slots = slotsOf (TindleLookAndFeel::getModePalette (bloomIndex, blend));

            for (size_t slot = 0; slot < slots.size(); ++slot)
            {
                const juce::Colour from (theme->columns[bloomFrom][slot]);
                const juce::Colour to (theme->columns[bloomTo][slot]);
                // Both columns are opaque throughout, so alpha stays at 0xFF and is left out of
                // the interpolation.
                const auto expected = juce::Colour (tweenChannel (from.getRed(), to.getRed(), blend),
                                                    tweenChannel (from.getGreen(), to.getGreen(), blend),
                                                    tweenChannel (from.getBlue(), to.getBlue(), blend),
                                                    static_cast<juce::uint8> (0xFF));
                EXPECT_TRUE (coloursMatch (slots[slot], expected)) << "blend " << blend << ", slot " << slot;
            }
        }
    }
}

TEST_F (TindleLookAndFeelTest, setColoursSetsTheFrameworkColours)
{
    TindleLookAndFeel lookAndFeel;
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::thumbColourId), TindleLookAndFeel::defaultSliderColour);
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::rotarySliderFillColourId), TindleLookAndFeel::defaultKnobColour);
    EXPECT_EQ (lookAndFeel.findColour (juce::Label::textColourId), TindleLookAndFeel::defaultTextColour);

    const juce::Colour slider (0xFF123456), knob (0xFF654321), text (0xFFABCDEF);
    lookAndFeel.setColours (slider, knob, text);

    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::thumbColourId), slider);
    // Track and background are the slider colour at 60 and 40 percent alpha: 0.6 * 255 = 153 =
    // 0x99 and 0.4 * 255 = 102 = 0x66.
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::trackColourId), juce::Colour (0x99123456));
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::backgroundColourId), juce::Colour (0x66123456));
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::rotarySliderFillColourId), knob);
    EXPECT_EQ (lookAndFeel.findColour (juce::TextButton::textColourOffId), text);
    EXPECT_EQ (lookAndFeel.findColour (juce::TextButton::textColourOnId), text);
    EXPECT_EQ (lookAndFeel.findColour (juce::Label::textColourId), text);
}

TEST_F (TindleLookAndFeelTest, knobIsAFilledCircleWithAWhitePointerFromTheRim)
{
    TindleLookAndFeel lookAndFeel;
    const juce::Colour body (0xFF3366CC);
    lookAndFeel.setColours (juce::Colours::grey, body, juce::Colours::grey);

    juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    knob.setLookAndFeel (&lookAndFeel);
    // JUCE measures rotary angles clockwise from twelve o'clock, so the range runs from 1.2 pi at
    // the lower left over 2 pi, straight up, to 2.8 pi at the lower right.
    knob.setRotaryParameters (1.2f * juce::MathConstants<float>::pi, 2.8f * juce::MathConstants<float>::pi, true);
    knob.setRange (0.0, 1.0);
    knob.setBounds (0, 0, 100, 100);

    // Radius 46 around (50, 50); the pointer covers 46 down to 27.6 from the centre.
    struct Case
    {
        double value;
        float angle;
    };
    const Case cases[] = { { 0.0, 1.2f * juce::MathConstants<float>::pi },
                           { 0.5, 2.0f * juce::MathConstants<float>::pi },
                           { 1.0, 2.8f * juce::MathConstants<float>::pi } };

    for (const auto& c : cases)
    {
        knob.setValue (c.value, juce::dontSendNotification);
        const auto image = render (knob);
        // Turns a distance along the pointer and an offset across it into a pixel. Sine gives x
        // and minus cosine gives y, because angles start at the top and y grows downwards; at
        // value 0.5, along (37, 6) is pixel (56, 13).
        const auto along = [&c] (float distance, float sideways)
        {
            return juce::Point<float> (50.0f + distance * std::sin (c.angle) + sideways * std::cos (c.angle),
                                       50.0f - distance * std::cos (c.angle) + sideways * std::sin (c.angle))
                .roundToInt();
        };

        // 37 is about the middle of the pointer, 6 sideways is past its edge, 20 lies inward of
        // its end at 27.6, and 49 is beyond the radius of 46.
        const auto onPointer = along (37.0f, 0.0f);
        const auto beside = along (37.0f, 6.0f);
        const auto inward = along (20.0f, 0.0f);
        const auto outside = along (49.0f, 0.0f);
        EXPECT_TRUE (coloursMatch (image.getPixelAt (onPointer.x, onPointer.y), juce::Colours::white)) << c.value;
        EXPECT_TRUE (coloursMatch (image.getPixelAt (beside.x, beside.y), body)) << c.value;
        EXPECT_TRUE (coloursMatch (image.getPixelAt (inward.x, inward.y), body)) << c.value;
        EXPECT_EQ (image.getPixelAt (outside.x, outside.y).getAlpha(), 0) << c.value;
    }

    // At the start the pointer points down and to the left.
    knob.setValue (0.0, juce::dontSendNotification);
    const auto image = render (knob);
    // Angle 1.2 pi is 216 degrees: 37 * sin = -21.7 and 37 * cos = -29.9 lead to (28, 80). Pixel
    // (72, 80) is its mirror image on the right, where the pointer must not be.
    EXPECT_TRUE (coloursMatch (image.getPixelAt (28, 80), juce::Colours::white));
    EXPECT_TRUE (coloursMatch (image.getPixelAt (72, 80), body));

    // The slider does not own its look-and-feel, so the link is cut before the two locals are
    // destroyed.
    knob.setLookAndFeel (nullptr);
}

TEST_F (TindleLookAndFeelTest, knobRadiusComesFromTheSmallerHalf)
{
    TindleLookAndFeel lookAndFeel;
    juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    knob.setLookAndFeel (&lookAndFeel);
    knob.setBounds (0, 0, 101, 60);

    // Halves 50 and 30: radius 26 around (50.5, 30).
    const auto image = render (knob);
    const auto body = TindleLookAndFeel::defaultKnobColour;
    // The knob stops 4 pixels short of the smaller half, 30 - 4 = 26. Going down and left from the
    // centre, the filled samples are about 24 pixels away and the empty ones about 27.
    EXPECT_TRUE (coloursMatch (image.getPixelAt (50, 54), body));
    EXPECT_EQ (image.getPixelAt (50, 57).getAlpha(), 0);
    EXPECT_TRUE (coloursMatch (image.getPixelAt (26, 30), body));
    EXPECT_EQ (image.getPixelAt (23, 30).getAlpha(), 0);

    knob.setLookAndFeel (nullptr);
}

TEST_F (TindleLookAndFeelTest, sliderThumbIsEighteenPixelsForEverySlider)
{
    TindleLookAndFeel lookAndFeel;
    juce::Slider linear (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    juce::Slider rotary (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    EXPECT_EQ (lookAndFeel.getSliderThumbRadius (linear), 18);
    EXPECT_EQ (lookAndFeel.getSliderThumbRadius (rotary), 18);
}

TEST_F (TindleLookAndFeelTest, barSliderIsFilledWithoutOutline)
{
    TindleLookAndFeel lookAndFeel;
    lookAndFeel.setColours (juce::Colour (0xFF20A040), juce::Colours::grey, juce::Colours::grey);

    juce::Slider bar (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    bar.setLookAndFeel (&lookAndFeel);
    bar.setRange (0.0, 1.0);
    bar.setValue (0.5);
    bar.setBounds (0, 0, 100, 20);

    // What the look-and-feel draws for the bar (the framework's slider adds a frame of its own
    // around bars without a text box).
    juce::Image image (juce::Image::ARGB, 100, 20, true);
    {
        // The block ends the Graphics object, and with it the drawing, before the pixels are read.
        juce::Graphics g (image);
        // Position 50 on the range 0 to 100 fills the left half, so x = 10 is inside the fill and
        // x = 90 and 99 are outside.
        lookAndFeel.drawLinearSlider (g, 0, 0, 100, 20, 50.0f, 0.0f, 100.0f, juce::Slider::LinearBar, bar);
    }
    const auto track = lookAndFeel.findColour (juce::Slider::trackColourId);
    // The bar's fill on the left; nothing at all on the right, not even an outline.
    EXPECT_TRUE (coloursMatch (image.getPixelAt (10, 10), track, 2));
    EXPECT_EQ (image.getPixelAt (90, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (99, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (90, 0).getAlpha(), 0);

    bar.setLookAndFeel (nullptr);
}

TEST_F (TindleLookAndFeelTest, buttonsOutlineOnlyWhenToggledOn)
{
    TindleLookAndFeel lookAndFeel;
    // Without text, the middle of the button stays free for the check that nothing is filled.
    juce::TextButton button;
    button.setLookAndFeel (&lookAndFeel);
    button.setBounds (0, 0, 60, 24);

    EXPECT_EQ (render (button).getPixelAt (1, 12).getAlpha(), 0);

    button.setToggleState (true, juce::dontSendNotification);
    const auto image = render (button);
    EXPECT_TRUE (coloursMatch (image.getPixelAt (1, 12), TindleLookAndFeel::defaultSliderColour, 2));
    EXPECT_EQ (image.getPixelAt (30, 12).getAlpha(), 0);

    button.setLookAndFeel (nullptr);
}

TEST_F (TindleLookAndFeelTest, comboBoxTextIsBoldFourteenAndCentred)
{
    TindleLookAndFeel lookAndFeel;
    juce::ComboBox box;
    EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (box).getHeight(), 14.0f);
    EXPECT_TRUE (lookAndFeel.getComboBoxFont (box).isBold());

    // createComboBoxTextBox hands over a new label that the caller must delete, so a unique_ptr
    // takes it.
    std::unique_ptr<juce::Label> label (lookAndFeel.createComboBoxTextBox (box));
    EXPECT_TRUE (label->getText().isEmpty());
    EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
    EXPECT_TRUE (label->getFont().isBold());
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 14.0f);
}
