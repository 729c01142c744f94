/*
 * Renders the curve view, the glow and the debug display off screen and compares points and pixels
 * with values worked out by hand. The visualizer tests give the component its bounds, then blend
 * and saturation in that order, and read the curve back as points or as a picture. The pictures
 * depend on lightTheme, which the whole process shares. Pixel (100, 1) serves the colour checks
 * because the plain sine of a 400 by 200 view has its crest there.
 */
#include "EditorTestSupport.h"

#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "editor/DebugDisplay.h"
#include "editor/Glow.h"
#include "editor/SaturationVisualizer.h"
#include "editor/TindleLookAndFeel.h"

#include <cmath>

using editor_testing::coloursMatch;
using editor_testing::render;

namespace
{
class SaturationVisualizerTest : public editor_testing::DarkThemeTest
{
protected:
    // The visualizer is built from this processor's state, so the processor is declared first: it
    // is then constructed before the visualizer and destroyed after it.
    TindleSaturatorAudioProcessor processor;
    SaturationVisualizer visualizer { processor.apvts };
};
} // namespace

TEST_F (SaturationVisualizerTest, onePointPerPixelColumnAroundTheCentreLine)
{
    visualizer.setBounds (0, 0, 400, 200);
    visualizer.setCurveParameters (0.0f, 0.0f);

    ASSERT_EQ (visualizer.getNumPoints(), 399);
    EXPECT_FLOAT_EQ (visualizer.getPoint (0).x, 1.0f);
    EXPECT_FLOAT_EQ (visualizer.getPoint (398).x, 399.0f);

    // Saturation 0 and blend 0 leave the sine itself: centre line 100, amplitude 99, and the
    // first half-period (the negative half) above the line.
    for (int i = 0; i < 399; ++i)
    {
        const auto phase = -juce::MathConstants<double>::pi + juce::MathConstants<double>::twoPi * i / 398.0;
        EXPECT_NEAR (visualizer.getPoint (i).y, 100.0 + 99.0 * std::sin (phase), 1.0e-3) << i;
    }

    EXPECT_NEAR (visualizer.getPoint (0).y, 100.0f, 1.0e-3f);
    EXPECT_NEAR (visualizer.getPoint (398).y, 100.0f, 1.0e-3f);
    // The extremes lie at indices 99.5 and 298.5, half a step from the sampled points, so the
    // curve reaches about 1.003 and 198.997 here rather than 1 and 199.
    EXPECT_LT (visualizer.getPoint (99).y, 1.01f);
    EXPECT_GT (visualizer.getPoint (299).y, 198.99f);
}

TEST_F (SaturationVisualizerTest, fullSaturationIsNearlySquare)
{
    visualizer.setBounds (0, 0, 400, 200);
    visualizer.setCurveParameters (0.0f, 1.0f);

    auto nearTheRails = 0;
    for (int i = 0; i < visualizer.getNumPoints(); ++i)
    {
        const auto y = visualizer.getPoint (i).y;
        EXPECT_GE (y, 1.0f - 1.0e-3f);
        EXPECT_LE (y, 199.0f + 1.0e-3f);
        if (y < 3.0f || y > 197.0f)
            ++nearTheRails;
    }

    // Only the few points next to the zero crossings are away from the rails.
    EXPECT_GT (nearTheRails, 399 * 9 / 10);
    EXPECT_LT (visualizer.getPoint (10).y, 3.0f);
    EXPECT_GT (visualizer.getPoint (210).y, 197.0f);
}

TEST_F (SaturationVisualizerTest, fullEvenBlendStaysOnOrBelowTheCentreLine)
{
    visualizer.setBounds (0, 0, 400, 200);

    for (const auto saturation : { 0.0f, 0.3f, 1.0f })
    {
        visualizer.setCurveParameters (1.0f, saturation);

        // Y grows downwards, so on or below the line means at least 100. Points 100 and 299 lie
        // half a period (199 steps) apart, where the sine has the same size and the opposite sign,
        // so an even curve gives both the same height.
        for (int i = 0; i < visualizer.getNumPoints(); ++i)
            EXPECT_GE (visualizer.getPoint (i).y, 100.0f) << "saturation " << saturation << ", point " << i;

        // Both half-periods bend the same way: the curve is even.
        EXPECT_NEAR (visualizer.getPoint (100).y, visualizer.getPoint (299).y, 0.5f);
    }
}

TEST_F (SaturationVisualizerTest, tooNarrowForPointsDrawsNothing)
{
    struct Case
    {
        int width;
        int points;
    };
    // A view has one point fewer than its width in pixels, and none at width 0 instead of -1.
    const Case cases[] = { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 2 } };

    for (const auto& c : cases)
    {
        visualizer.setBounds (0, 0, c.width, 50);
        visualizer.setCurveParameters (0.5f, 0.5f);
        EXPECT_EQ (visualizer.getNumPoints(), c.points) << c.width;
    }

    // A single point, at x = 1, has no second one to draw a line to, so that column must stay
    // transparent from top to bottom.
    visualizer.setBounds (0, 0, 2, 50);
    const auto image = render (visualizer);
    for (int y = 0; y < 50; ++y)
        EXPECT_EQ (image.getPixelAt (1, y).getAlpha(), 0) << y;
}

TEST_F (SaturationVisualizerTest, curveIsWhiteWhenDarkAndTheAccentWhenLight)
{
    visualizer.setBounds (0, 0, 400, 200);
    visualizer.setCurveParameters (0.0f, 0.0f);

    for (const auto mode : { 0, 2, 4 })
    {
        editor_testing::setParameter (processor.apvts, ParamIDs::saturationMode, static_cast<float> (mode));

        lightTheme = false;
        auto image = render (visualizer);
        EXPECT_TRUE (coloursMatch (image.getPixelAt (100, 1), juce::Colours::white, 2)) << mode;

        lightTheme = true;
        image = render (visualizer);
        // getModePalette answers for the current theme, so the accent is looked up while
        // lightTheme is set. Blend 0 matches the first argument of setCurveParameters, which
        // matters for mode 4, whose colours follow the blend.
        const auto accent = TindleLookAndFeel::getModePalette (mode, 0.0f).accent;
        EXPECT_TRUE (coloursMatch (image.getPixelAt (100, 1), accent, 2)) << mode;
        // Nothing but the curve: no background.
        EXPECT_EQ (image.getPixelAt (200, 30).getAlpha(), 0);
    }
}

TEST (GlowTest, centreAlphaAndRadiusFollowOpacityAndRadiusFactor)
{
    Glow glow;
    glow.colour = juce::Colour (0xFF50AAFF);
    glow.setBounds (0, 0, 400, 370);

    struct Case
    {
        float radiusFactor;
        float opacity;
        int centreAlpha;
    };
    // The expected alpha is opacity times 255: 0.95 gives 242.25, thus 242, and 1.5 is limited to
    // 255.
    const Case cases[] = { { 0.5f, 0.4f, 102 }, { 0.75f, 0.95f, 242 }, { 1.0f, 1.0f, 255 }, { 1.0f, 1.5f, 255 } };

    for (const auto& c : cases)
    {
        glow.radiusFactor = c.radiusFactor;
        glow.opacity = c.opacity;
        const auto image = render (glow);
        // The full radius is half the shorter side, 370 / 2 = 185. Factor 0.75 gives 138.75, so
        // the samples to the right of the centre lie at x = 269 for half-way and x = 341 for
        // outside.
        const auto radius = c.radiusFactor * 185.0f;

        EXPECT_NEAR (image.getPixelAt (200, 185).getAlpha(), c.centreAlpha, 2) << c.opacity;
        EXPECT_NEAR (image.getPixelAt (200, 185).getRed(), 0x50, 3);
        // Half-way out the alpha is about half; beyond the radius nothing is drawn.
        EXPECT_NEAR (image.getPixelAt (200 + juce::roundToInt (radius * 0.5f), 185).getAlpha(), c.centreAlpha / 2, 4);
        EXPECT_EQ (image.getPixelAt (200 + juce::roundToInt (radius) + 2, 185).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (200, 185 - juce::roundToInt (radius) - 2).getAlpha(), 0);
    }

    glow.opacity = 0.0f;
    EXPECT_EQ (render (glow).getPixelAt (200, 185).getAlpha(), 0);
}

TEST (DebugDisplayTest, showsTheLinesThatFitInFifteenPixelRows)
{
    stm::DebugDisplay display;
    display.setBounds (0, 0, 200, 400);
    const juce::Colour background (0xFF555555);

    // 390 pixels of text area hold 26 rows; line 27 gets no height at all.
    stm::debugLines[26] = "WWWWWWWW";
    auto image = render (display);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 200; x += 3)
            ASSERT_EQ (image.getPixelAt (x, y), background) << x << ", " << y;

    // Index 25 is the last row that fits: it starts at 5 + 25 * 15 = 380 and ends at 395, the band
    // scanned below.
    stm::debugLines[25] = "WWWWWWWW";
    image = render (display);
    auto textPixels = 0;
    for (int y = 380; y < 395; ++y)
        for (int x = 5; x < 100; ++x)
            textPixels += image.getPixelAt (x, y) != background ? 1 : 0;
    EXPECT_GT (textPixels, 20);

    // debugLines is shared by the process, and constructing a further display empties the line set
    // above.
    stm::DebugDisplay another;
    EXPECT_TRUE (stm::debugLines[25].isEmpty());
}

TEST (SaturationVisualizerWithoutModeTest, keepsItsEmptyPaletteWithoutAModeChoice)
{
    lightTheme = true;

    for (const auto mode : { editor_testing::ProcessorWithoutModeChoice::Mode::missing,
                             editor_testing::ProcessorWithoutModeChoice::Mode::floatParameter })
    {
        editor_testing::ProcessorWithoutModeChoice processor (mode);
        SaturationVisualizer visualizer (processor.apvts);
        visualizer.setBounds (0, 0, 400, 200);
        visualizer.setCurveParameters (0.0f, 0.0f);

        // The light theme draws the curve in the palette's accent, which is still transparent.
        const auto image = render (visualizer);
        EXPECT_EQ (visualizer.getCurveColour(), juce::Colour());
        EXPECT_EQ (image.getPixelAt (100, 1).getAlpha(), 0);
    }

    // This test has no DarkThemeTest fixture, so it puts the process-wide theme back itself; later
    // tests in the same process could otherwise start light.
    lightTheme = false;
}
