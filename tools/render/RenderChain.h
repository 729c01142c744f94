#pragma once

#include "OversampledRender.h"
#include "ParameterAssignments.h"

#include "core/TindleSaturatorAudioProcessor.h"

#include <memory>
#include <optional>

/** The processor one file is rendered through, set up as a host would set it up: its state,
    then the assignments, then an output trim if one is given; prepared for the file's channels
    and rate, or, in high quality, at a multiple of that rate between two resamplers. */
class RenderChain
{
public:
    struct Setup
    {
        const juce::MemoryBlock& state;            // empty: the defaults
        const ParameterAssignments& assignments;
        int channels = 2;
        double sampleRate = 48000.0;
        int blockSize = 512;
        int rateMultiple = 1;                      // 1: the plug-in's own rate and output
        std::optional<float> outputDb;             // replaces "output", in dB
    };

    explicit RenderChain (const Setup& setup);
    ~RenderChain();

    /** How many samples late the output is, at the file's rate. */
    int getDelaySamples() const noexcept;

    /** The "output" parameter's value in use, in dB. */
    float getOutputDb() const;

    /** One block of at most the block size, in place. */
    void process (juce::AudioBuffer<float>& block);

private:
    TindleSaturatorAudioProcessor processor;
    std::unique_ptr<OversampledRender> oversampled;
    juce::MidiBuffer midi;

    JUCE_DECLARE_NON_COPYABLE (RenderChain)
};
