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

    // The rate the chain runs at in high quality, as a multiple of the file's: at full drive every
    // mode's aliasing falls 60 dB below the fundamental only from 32 times on (16 leaves HARD's at
    // -55 dB, 8 at -45, 4 at -32), the curves' own oversampling then running at 128 times.
    static constexpr int highQualityRateMultiple = 32;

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
