// The factory presets as hosts load them: VST3 preset files through the SDK's preset reader in
// the framework's VST3 hosting, and the LV2 bundle's presets through the framework's LV2
// hosting (lilv). Afterwards the plug-in holds exactly each preset's values, and saves exactly
// the state block the preset carries.

#include "BuiltPlugin.h"
#include "FactoryPresets.h"

namespace
{
using namespace host_testing;

juce::MemoryBlock stateOf (const FactoryPresets::Preset& preset)
{
    return { preset.state, preset.stateSize };
}

// The processor's own block within what the framework's VST3 client saves for its component:
// that block, then the client's private data.
juce::MemoryBlock vst3ProcessorState (juce::AudioPluginInstance& instance, size_t size)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));

    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
        return {};

    juce::MemoryBlock component;
    component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());
    return { component.getData(), juce::jmin (size, component.getSize()) };
}

// The processor's own block within the Turtle document the framework's LV2 host saves.
juce::MemoryBlock lv2ProcessorState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    const auto text = hostState.toString();
    const auto property = text.indexOf ("StateString>");
    const auto open = text.indexOfChar (property, '"');
    const auto close = text.indexOfChar (open + 1, '"');

    juce::MemoryBlock state;

    if (property >= 0 && open >= 0 && close >= 0)
        state.fromBase64Encoding (text.substring (open + 1, close));

    return state;
}

// Every value of the preset, read from the "PARAM" elements of a saved state.
void expectPresetValues (const juce::MemoryBlock& state, const FactoryPresets::Preset& preset)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_NE (xml, nullptr) << preset.name;

    for (size_t index = 0; index < preset.numValues; ++index)
    {
        const auto& expected = preset.values[index];
        const auto* param = xml->getChildByAttribute ("id", expected.parameterID);
        ASSERT_NE (param, nullptr) << preset.name << ": " << expected.parameterID;
        EXPECT_EQ (static_cast<float> (param->getDoubleAttribute ("value")), expected.value)
            << preset.name << ": " << expected.parameterID;
    }
}

// Hands a preset file's bytes to the instance as a VST3 host's preset browser does.
bool loadVst3Preset (juce::AudioPluginInstance& instance, const juce::MemoryBlock& file)
{
    struct Loader : juce::ExtensionsVisitor
    {
        explicit Loader (const juce::MemoryBlock& data) : preset (data) {}
        void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (preset); }

        const juce::MemoryBlock& preset;
        bool loaded = false;
    };

    Loader loader (file);
    instance.getExtensions (loader);
    return loader.loaded;
}

int programNamed (juce::AudioPluginInstance& instance, const juce::String& name, int& count)
{
    int found = -1;
    count = 0;

    for (int index = 0; index < instance.getNumPrograms(); ++index)
        if (instance.getProgramName (index) == name)
        {
            found = index;
            ++count;
        }

    return found;
}
} // namespace

TEST (HostedPresetTest, thereAreAtLeastSixteenPresetsEachWithAPurpose)
{
    EXPECT_GE (FactoryPresets::all().size(), 16u);

    for (const auto& preset : FactoryPresets::all())
    {
        EXPECT_GT (std::strlen (preset.purpose), 0u) << preset.name;
        EXPECT_EQ (preset.numValues, 11u) << preset.name;
    }
}

TEST (HostedPresetTest, everyVst3PresetFileGivesThePluginExactlyItsValues)
{
    BuiltPlugin plugin (PluginFormatKind::vst3);
    const juce::File folder (VELMOR_VST3_PRESET_DIR);

    for (const auto& preset : FactoryPresets::all())
    {
        const auto file = folder.getChildFile (juce::String (preset.name) + ".vstpreset");
        juce::MemoryBlock data;
        ASSERT_TRUE (file.loadFileAsData (data)) << file.getFullPathName();

        auto instance = plugin.create();
        ASSERT_NE (instance, nullptr);
        ASSERT_TRUE (loadVst3Preset (*instance, data)) << preset.name;
        processSilence (*instance);

        const auto parameters = effectParameters (*instance);
        ASSERT_EQ (parameters.size(), preset.numValues) << preset.name;

        for (size_t index = 0; index < preset.numValues; ++index)
            EXPECT_EQ (parameters[index]->getValue(), preset.values[index].normalisedValue)
                << preset.name << ": " << preset.values[index].parameterID;

        const auto saved = vst3ProcessorState (*instance, preset.stateSize);
        EXPECT_EQ (saved, stateOf (preset)) << preset.name;
        expectPresetValues (saved, preset);
    }
}

TEST (HostedPresetTest, everyLv2PresetInTheBundleGivesThePluginExactlyItsValues)
{
    BuiltPlugin plugin (PluginFormatKind::lv2);
    auto instance = plugin.create();
    ASSERT_NE (instance, nullptr);
    processSilence (*instance);

    for (const auto& preset : FactoryPresets::all())
    {
        int count = 0;
        const auto program = programNamed (*instance, preset.name, count);
        ASSERT_EQ (count, 1) << preset.name << " is offered " << count << " times";

        instance->setCurrentProgram (program);
        processSilence (*instance);

        const auto saved = lv2ProcessorState (*instance);
        EXPECT_EQ (saved, stateOf (preset)) << preset.name;
        expectPresetValues (saved, preset);
    }
}
