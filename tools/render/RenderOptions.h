#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Everything the renderer was asked to do, as read from its command line. */
struct RenderOptions
{
    // The bit depths an output can be asked for; 32 is floating point.
    enum class BitDepth { int16 = 16, int24 = 24, float32 = 32 };

    // normal: the plug-in's own output; high: the whole chain at a multiple of the file's rate.
    enum class Quality { normal, high };

    // Four times the rate takes the glue's aliasing at full drive 60 dB below the fundamental.
    static constexpr int highQualityRateMultiple = 4;

    juce::StringArray inputs;
    juce::String output;
    juce::String outputDirectory;
    juce::StringArray assignments;
    juce::String stateFile;
    juce::String saveStateFile;
    std::optional<juce::String> presetName; // given, even if empty
    juce::String demoDirectory;
    std::optional<BitDepth> bitDepth;
    int blockSize = 512;
    int jobs = 0;
    bool force = false;
    bool keepLatency = false;
    bool matchLoudness = false;
    bool delta = false;
    Quality quality = Quality::normal;
    bool acceptShortInput = false;
    bool quiet = false;
    bool listParameters = false;
    bool listPresets = false;
    bool help = false;
};
