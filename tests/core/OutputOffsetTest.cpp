// No setting leaves a steady offset at the output: the asymmetric curves' DC is taken out after
// the glue, which would otherwise make it anew from the wave the curves left lopsided.

#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "dsp/SaturationMode.h"
#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using testing_support::setParameter;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int oneSecond = 48000;

// -90 dBFS: far below anything that clicks at an edit or adds up on a bus.
const double largestOffset = std::pow (10.0, -90.0 / 20.0);

/** Each channel's mean over the second second of a 1 kHz sine at -6 dBFS (a whole number of
    its cycles), through the effect at full drive. */
std::array<double, 2> offsetsAfterOneSecond (int mode, float analog, float oddEvenMix)
{
    TindleSaturatorAudioProcessor processor;
    setParameter (processor, ParamIDs::saturationMode, static_cast<float> (mode));
    setParameter (processor, ParamIDs::saturation, 1.0f);
    setParameter (processor, ParamIDs::analog, analog);
    setParameter (processor, ParamIDs::oddEvenMix, oddEvenMix);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto sine = testing_support::makeSine (1000.0, sampleRate, 2 * oneSecond, 0.5f);
    juce::AudioBuffer<float> buffer (2, 2 * oneSecond);

    for (int channel = 0; channel < 2; ++channel)
        buffer.copyFrom (channel, 0, sine.data(), 2 * oneSecond);

    testing_support::processInBlocks (processor, buffer, blockSize);

    std::array<double, 2> means {};

    for (int channel = 0; channel < 2; ++channel)
    {
        for (int i = oneSecond; i < 2 * oneSecond; ++i)
            means[static_cast<size_t> (channel)] += buffer.getSample (channel, i);

        means[static_cast<size_t> (channel)] /= oneSecond;
    }

    return means;
}
} // namespace

TEST (OutputOffsetTest, noModeGlueOrBlendLeavesASteadyOffsetAboveMinusNinetyDecibels)
{
    // The glue at none, its default and full; the blend at half and full, where SOFT and WARM
    // are most lopsided.
    for (int mode = 0; mode < numSaturationModes; ++mode)
        for (const auto analog : { 0.0f, 0.15f, 1.0f })
            for (const auto oddEvenMix : { 0.5f, 1.0f })
            {
                SCOPED_TRACE (testing::Message() << saturationModes[static_cast<size_t> (mode)].name << ", analog " << analog
                                                 << ", oddEvenMix " << oddEvenMix);

                for (const auto offset : offsetsAfterOneSecond (mode, analog, oddEvenMix))
                    EXPECT_LT (std::abs (offset), largestOffset) << juce::Decibels::gainToDecibels (std::abs (offset), -400.0) << " dBFS";
            }
}
