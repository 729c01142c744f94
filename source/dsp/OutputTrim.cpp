#include "dsp/OutputTrim.h"

#include "dsp/ExactlyEqual.h"
#include "dsp/ParameterRamp.h"

#include <algorithm>
#include <cmath>

namespace stm
{
namespace
{
// decibelsToGain takes 10^(0.05 dB) with the single-precision 0.05: e^(k dB) with this k.
constexpr double exponentPerDecibel = 2.302585092994045684 * static_cast<double> (0.05f);
constexpr float silenceDecibels = -100.0f;
} // namespace

void OutputTrim::prepare (const juce::dsp::ProcessSpec& spec, float startingDecibels)
{
    gainDecibels.reset (spec.sampleRate, parameterRampSeconds);
    reset (startingDecibels);
}

float OutputTrim::settledGain() noexcept
{
    const auto target = gainDecibels.getTargetValue();

    if (! exactlyEqual (target, convertedDecibels))
    {
        convertedDecibels = target;
        convertedGain = juce::Decibels::decibelsToGain (target);
    }

    return convertedGain;
}

void OutputTrim::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    const auto numSamples = block.getNumSamples();

    if (! gainDecibels.isSmoothing())
    {
        const auto gain = settledGain();

        if (exactlyEqual (gain, 1.0f))
            return;

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        {
            auto* samples = block.getChannelPointer (channel);

            for (size_t i = 0; i < numSamples; ++i)
                samples[i] *= gain;
        }

        return;
    }

    gainDecibels.forEachStretch (numSamples, [&] (size_t start, const float* decibels, size_t length)
    {
        float gains[ParameterRamp::stretchSamples];
        rampGains (decibels, gains, length);

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        {
            auto* samples = block.getChannelPointer (channel) + start;

            for (size_t i = 0; i < length; ++i)
                samples[i] *= gains[i];
        }
    });
}

void OutputTrim::rampGains (const float* decibels, float* gains, size_t numSamples) noexcept
{
    // The ramp lands exactly on its target; from there on every gain is the settled one.
    const auto target = gainDecibels.getTargetValue();
    auto rampLength = numSamples;

    while (rampLength > 0 && exactlyEqual (decibels[rampLength - 1], target))
        --rampLength;

    std::fill (gains + rampLength, gains + numSamples, settledGain());

    if (rampLength == 0)
        return;

    // The straight line through the first and last values, and its gains as a geometric series.
    const auto first = static_cast<double> (decibels[0]);
    const auto slope = rampLength > 1 ? (static_cast<double> (decibels[rampLength - 1]) - first) / static_cast<double> (rampLength - 1) : 0.0;

    if (! exactlyEqual (slope, ratioSlope))
    {
        ratioSlope = slope;
        ratio = std::exp (exponentPerDecibel * slope);
        laneRatio = std::exp (exponentPerDecibel * slope * static_cast<double> (seriesLanes));
    }

    double series[ParameterRamp::stretchSamples + seriesLanes];
    series[0] = std::exp (exponentPerDecibel * first);

    for (size_t lane = 1; lane < seriesLanes; ++lane)
        series[lane] = series[lane - 1] * ratio;

    // Each lane steps from its own last value: lanes a vector apart, so that they run in one.
    for (size_t i = seriesLanes; i < rampLength; ++i)
        series[i] = series[i - seriesLanes] * laneRatio;

    // Stepped in single precision, the ramp strays from the line by its rounding, thousandths of
    // a decibel at most: e^(k deviation) to second order corrects for that far below float precision.
    // A 32-bit index converts to double in vector registers; a stretch is far shorter than its range.
    const auto length = static_cast<int> (rampLength);

    for (int i = 0; i < length; ++i)
    {
        const auto deviation = exponentPerDecibel * (static_cast<double> (decibels[i]) - (first + slope * static_cast<double> (i)));
        gains[i] = static_cast<float> (series[i] * (1.0 + deviation * (1.0 + 0.5 * deviation)));
    }

    for (int i = 0; i < length; ++i)
        gains[i] = decibels[i] > silenceDecibels ? gains[i] : 0.0f;
}

void OutputTrim::reset (float startingDecibels)
{
    gainDecibels.setCurrentAndTargetValue (startingDecibels);
}
} // namespace stm
