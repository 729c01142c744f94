/*
 * Tests the built module through a host's eyes, once per format: its description, parameters,
 * latency, saved state, sound and the independence of its instances. The tests share a pattern:
 * create an instance, set parameters by name, run silence so that the changes arrive, then read
 * values, state or audio. State tests compare normalised values from valuesOf(), and sound tests
 * compare the third harmonic of a 1 kHz sine with its fundamental.
 */
#include "BuiltPlugin.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace host_testing;

namespace
{
// The fixture keeps one format object per test, from which a test can create several instances.
class HostedPluginTest : public testing::TestWithParam<PluginFormatKind>
{
protected:
    BuiltPlugin plugin { GetParam() };
};

struct ParameterCase
{
    const char* name;
    float defaultValue; // normalised
};

// The eleven parameters in host order, with their defaults as a host sees them (0 to 1).
const ParameterCase parameterCases[] = {
    { "Saturation", 0.0f },
    { "Odd/Even Mix", 0.0f },
    { "Saturation Mode", 0.0f },
    { "Low Pass Frequency", 1.0f },
    { "High Pass Frequency", 0.0f },
    { "Mix", 1.0f },
    { "More Control", 1.0f },
    { "Tone", 0.5f },
    { "Width", 0.5f },
    { "Analog", 0.15f },
    { "Output", 0.5f },
};

// Builds a state holding one PARAM child, in the binary form of copyXmlToBinary(). The caller
// chooses the root tag, so the same content can pose as the plug-in's own state or as another's.
// The id is the lower-case "saturation", not the display name "Saturation" that findParameter()
// looks for.
juce::MemoryBlock processorStateWithRoot (const juce::String& rootTag, float saturation)
{
    juce::XmlElement state (rootTag);
    auto* child = state.createNewChildElement ("PARAM");
    child->setAttribute ("id", "saturation");
    child->setAttribute ("value", saturation);

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block;
}

// Values come in the instance's own parameter order, so two lists can be compared by index when
// both instances are of the same format.
std::vector<float> valuesOf (juce::AudioPluginInstance& instance)
{
    std::vector<float> values;

    for (auto* parameter : effectParameters (instance))
        values.push_back (parameter->getValue());

    return values;
}

// Dividing by the fundamental takes the output level out of the result, so a mere gain change does
// not count as distortion. Only channel 0 is measured. The range should hold whole periods of both
// frequencies: 4800 samples at 48 kHz are 100 periods of 1000 Hz and 300 of 3000 Hz.
double thirdHarmonicRatio (const juce::AudioBuffer<float>& buffer, int start, int length)
{
    const auto* samples = buffer.getReadPointer (0) + start;
    return amplitudeAt (samples, length, 3000.0, 48000.0) / amplitudeAt (samples, length, 1000.0, 48000.0);
}
} // namespace

TEST_P (HostedPluginTest, describesItselfAsOneDistortionEffectWithoutMidi)
{
    const auto descriptions = plugin.describe();
    // This has to be a fatal assertion, because front() on an empty vector is undefined.
    ASSERT_EQ (descriptions.size(), 1u);

    const auto& description = descriptions.front();
    EXPECT_EQ (description.name, juce::String ("VELMOR"));
    EXPECT_EQ (description.manufacturerName, juce::String ("VELMOR"));
    EXPECT_FALSE (description.isInstrument);

    // A VST3 bundle with a module description (Contents/Resources/moduleinfo.json, written by
    // JUCE 8's build) is described by the framework's host from that file alone, without loading
    // the module; the file names the classes but no buses, so the channel counts stay 0 (not
    // known) until an instance exists. Without the file the host asks a loaded instance.
    const auto fromModuleInfo = GetParam() == PluginFormatKind::vst3
                                && juce::File (VELMOR_VST3_BUNDLE).getChildFile ("Contents/Resources/moduleinfo.json").existsAsFile();
    EXPECT_EQ (description.numInputChannels, fromModuleInfo ? 0 : 2);
    EXPECT_EQ (description.numOutputChannels, fromModuleInfo ? 0 : 2);

    // The framework's LV2 host reports neither version nor sub-categories; the bundle's own
    // description carries the version (see Lv2BundleTest).
    if (GetParam() == PluginFormatKind::vst3)
    {
        EXPECT_EQ (description.version, juce::String ("1.0.0"));
        EXPECT_EQ (description.category, juce::String ("Fx|Distortion"));
    }

    auto instance = plugin.create();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), juce::String ("VELMOR"));
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_EQ (instance->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), 2);

    // What a host keeps once it has made an instance: the full description, channels included.
    const auto instanceDescription = instance->getPluginDescription();
    EXPECT_EQ (instanceDescription.name, juce::String ("VELMOR"));
    EXPECT_EQ (instanceDescription.numInputChannels, 2);
    EXPECT_EQ (instanceDescription.numOutputChannels, 2);
}

TEST_P (HostedPluginTest, showsElevenParametersWithTheirDefaultsPlusTheHostBypass)
{
    auto instance = plugin.create();
    ASSERT_NE (instance, nullptr);

    ASSERT_NE (instance->getBypassParameter(), nullptr);
    // The eleven effect parameters plus the bypass make 12; effectParameters() then leaves the
    // bypass out again.
    EXPECT_EQ (instance->getParameters().size(), 12);

    const auto parameters = effectParameters (*instance);
    ASSERT_EQ (parameters.size(), std::size (parameterCases));

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = parameterCases[i];
        SCOPED_TRACE (expected.name);

        // VST3 parameters keep their index order; LV2 parameters are named, not numbered.
        auto* parameter = GetParam() == PluginFormatKind::vst3 ? parameters[i] : findParameter (*instance, expected.name);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getName (1024), juce::String (expected.name));
        // The declared default and the current value are checked separately: a new instance could
        // report the right default and still start somewhere else.
        EXPECT_NEAR (parameter->getDefaultValue(), expected.defaultValue, 1.0e-4f);
        EXPECT_NEAR (parameter->getValue(), expected.defaultValue, 1.0e-4f);
    }
}

TEST_P (HostedPluginTest, reportsNoLatencyAfterPreparing)
{
    auto instance = plugin.create();
    ASSERT_NE (instance, nullptr);

    // The same instance is prepared again at each rate, with its resources released in between, as
    // when a host changes its sample rate.
    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        instance->prepareToPlay (sampleRate, 512);
        processSilence (*instance);
        EXPECT_EQ (instance->getLatencySamples(), 0) << sampleRate;
        instance->releaseResources();
    }
}

TEST_P (HostedPluginTest, restoresChangedValuesFromItsSavedState)
{
    auto instance = plugin.create();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);

    // Each value differs from its default in parameterCases, for example Width at 0.25 against
    // 0.5, so a restore that did nothing could not pass.
    const std::pair<const char*, float> changes[] = {
        { "Saturation", 0.75f }, { "Saturation Mode", 0.5f }, { "More Control", 0.0f }, { "Width", 0.25f }
    };

    for (const auto& [name, value] : changes)
    {
        auto* parameter = findParameter (*instance, name);
        ASSERT_NE (parameter, nullptr) << name;
        setFromHost (*parameter, value);
    }

    processSilence (*instance);
    // The reference is what the instance reports after the silent blocks, not the numbers sent. It
    // is taken before the reset below, together with the state.
    const auto saved = valuesOf (*instance);
    juce::MemoryBlock state;
    instance->getStateInformation (state);

    for (auto* parameter : effectParameters (*instance))
        setFromHost (*parameter, parameter->getDefaultValue());

    processSilence (*instance);
    // Without this check the comparison after the restore would prove nothing if the reset to
    // defaults had failed.
    ASSERT_NE (valuesOf (*instance), saved);

    instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    processSilence (*instance);

    const auto restored = valuesOf (*instance);
    ASSERT_EQ (restored.size(), saved.size());

    for (size_t i = 0; i < saved.size(); ++i)
        EXPECT_NEAR (restored[i], saved[i], 1.0e-4f) << "parameter " << i;

    // A fresh instance restored from the same state agrees.
    auto fresh = plugin.create();
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    processSilence (*fresh);

    const auto freshValues = valuesOf (*fresh);
    for (size_t i = 0; i < saved.size(); ++i)
        EXPECT_NEAR (freshValues[i], saved[i], 1.0e-4f) << "parameter " << i;
}

TEST_P (HostedPluginTest, appliesOnlyStateBlocksThatAreItsOwn)
{
    struct Case
    {
        const char* description;
        juce::MemoryBlock processorState;
        bool applied;
    };

    // sizeof counts the terminating zero too, so the block is 25 bytes long for 24 characters.
    const char garbage[] = "not a state block at all";
    // The last case cuts a valid block after 8 bytes, the header that copyXmlToBinary() writes
    // before the XML text, so the header is intact but the text it announces is absent.
    const Case cases[] = {
        { "own root tag", processorStateWithRoot ("VELMOR", 0.5f), true },
        { "own root tag in other case", processorStateWithRoot ("velmor", 0.5f), true },
        { "another plug-in's root tag", processorStateWithRoot ("OTHERPLUGIN", 0.5f), false },
        { "bytes without the header", juce::MemoryBlock (garbage, sizeof (garbage)), false },
        { "header only", juce::MemoryBlock (processorStateWithRoot ("VELMOR", 0.5f).getData(), 8), false },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.description);
        // Each case starts from a new instance, so Saturation is at its default of 0 and a value
        // applied by an earlier case cannot show up here.
        auto instance = plugin.create();
        ASSERT_NE (instance, nullptr);
        processSilence (*instance);

        auto* saturation = findParameter (*instance, "Saturation");
        auto* width = findParameter (*instance, "Width");
        ASSERT_NE (saturation, nullptr);
        ASSERT_NE (width, nullptr);
        // Width is moved off its default of 0.5 so that a state which reset the parameters it does
        // not name would be noticed.
        setFromHost (*width, 0.8f);
        processSilence (*instance);

        // Wrapping gets the bytes past the host's own parsing, so that it is the plug-in that
        // decides whether to apply them.
        const auto block = plugin.wrapProcessorState (*instance, testCase.processorState);
        instance->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        processSilence (*instance);

        EXPECT_NEAR (saturation->getValue(), testCase.applied ? 0.5f : 0.0f, 1.0e-4f);
        // A state that names only "saturation" leaves the other parameters where they were.
        EXPECT_NEAR (width->getValue(), 0.8f, 1.0e-4f);
    }
}

TEST_P (HostedPluginTest, softSaturationAddsThirdHarmonicToASine)
{
    auto instance = plugin.create();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);

    setFromHost (*findParameter (*instance, "Saturation Mode"), 0.0f);
    setFromHost (*findParameter (*instance, "Saturation"), 1.0f);
    // The silent blocks carry the new mode and drive to the plug-in before the sine starts.
    processSilence (*instance);

    // One second of sine with a peak of about 0.5, which is -6 dB. The input is kept unchanged as
    // the reference for the measurement below.
    const auto input = makeSine (2, 48000, 1000.0, 48000.0, juce::Decibels::decibelsToGain (-6.0f));
    auto output = input;
    processInBlocks (*instance, output, 512);

    ASSERT_EQ (output.getNumSamples(), input.getNumSamples());
    ASSERT_EQ (output.getNumChannels(), input.getNumChannels());

    for (auto channel = 0; channel < output.getNumChannels(); ++channel)
        for (auto i = 0; i < output.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (channel, i))) << channel << " " << i;

    // Measured after the drive has settled, over a whole number of periods.
    const auto before = thirdHarmonicRatio (input, 24000, 4800);
    // Sample 24000 is half a second in, and the 4800 samples from there span 100 periods of the
    // sine.
    const auto after = thirdHarmonicRatio (output, 24000, 4800);
    EXPECT_GT (after, 1.0e-3);
    // The pure input has almost no third harmonic beyond rounding error. The fixed limit above
    // demands a real amount of it, and this one ties the increase to the processing.
    EXPECT_GT (after, 100.0 * before);
}

TEST_P (HostedPluginTest, twoInstancesKeepIndependentParameters)
{
    auto driven = plugin.create();
    auto clean = plugin.create();
    ASSERT_NE (driven, nullptr);
    ASSERT_NE (clean, nullptr);
    driven->prepareToPlay (48000.0, 512);
    clean->prepareToPlay (48000.0, 512);

    setFromHost (*findParameter (*driven, "Saturation"), 1.0f);
    processSilence (*driven);
    processSilence (*clean);

    auto drivenOutput = makeSine (2, 24000, 1000.0, 48000.0, 0.5f);
    // Copying the buffer copies its samples, so both instances start from the same sine and each
    // overwrites its own data.
    auto cleanOutput = drivenOutput;

    // Interleaved blocks, as a host runs two tracks.
    juce::MidiBuffer midi;
    for (auto start = 0; start < drivenOutput.getNumSamples(); start += 512)
    {
        // 24000 samples make 46 full blocks of 512 and a last one of 448.
        const auto length = juce::jmin (512, drivenOutput.getNumSamples() - start);
        juce::AudioBuffer<float> drivenBlock (drivenOutput.getArrayOfWritePointers(), 2, start, length);
        juce::AudioBuffer<float> cleanBlock (cleanOutput.getArrayOfWritePointers(), 2, start, length);
        // Alternating the two within each step lets state shared between instances show up, which
        // running one after the other could hide.
        driven->processBlock (drivenBlock, midi);
        clean->processBlock (cleanBlock, midi);
    }

    EXPECT_NEAR (findParameter (*clean, "Saturation")->getValue(), 0.0f, 1.0e-6f);
    // The drive is the one setting that differs, so the driven output must carry clearly more
    // third harmonic. Measuring from sample 12000, a quarter of a second in, skips the start of
    // the sound.
    EXPECT_GT (thirdHarmonicRatio (drivenOutput, 12000, 4800), 5.0 * thirdHarmonicRatio (cleanOutput, 12000, 4800));

    // The clean instance's own state still holds the default drive.
    juce::MemoryBlock cleanState;
    clean->getStateInformation (cleanState);
    // A third instance starts at the default as well, so this would fail if the saved state had
    // picked up the driven instance's 1.0.
    auto restored = plugin.create();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (cleanState.getData(), static_cast<int> (cleanState.getSize()));
    processSilence (*restored);
    EXPECT_NEAR (findParameter (*restored, "Saturation")->getValue(), 0.0f, 1.0e-6f);
}

TEST_P (HostedPluginTest, survivesManyInstancesCreatedAndDestroyedInOneProcess)
{
    for (auto round = 0; round < 16; ++round)
    {
        // The instance is destroyed at the end of each round, while the fixture's format object
        // lives through all 16.
        auto instance = plugin.create();
        ASSERT_NE (instance, nullptr) << round;
        instance->prepareToPlay (48000.0, 256);
        auto buffer = makeSine (2, 1024, 440.0, 48000.0, 0.5f);
        processInBlocks (*instance, buffer, 256);
        EXPECT_TRUE (std::isfinite (buffer.getMagnitude (0, buffer.getNumSamples()))) << round;
        instance->releaseResources();
    }
}

TEST_P (HostedPluginTest, loadsTheModuleASecondTimeInOneProcess)
{
    // A second format object is set up while the first still exists, and both instances are alive
    // together when the checks run.
    BuiltPlugin second { GetParam() };
    auto first = plugin.create();
    auto other = second.create();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (other, nullptr);
    EXPECT_EQ (other->getName(), "VELMOR");
    EXPECT_EQ (effectParameters (*other).size(), std::size (parameterCases));
}

INSTANTIATE_TEST_SUITE_P (BuiltModules,
                          HostedPluginTest,
                          testing::Values (PluginFormatKind::vst3, PluginFormatKind::lv2),
                          testName);
