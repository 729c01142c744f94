#include "PresetLevels.h"

#include "DemoMaterial.h"

#include "core/TindleSaturatorAudioProcessor.h"

namespace
{
juce::AudioBuffer<float> generate (PresetLevels::Material material)
{
    switch (material)
    {
        case PresetLevels::Material::pinkNoise: return DemoMaterial::pinkNoise (-18.0f);
        case PresetLevels::Material::quietNoise: return DemoMaterial::pinkNoise (-30.0f);
        case PresetLevels::Material::drumLoop: return DemoMaterial::drumLoop();
        case PresetLevels::Material::demo: break;
    }

    return DemoMaterial::generate();
}
} // namespace

PresetLevels PresetLevels::measure (const juce::MemoryBlock& state, Material material)
{
    constexpr int blockSize = 512;

    TindleSaturatorAudioProcessor processor;
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    processor.prepareToPlay (DemoMaterial::sampleRate, blockSize);

    auto audio = generate (material);
    PresetLevels levels;
    levels.input.start (audio.getNumChannels(), DemoMaterial::sampleRate);
    levels.output.start (audio.getNumChannels(), DemoMaterial::sampleRate);
    levels.input.add (audio, audio.getNumSamples());

    juce::MidiBuffer midi;

    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start,
                                        juce::jmin (blockSize, audio.getNumSamples() - start));
        processor.processBlock (block, midi);
    }

    levels.output.add (audio, audio.getNumSamples());
    return levels;
}

juce::String PresetLevels::nameOf (Material material)
{
    switch (material)
    {
        case Material::pinkNoise: return "pink noise";
        case Material::quietNoise: return "quiet pink noise";
        case Material::drumLoop: return "drum loop";
        case Material::demo: break;
    }

    return "demo";
}

double PresetLevels::loudnessChange() const
{
    return output.integratedLufs() - input.integratedLufs();
}
