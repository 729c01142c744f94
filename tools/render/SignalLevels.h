#pragma once

#include "LevelStats.h"
#include "LoudnessMeter.h"

#include <memory>

/** What a mix engineer reads off a file: sample peak and RMS over every sample, integrated
    loudness and true peak. */
class SignalLevels
{
public:
    /** Starts afresh for audio of this shape. */
    void start (int numChannels, double sampleRate);

    void add (const juce::AudioBuffer<float>& buffer, int numSamples);

    double peak() const noexcept { return stats.peak(); }
    double rms() const noexcept { return stats.rms(); }
    double integratedLufs() const;
    double truePeak() const;

    /** "peak -6.0 dBFS, RMS -22.3 dBFS, -18.2 LUFS, true peak -5.9 dBTP". */
    juce::String describe() const;

private:
    LevelStats stats;
    std::unique_ptr<LoudnessMeter> loudness;
};
