#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using testing_support::setParameter;

namespace
{
// A unit impulse at -40 dBFS, quiet enough that the curve and the glue stay linear.
constexpr float impulseLevel = 0.01f;
constexpr int blockSize = 512;

struct Rate
{
    double sampleRate;
    double topHz; // the flat band of the dry path ends here
    int fftOrder; // a window of at least 0.15 s, long enough for the 20 Hz filters to ring out
};

const Rate rates[] { { 44100.0, 18000.0, 13 }, { 48000.0, 20000.0, 13 }, { 96000.0, 20000.0, 14 }, { 192000.0, 20000.0, 15 } };

/** The magnitude response in dB of one stereo channel of the effect at the given mix, with the
    drive and the glue at 0 and everything else at its default, bin by bin. */
std::vector<double> responseDb (const Rate& rate, float mix)
{
    TindleSaturatorAudioProcessor processor;
    setParameter (processor, ParamIDs::saturation, 0.0f);
    setParameter (processor, ParamIDs::analog, 0.0f);
    setParameter (processor, ParamIDs::mix, mix);
    processor.prepareToPlay (rate.sampleRate, blockSize);

    const auto size = 1 << rate.fftOrder;
    juce::AudioBuffer<float> buffer (2, size);
    buffer.clear();
    buffer.setSample (0, 0, impulseLevel);
    buffer.setSample (1, 0, impulseLevel);
    testing_support::processInBlocks (processor, buffer, blockSize);

    std::vector<float> spectrum (2 * static_cast<size_t> (size), 0.0f);
    std::copy_n (buffer.getReadPointer (0), size, spectrum.begin());
    juce::dsp::FFT (rate.fftOrder).performFrequencyOnlyForwardTransform (spectrum.data());

    std::vector<double> db (static_cast<size_t> (size / 2 + 1));
    for (size_t bin = 0; bin < db.size(); ++bin)
        db[bin] = 20.0 * std::log10 (static_cast<double> (spectrum[bin]) / impulseLevel);
    return db;
}

struct Band
{
    size_t first, last;
};

Band binsBetween (const Rate& rate, double lowHz, double highHz)
{
    const auto binHz = rate.sampleRate / static_cast<double> (1 << rate.fftOrder);
    return { static_cast<size_t> (std::ceil (lowHz / binHz)), static_cast<size_t> (std::floor (highHz / binHz)) };
}
} // namespace

TEST (MixResponseTest, mixZeroIsFlatThroughTheAudioBand)
{
    for (const auto& rate : rates)
    {
        SCOPED_TRACE (rate.sampleRate);
        const auto dry = responseDb (rate, 0.0f);
        const auto band = binsBetween (rate, 20.0, rate.topHz);

        for (auto bin = band.first; bin <= band.last; ++bin)
            ASSERT_NEAR (dry[bin], 0.0, 0.05) << "bin " << bin;
    }
}

TEST (MixResponseTest, blendsNeverDipFarBelowTheDryAndTheWetResponses)
{
    // What is left is the phase of the filters on the wet path alone: the 20 Hz high-pass and
    // DC blocker below, the 20 kHz input low-pass at the top. At its cutoff that low-pass turns
    // the wet path by 90 degrees, which at mix 0.75 alone costs 1.66 dB at 20 kHz and 1.49 dB at
    // 19 kHz; so there the band ends at 18 kHz. Without the oversampling filters' phase on the dry copy the blends
    // notch by tens of dB in the top octave.
    constexpr double allowedDipDb = 1.5;

    struct Case
    {
        float mix;
        double topHzAt48k, topHzAbove48k;
    };
    const Case cases[] { { 0.25f, 18000.0, 20000.0 }, { 0.5f, 18000.0, 20000.0 }, { 0.75f, 18000.0, 18000.0 } };

    for (const auto& rate : rates)
    {
        const auto dry = responseDb (rate, 0.0f);
        const auto wet = responseDb (rate, 1.0f);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << rate.sampleRate << " Hz, mix " << c.mix);
            const auto band = binsBetween (rate, 40.0, rate.sampleRate > 48000.0 ? c.topHzAbove48k : c.topHzAt48k);
            const auto blend = responseDb (rate, c.mix);
            auto deepestDip = 0.0;
            auto deepestBin = band.first;

            for (auto bin = band.first; bin <= band.last; ++bin)
            {
                const auto dip = std::min (dry[bin], wet[bin]) - blend[bin];
                if (dip > deepestDip)
                {
                    deepestDip = dip;
                    deepestBin = bin;
                }
            }

            EXPECT_LT (deepestDip, allowedDipDb)
                << "at " << static_cast<double> (deepestBin) * rate.sampleRate / static_cast<double> (1 << rate.fftOrder) << " Hz";
        }
    }
}
