// Every float parameter answers for its value from what it kept when the value changed; a host,
// the parameter state and the editor must see exactly what the framework's own float parameter
// with the same range would give them, bit for bit, over the whole range and beyond it.
#include "core/TindleSaturatorAudioProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

// A fine grid over the normalised range, values just inside and outside its ends, and a few
// outside it that a host may send.
std::vector<float> normalisedValues()
{
    constexpr int steps = 8192;
    std::vector<float> values;

    for (int step = 0; step <= steps; ++step)
        values.push_back (static_cast<float> (step) / static_cast<float> (steps));

    for (const auto value : { 1.0e-7f, 1.0e-30f, 0.9999999f, -0.0f, -1.0e-7f, 1.0000001f, -0.5f, 1.5f, -100.0f, 100.0f })
        values.push_back (value);

    return values;
}

class FiniteFloatParameterTest : public testing::TestWithParam<int>
{
protected:
    juce::AudioParameterFloat& ours()
    {
        auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (processor.getParameters()[GetParam()]);
        EXPECT_NE (parameter, nullptr);
        return *parameter;
    }

    TindleSaturatorAudioProcessor processor;
};
} // namespace

TEST_P (FiniteFloatParameterTest, everyValueTextAndConversionIsTheFrameworksBitForBit)
{
    auto& parameter = ours();
    juce::AudioParameterFloat framework (juce::ParameterID { parameter.paramID, 0 }, parameter.getName (100), parameter.range,
                                         parameter.convertFrom0to1 (static_cast<juce::AudioProcessorParameter&> (parameter).getDefaultValue()));
    // The framework's parameter types keep their value functions private; both reach them through their base.
    juce::AudioProcessorParameter& oursAsParameter = parameter;
    juce::AudioProcessorParameter& frameworkAsParameter = framework;
    SCOPED_TRACE (parameter.paramID);

    ASSERT_TRUE (sameBits (oursAsParameter.getValue(), frameworkAsParameter.getValue()));

    for (const auto normalised : normalisedValues())
    {
        SCOPED_TRACE (normalised);
        oursAsParameter.setValueNotifyingHost (normalised);
        frameworkAsParameter.setValue (normalised);

        EXPECT_TRUE (sameBits (parameter.get(), framework.get()));
        EXPECT_TRUE (sameBits (oursAsParameter.getValue(), frameworkAsParameter.getValue()));
        EXPECT_TRUE (sameBits (processor.apvts.getRawParameterValue (parameter.paramID)->load(), framework.get()));
        EXPECT_TRUE (sameBits (parameter.convertFrom0to1 (normalised), framework.convertFrom0to1 (normalised)));
        EXPECT_TRUE (sameBits (parameter.convertTo0to1 (framework.get()), framework.convertTo0to1 (framework.get())));

        const auto text = frameworkAsParameter.getText (normalised, 0);
        EXPECT_EQ (oursAsParameter.getText (normalised, 0), text);
        EXPECT_TRUE (sameBits (oursAsParameter.getValueForText (text), frameworkAsParameter.getValueForText (text)));
    }
}

// The saturation, odd/even mix, both frequencies, mix, tone, width, analog and output.
INSTANTIATE_TEST_SUITE_P (EveryFloatParameter, FiniteFloatParameterTest, testing::Values (0, 1, 3, 4, 5, 7, 8, 9, 10));
