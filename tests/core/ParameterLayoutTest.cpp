/*
 * Pins the parameter layout that hosts and saved projects depend on: positions, IDs, names,
 * ranges, steps and defaults. No audio is prepared or played; the tests read a newly built
 * processor through two routes, the host's parameter list by index and the value tree state by ID.
 * One table drives the checks on the float parameters, while the choice and the bool have tests of
 * their own.
 */
#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct FloatCase
{
    int index;
    const char* id;
    const char* name;
    float minimum, maximum, interval, defaultValue;
};

// Indices 2 and 6 are absent because those positions hold the choice and the bool. Values are in
// the parameter's own units, not normalised to 0..1.
const FloatCase floatCases[] {
    { 0, "saturation", "Saturation", 0.0f, 1.0f, 0.01f, 0.0f },
    { 1, "oddEvenMix", "Odd/Even Mix", 0.0f, 1.0f, 0.01f, 0.0f },
    { 3, "lowPassFreq", "Low Pass Frequency", 20.0f, 20000.0f, 0.1f, 20000.0f },
    { 4, "hiPassFreq", "High Pass Frequency", 20.0f, 20000.0f, 0.1f, 20.0f },
    { 5, "mix", "Mix", 0.0f, 1.0f, 0.01f, 1.0f },
    { 7, "tone", "Tone", -12.0f, 12.0f, 0.01f, 0.0f },
    { 8, "width", "Width", 0.0f, 2.0f, 0.01f, 1.0f },
    { 9, "analog", "Analog", 0.0f, 1.0f, 0.01f, 0.15f },
    { 10, "output", "Output", -24.0f, 24.0f, 0.01f, 0.0f },
};

class ParameterLayoutTest : public testing::Test
{
protected:
    // The host's list holds plain AudioProcessorParameter pointers; the cast gives access to the
    // ID and the range.
    juce::RangedAudioParameter& parameterAt (int index)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
        EXPECT_NE (parameter, nullptr);
        return *parameter;
    }

    TindleSaturatorAudioProcessor processor;
};
} // namespace

TEST_F (ParameterLayoutTest, hostsSeeElevenParametersInTableOrder)
{
    const juce::StringArray ids { "saturation", "oddEvenMix", "saturationMode", "lowPassFreq", "hiPassFreq", "mix",
                                  "moreControl", "tone", "width", "analog", "output" };
    // Stops here on a wrong count, so the loop below runs over a list of the expected length.
    ASSERT_EQ (processor.getParameters().size(), ids.size());

    for (int index = 0; index < ids.size(); ++index)
    {
        EXPECT_EQ (parameterAt (index).paramID, ids[index]) << "index " << index;
        EXPECT_EQ (parameterAt (index).getVersionHint(), 0);
        EXPECT_TRUE (parameterAt (index).isAutomatable());
        EXPECT_EQ (parameterAt (index).getLabel(), juce::String());
    }
}

TEST_F (ParameterLayoutTest, floatParametersHaveTheirNamesRangesStepsAndDefaults)
{
    for (const auto& expected : floatCases)
    {
        SCOPED_TRACE (expected.id);
        auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (&parameterAt (expected.index));
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_FLOAT_EQ (parameter->range.start, expected.minimum);
        EXPECT_FLOAT_EQ (parameter->range.end, expected.maximum);
        EXPECT_FLOAT_EQ (parameter->range.interval, expected.interval);
        EXPECT_FLOAT_EQ (parameter->get(), expected.defaultValue);
        // The host-facing default is normalised, so it is converted back first: width's 1 in a
        // range of 0 to 2 is 0.5 there. The cast to the base class is needed because
        // AudioParameterFloat makes getDefaultValue private.
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (static_cast<juce::AudioProcessorParameter*> (parameter)->getDefaultValue()), expected.defaultValue);
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (expected.id)->load(), expected.defaultValue);
    }
}

TEST_F (ParameterLayoutTest, linearParametersAreUnskewed)
{
    for (const auto& expected : floatCases)
    {
        // The two frequency ranges are skewed and are checked by the next test instead.
        if (juce::String (expected.id).endsWith ("Freq"))
            continue;

        SCOPED_TRACE (expected.id);
        auto& range = parameterAt (expected.index).getNormalisableRange();
        EXPECT_FLOAT_EQ (range.skew, 1.0f);
        // Without skew, half travel lands on the midpoint: output gives 0.5 * (-24 + 24) = 0 and
        // width gives 1.
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), 0.5f * (expected.minimum + expected.maximum), 1.0e-4f);
    }
}

TEST_F (ParameterLayoutTest, frequencyControlsPut640HzAtMidTravelAndSnapToTenthsOfAHertz)
{
    for (const auto* id : { "lowPassFreq", "hiPassFreq" })
    {
        SCOPED_TRACE (id);
        auto& parameter = *processor.apvts.getParameter (id);
        const auto& range = parameter.getNormalisableRange();

        EXPECT_FALSE (range.symmetricSkew);
        // A centre of 640 Hz needs a skew of ln 0.5 / ln (620 / 19980), about 0.1996, where 620
        // and 19980 are the distances from 20 Hz to the centre and to the top.
        EXPECT_LT (range.skew, 0.2f);
        EXPECT_GT (range.skew, 0.19f);
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), 640.0f, 0.05f);
        EXPECT_NEAR (parameter.convertTo0to1 (640.0f), 0.5f, 1.0e-5f);
        // Steps are counted from the start of the range: (1234.567 - 20) / 0.1 is 12145.67, which
        // rounds to step 12146, and 20 + 1214.6 = 1234.6.
        EXPECT_FLOAT_EQ (range.snapToLegalValue (1234.567f), 1234.6f);
    }
}

TEST_F (ParameterLayoutTest, modeIsAChoiceOfFiveNamedCurvesDefaultingToSoft)
{
    auto* mode = dynamic_cast<juce::AudioParameterChoice*> (&parameterAt (2));
    ASSERT_NE (mode, nullptr);

    EXPECT_EQ (mode->paramID, ParamIDs::saturationMode);
    EXPECT_EQ (mode->getName (100), "Saturation Mode");
    // The order matters as much as the names: the parameter's value is an index into this list, so
    // reordering it would change the mode that a stored number selects.
    EXPECT_EQ (mode->choices, (juce::StringArray { "SOFT", "HARD", "WARM", "TUBE", "BLOOM" }));
    EXPECT_EQ (mode->getIndex(), 0);
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (ParamIDs::saturationMode)->load(), 0.0f);
}

TEST_F (ParameterLayoutTest, moreControlIsABoolDefaultingToOn)
{
    auto* moreControl = dynamic_cast<juce::AudioParameterBool*> (&parameterAt (6));
    ASSERT_NE (moreControl, nullptr);

    EXPECT_EQ (moreControl->paramID, ParamIDs::moreControl);
    EXPECT_EQ (moreControl->getName (100), "More Control");
    EXPECT_TRUE (moreControl->get());
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (ParamIDs::moreControl)->load(), 1.0f);
}

TEST_F (ParameterLayoutTest, stateTreeHoldsOneParamChildPerParameterWithRealValues)
{
    auto* analog = processor.apvts.getParameter (ParamIDs::analog);
    analog->setValueNotifyingHost (analog->convertTo0to1 (0.4f));

    // copyState first writes pending parameter values into the tree, so the change made above is
    // already in the copy.
    const auto state = processor.apvts.copyState();
    EXPECT_EQ (state.getType().toString(), "VELMOR");
    ASSERT_EQ (state.getNumChildren(), 11);

    for (const auto& child : state)
        EXPECT_EQ (child.getType().toString(), "PARAM");

    const auto analogChild = state.getChildWithProperty ("id", ParamIDs::analog);
    ASSERT_TRUE (analogChild.isValid());
    EXPECT_FLOAT_EQ (static_cast<float> (analogChild.getProperty ("value")), 0.4f);
}
