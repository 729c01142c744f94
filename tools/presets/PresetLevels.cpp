/*
 * Renders the demo material through a fresh processor holding the saved state, overwriting the
 * buffer in place, so the input levels are taken before the loop and the output levels after it.
 */
#include "PresetLevels.h"

#include "DemoMaterial.h"

#include "core/TindleSaturatorAudioProcessor.h"

#include <cmath>

PresetLevels PresetLevels::measure (const juce::MemoryBlock& state)
{
    constexpr int blockSize = 512;

    TindleSaturatorAudioProcessor processor;
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    processor.prepareToPlay (DemoMaterial::sampleRate, blockSize);

    auto audio = DemoMaterial::generate();
    PresetLevels levels;
    levels.input.add (audio, audio.getNumSamples());

    juce::MidiBuffer midi;

    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        // Refers to the samples of audio rather than copying them. The 192000 samples make exactly
        // 375 blocks; jmin would shorten a last partial one.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start,
                                        juce::jmin (blockSize, audio.getNumSamples() - start));
        processor.processBlock (block, midi);
    }

    levels.output.add (audio, audio.getNumSamples());
    return levels;
}

double PresetLevels::gainDb() const
{
    return 20.0 * std::log10 (output.rms() / input.rms());
}
