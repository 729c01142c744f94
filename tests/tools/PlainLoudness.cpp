#include "PlainLoudness.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
struct Biquad
{
    double b0, b1, b2, a1, a2;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    double process (double x) noexcept
    {
        const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The standard's two stages, from their analogue prototypes by the bilinear transform: a high
// shelf of about +4 dB above 1.5 kHz (the head), then a high-pass near 38 Hz (RLB weighting).
Biquad headShelf (double sampleRate)
{
    const auto k = std::tan (juce::MathConstants<double>::pi * 1681.974450955533 / sampleRate);
    const auto q = 0.7071752369554196;
    const auto vh = std::pow (10.0, 3.999843853973347 / 20.0);
    const auto vb = std::pow (vh, 0.4996667741545416);
    const auto a0 = 1.0 + k / q + k * k;
    return { (vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0, 2.0 * (k * k - 1.0) / a0,
             (1.0 - k / q + k * k) / a0 };
}

Biquad lowCut (double sampleRate)
{
    const auto k = std::tan (juce::MathConstants<double>::pi * 38.13547087602444 / sampleRate);
    const auto q = 0.5003270373238773;
    const auto a0 = 1.0 + k / q + k * k;
    return { 1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 };
}

double loudnessOf (double power)
{
    return -0.691 + 10.0 * std::log10 (power);
}
} // namespace

double plainIntegratedLufs (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    const auto numSamples = buffer.getNumSamples();
    const auto weight = buffer.getNumChannels() == 1 ? 2.0 : 1.0;

    // The weighted power of every sample, summed over the channels.
    std::vector<double> power (static_cast<size_t> (numSamples), 0.0);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto shelf = headShelf (sampleRate);
        auto cut = lowCut (sampleRate);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto weighted = cut.process (shelf.process (buffer.getSample (channel, i)));
            power[static_cast<size_t> (i)] += weight * weighted * weighted;
        }
    }

    const auto blockLength = static_cast<int> (std::round (0.4 * sampleRate));
    const auto step = static_cast<int> (std::round (0.1 * sampleRate));
    std::vector<double> blocks;

    for (int start = 0; start + blockLength <= numSamples; start += step)
    {
        double sum = 0.0;

        for (int i = start; i < start + blockLength; ++i)
            sum += power[static_cast<size_t> (i)];

        blocks.push_back (sum / blockLength);
    }

    const auto gatedMean = [&blocks] (double threshold)
    {
        double sum = 0.0;
        int count = 0;

        for (const auto block : blocks)
            if (block > 0.0 && loudnessOf (block) > threshold)
            {
                sum += block;
                ++count;
            }

        return count > 0 ? sum / count : 0.0;
    };

    const auto aboveAbsolute = gatedMean (-70.0);

    if (aboveAbsolute <= 0.0)
        return -std::numeric_limits<double>::infinity();

    return loudnessOf (gatedMean (loudnessOf (aboveAbsolute) - 10.0));
}
