// What each factory preset carries: the state a processor with its values saves, as state files
// that load the way the standalone program loads a saved state and as VST3 preset files in the
// SDK's layout, at the loudness it came in.

#include "FactoryPresets.h"
#include "PresetLevels.h"
#include "Vst3PresetReader.h"

#include "core/TindleSaturatorAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{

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

TEST (FactoryPresetStateTest, everyVst3PresetFileReadsBackAsExactlyThePresetState)
{
    const juce::File folder (VELMOR_FACTORY_PRESET_DIR "/vst3");
    EXPECT_EQ (static_cast<size_t> (folder.getNumberOfChildFiles (juce::File::findFiles, "*.vstpreset")), FactoryPresets::all().size());

    for (const auto& preset : FactoryPresets::all())
    {
        juce::MemoryBlock file;
        ASSERT_TRUE (folder.getChildFile (juce::String (preset.name) + ".vstpreset").loadFileAsData (file)) << preset.name;
        EXPECT_TRUE (isPresetOfComponentState (file, stateOf (preset))) << preset.name;
    }
}

TEST (FactoryPresetStateTest, everyPresetKeepsEachMaterialNearItsLoudnessAndTheDrumLoopBelowMinusHalfADecibelTruePeak)
{
    using Material = PresetLevels::Material;

    // Within 1 LU on pink noise, whose spectrum is close to programme material's, and within
    // 3 LU on material whose spectrum and dynamics are further from it.
    struct Limit
    {
        Material material;
        double loudnessLu;
    };

    const Limit limits[] { { Material::pinkNoise, 1.0 }, { Material::demo, 3.0 }, { Material::drumLoop, 3.0 } };

    for (const auto& preset : FactoryPresets::all())
    {
        for (const auto& limit : limits)
        {
            SCOPED_TRACE (testing::Message() << preset.name << " on " << PresetLevels::nameOf (limit.material));
            const auto levels = PresetLevels::measure (stateOf (preset), limit.material);
            EXPECT_NEAR (levels.loudnessChange(), 0.0, limit.loudnessLu);
            EXPECT_LT (levels.output.peak(), 1.0);

            // The demo's RMS level stays within 3 dB too, as it always has.
            if (limit.material == Material::demo)
            {
                EXPECT_NEAR (juce::Decibels::gainToDecibels (levels.output.rms() / levels.input.rms()), 0.0, 3.0);
            }

            if (limit.material == Material::drumLoop)
            {
                EXPECT_LT (juce::Decibels::gainToDecibels (levels.output.truePeak()), -0.5);
            }
        }
    }
}
