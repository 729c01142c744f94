#include "SignalLevels.h"

#include <limits>

void SignalLevels::start (int numChannels, double sampleRate)
{
    stats = {};
    loudness = std::make_unique<LoudnessMeter> (numChannels, sampleRate);
}

void SignalLevels::add (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    stats.add (buffer, numSamples);

    if (loudness != nullptr)
        loudness->add (buffer, numSamples);
}

double SignalLevels::integratedLufs() const
{
    return loudness != nullptr ? loudness->integratedLufs() : -std::numeric_limits<double>::infinity();
}

double SignalLevels::truePeak() const
{
    return loudness != nullptr ? loudness->truePeak() : 0.0;
}

juce::String SignalLevels::describe() const
{
    return "peak " + LevelStats::toDecibelText (peak()) + " dBFS, RMS " + LevelStats::toDecibelText (rms()) + " dBFS, "
           + LoudnessMeter::toLufsText (integratedLufs()) + ", true peak " + LoudnessMeter::toTruePeakText (truePeak());
}
