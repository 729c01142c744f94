// What a hostile host, project or preset hands the built modules: state blocks that crashed,
// hung or froze the framework's XML reader, and parameter values that are not numbers.
#include "BuiltPlugin.h"
#include "support/HostileStateBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace host_testing;

namespace
{
class HostedHostileStateTest : public testing::TestWithParam<PluginFormatKind>
{
protected:
    BuiltPlugin plugin { GetParam() };

    // An instance with every parameter away from its default, as a host sets them.
    std::unique_ptr<juce::AudioPluginInstance> createColoured()
    {
        auto instance = plugin.create();
        if (instance == nullptr)
            return nullptr;

        instance->prepareToPlay (48000.0, 512);

        auto normalised = 0.3f;
        for (auto* parameter : effectParameters (*instance))
        {
            setFromHost (*parameter, normalised);
            normalised += 0.05f;
        }

        // A host's copy of the values holds what it sent until the plug-in reports the values it
        // took (a choice's index, a frequency's tenth of a hertz); a state round trip brings both together.
        processSilence (*instance);
        juce::MemoryBlock state;
        instance->getStateInformation (state);
        instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        processSilence (*instance);
        return instance;
    }
};

std::vector<float> valuesOf (juce::AudioPluginInstance& instance)
{
    std::vector<float> values;

    for (auto* parameter : effectParameters (instance))
        values.push_back (parameter->getValue());

    return values;
}

// The values a new instance takes from an instance's saved state, so that both sides of a
// comparison went through the same snapping to steps and choices.
std::vector<float> valuesRestoredFrom (BuiltPlugin& plugin, juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    auto restored = plugin.create();
    if (restored == nullptr)
        return {};

    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    processSilence (*restored);
    return valuesOf (*restored);
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;

    return true;
}
} // namespace

TEST_P (HostedHostileStateTest, hostileStateBlocksChangeNothing)
{
    for (const auto& [what, processorState] : testing_support::hostileStateBlocks())
    {
        SCOPED_TRACE (what);
        auto instance = createColoured();
        ASSERT_NE (instance, nullptr);
        const auto before = valuesOf (*instance);

        const auto block = plugin.wrapProcessorState (*instance, processorState);
        instance->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        processSilence (*instance);

        EXPECT_EQ (valuesOf (*instance), before);
    }
}

TEST_P (HostedHostileStateTest, aNaNFromTheHostLeavesTheSoundAsItWas)
{
    auto instance = createColoured();
    auto reference = createColoured();
    ASSERT_NE (instance, nullptr);
    ASSERT_NE (reference, nullptr);

    for (auto* parameter : effectParameters (*instance))
        setFromHost (*parameter, std::numeric_limits<float>::quiet_NaN());

    processSilence (*instance);
    processSilence (*reference);

    const auto input = makeSine (2, 8192, 1000.0, 48000.0, 0.5f);
    auto output = input;
    auto expected = input;
    processInBlocks (*instance, output, 512);
    processInBlocks (*reference, expected, 512);

    // Every parameter but the editor's layout switch shapes the sound: the same sound means the same values.
    const auto samples = sizeof (float) * static_cast<size_t> (input.getNumSamples());
    EXPECT_TRUE (allFinite (output));
    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_NE (std::memcmp (expected.getReadPointer (channel), input.getReadPointer (channel), samples), 0);
        EXPECT_EQ (std::memcmp (output.getReadPointer (channel), expected.getReadPointer (channel), samples), 0);
    }

    // The host keeps the NaN it sent in its own copy of the values; the plug-in saves the values it kept.
    EXPECT_EQ (valuesRestoredFrom (plugin, *instance), valuesRestoredFrom (plugin, *reference));
}

TEST (HostedVst3TextTest, textsThatAreNotNumbersGiveTheCurrentValue)
{
    BuiltPlugin plugin (PluginFormatKind::vst3);
    auto instance = plugin.create();
    ASSERT_NE (instance, nullptr);

    for (const auto* name : { "Saturation", "Odd/Even Mix", "Low Pass Frequency", "High Pass Frequency", "Mix", "Tone", "Width",
                              "Analog", "Output" })
    {
        auto* parameter = findParameter (*instance, name);
        ASSERT_NE (parameter, nullptr) << name;
        setFromHost (*parameter, 0.35f);
        processSilence (*instance);

        for (const auto* text : { "nan", "-nan", "inf", "abc", "" })
            EXPECT_NEAR (parameter->getValueForText (text), 0.35f, 0.01f) << name << " from \"" << text << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P (BuiltModules,
                          HostedHostileStateTest,
                          testing::Values (PluginFormatKind::vst3, PluginFormatKind::lv2),
                          testName);
