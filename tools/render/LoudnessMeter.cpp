#include "LoudnessMeter.h"

#include "ToolError.h"

#include <ebur128.h>

#include <cmath>
#include <limits>

struct LoudnessMeter::Meter
{
    explicit Meter (ebur128_state* created) noexcept : state (created) {}
    ~Meter() { ebur128_destroy (&state); }

    ebur128_state* state;

    JUCE_DECLARE_NON_COPYABLE (Meter)
};

LoudnessMeter::LoudnessMeter (int numChannels, double sampleRate) : channels (numChannels)
{
    auto* state = ebur128_init (static_cast<unsigned int> (numChannels), static_cast<unsigned long> (std::lround (sampleRate)),
                                EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);

    if (state == nullptr)
        throw ToolError ("cannot measure loudness at " + juce::String (sampleRate) + " Hz", ToolError::badFile);

    meter = std::make_unique<Meter> (state);

    if (numChannels == 1)
        ebur128_set_channel (state, 0, EBUR128_DUAL_MONO);
}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::add (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    jassert (buffer.getNumChannels() == channels);

    if (numSamples <= 0)
        return;

    interleaved.resize (static_cast<size_t> (numSamples * channels));

    for (int channel = 0; channel < channels; ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);

        for (int i = 0; i < numSamples; ++i)
            interleaved[static_cast<size_t> (i * channels + channel)] = samples[i];
    }

    ebur128_add_frames_float (meter->state, interleaved.data(), static_cast<size_t> (numSamples));
}

double LoudnessMeter::integratedLufs() const
{
    double lufs = 0.0;

    if (ebur128_loudness_global (meter->state, &lufs) != EBUR128_SUCCESS)
        return -std::numeric_limits<double>::infinity();

    return lufs;
}

double LoudnessMeter::truePeak() const
{
    double largest = 0.0;

    for (int channel = 0; channel < channels; ++channel)
    {
        double peak = 0.0;

        if (ebur128_true_peak (meter->state, static_cast<unsigned int> (channel), &peak) == EBUR128_SUCCESS)
            largest = std::max (largest, peak);
    }

    return largest;
}

juce::String LoudnessMeter::toLufsText (double lufs)
{
    return (std::isfinite (lufs) ? juce::String (lufs, 1) : juce::String ("-inf")) + " LUFS";
}

juce::String LoudnessMeter::toTruePeakText (double truePeak)
{
    return (truePeak > 0.0 ? juce::String (20.0 * std::log10 (truePeak), 1) : juce::String ("-inf")) + " dBTP";
}
