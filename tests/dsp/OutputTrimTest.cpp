#include "dsp/OutputTrim.h"

#include "dsp/ExactlyEqual.h"
#include "dsp/RampSchedule.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ramp_schedule;

namespace
{
// One sample at a time, with a smoother value per sample: the plain form.
void plainOutputGain (juce::dsp::AudioBlock<float>& block, const juce::dsp::AudioBlock<float>&, Smoother& smoother)
{
    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        const auto gain = juce::Decibels::decibelsToGain (smoother.getNextValue());

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
            block.getChannelPointer (channel)[i] *= gain;
    }
}

Stage stageOf (stm::OutputTrim& trim)
{
    // The lambdas outlive this call: they hold the unit by its address.
    auto* unit = &trim;
    return { [unit] (int channels, float start) { unit->prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), static_cast<juce::uint32> (channels) }, start); },
             [unit] (float db) { unit->setGainDecibels (db); },
             [unit] (Block& block, const Block&) { unit->process (Context (block)); },
             [unit] (float start) { unit->reset (start); } };
}
} // namespace

TEST (OutputTrimTest, matchesItsPerSampleFormSteadyAndRamping)
{
    for (const int numChannels : { 1, 2 })
    {
        SCOPED_TRACE (testing::Message() << numChannels << " channels");
        stm::OutputTrim trim;
        EXPECT_LE (largestDifferenceFromPlainForm (stageOf (trim), plainOutputGain, 0.0f, -9.5f, numChannels), roundingTolerance);
    }
}

TEST (OutputTrimTest, resetJumpsToTheTargetWithoutARamp)
{
    // -100 dB is silence at once.
    stm::OutputTrim trim;
    EXPECT_NEAR (leftAfterReset (stageOf (trim), 0.0f, -100.0f), 0.0f, 1.0e-6f);
}

TEST (OutputTrimTest, trimRampStaysWithinAMillionthOfEachSamplesPowerAtEveryRate)
{
    // The gains come from a geometric series; this is how far it may drift from the power of
    // every sample's decibels, over the longest ramps, retargeted mid-way as automation does.
    constexpr double relativeTolerance = 1.0e-6;

    struct Ramp
    {
        float start, target, retarget;
    };
    const Ramp ramps[] { { -24.0f, 24.0f, -24.0f }, { 24.0f, -24.0f, 0.0f }, { 0.0f, -9.5f, -9.4f }, { -1.0f, -1.001f, 6.0f }, { 3.0f, -110.0f, -100.0f } };

    for (const double rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        for (const auto& ramp : ramps)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, " << ramp.start << " to " << ramp.target << " then " << ramp.retarget << " dB");

            // Blocks that end inside the trim's stretches of samples, mono: the gains themselves.
            constexpr int length = 333;
            stm::OutputTrim trim;
            trim.prepare ({ rate, static_cast<juce::uint32> (length), 1 }, ramp.start);

            Smoother decibels;
            decibels.reset (rate, 0.02);
            decibels.setCurrentAndTargetValue (ramp.start);

            const auto rampLength = static_cast<int> (std::floor (0.02 * rate));
            auto worst = 0.0;
            auto zerosMatch = true;

            for (int start = 0; start < 3 * rampLength; start += length)
            {
                const auto target = start < rampLength / 2 ? ramp.target : ramp.retarget;
                trim.setGainDecibels (target);
                decibels.setTargetValue (target);

                juce::AudioBuffer<float> ones (1, length);
                for (int i = 0; i < length; ++i)
                    ones.setSample (0, i, 1.0f);

                Block block (ones);
                trim.process (Context (block));

                for (int i = 0; i < length; ++i)
                {
                    const auto expected = static_cast<double> (juce::Decibels::decibelsToGain (decibels.getNextValue()));
                    const auto actual = static_cast<double> (ones.getSample (0, i));

                    if (expected > 0.0)
                        worst = std::max (worst, std::abs (actual - expected) / expected);
                    else
                        zerosMatch = zerosMatch && stm::exactlyEqual (actual, 0.0);
                }
            }

            EXPECT_LE (worst, relativeTolerance);
            EXPECT_TRUE (zerosMatch);
        }
    }
}
