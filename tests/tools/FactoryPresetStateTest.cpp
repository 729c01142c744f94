// What each factory preset carries: the state a processor with its values saves, as state files
// that load the way the standalone program loads a saved state, at the loudness it came in.

#include "FactoryPresets.h"
#include "PresetLevels.h"

#include "core/TindleSaturatorAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// How far a preset may move the demo material's RMS level; the output trim is set to match it.
constexpr double levelToleranceDb = 3.0;

juce::MemoryBlock stateOf (const FactoryPresets::Preset& preset)
{
    return { preset.state, preset.stateSize };
}
} // namespace

TEST (FactoryPresetStateTest, everyPresetCarriesWhatAProcessorSetToItsValuesSaves)
{
    for (const auto& preset : FactoryPresets::all())
    {
        TindleSaturatorAudioProcessor processor;

        for (size_t index = 0; index < preset.numValues; ++index)
            processor.apvts.getParameter (preset.values[index].parameterID)->setValueNotifyingHost (preset.values[index].normalisedValue);

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        EXPECT_EQ (saved, stateOf (preset)) << preset.name;
    }
}

TEST (FactoryPresetStateTest, everyStateFileLoadsAsTheStandaloneLoadsItWithExactlyThePresetValues)
{
    const juce::File folder (VELMOR_FACTORY_PRESET_DIR "/state");

    for (const auto& preset : FactoryPresets::all())
    {
        juce::MemoryBlock file;
        ASSERT_TRUE (folder.getChildFile (juce::String (preset.name) + ".state").loadFileAsData (file)) << preset.name;
        EXPECT_EQ (file, stateOf (preset)) << preset.name;

        TindleSaturatorAudioProcessor processor;
        processor.setStateInformation (file.getData(), static_cast<int> (file.getSize()));

        for (size_t index = 0; index < preset.numValues; ++index)
        {
            const auto& expected = preset.values[index];
            EXPECT_EQ (processor.apvts.getRawParameterValue (expected.parameterID)->load(), expected.value)
                << preset.name << ": " << expected.parameterID;
            EXPECT_EQ (processor.apvts.getParameter (expected.parameterID)->getValue(), expected.normalisedValue)
                << preset.name << ": " << expected.parameterID;
        }
    }
}

TEST (FactoryPresetStateTest, everyPresetKeepsTheDemoMaterialWithinThreeDecibelsOfItsLevel)
{
    for (const auto& preset : FactoryPresets::all())
    {
        const auto levels = PresetLevels::measure (stateOf (preset));
        EXPECT_NEAR (levels.gainDb(), 0.0, levelToleranceDb) << preset.name;
        EXPECT_LT (levels.output.peak(), 1.0) << preset.name;
    }
}
