/*
 * Holds the saturation stage against a slow reference built from plain steps. Both get the same
 * random blocks while drive and blend change on the way, and the largest sample difference in each
 * mode must stay within the tolerance. The reference upsamples, applies the curve with a smoothed
 * drive, downsamples, then applies the smoothed mode gain and last the DC blocker. Filters and
 * smoothers carry state from block to block, so both sides must see the same blocks in the same
 * sequence.
 */
#include "PlainCurves.h"

#include "core/OrvaneEngine.h"
#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "dsp/DCFilter.h"
#include "dsp/SaturationProcessor.h"
#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using testing_support::setParameter;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
// Gain added at full blend, scaled by the squared blend: a slope of 0.25 at blend 0.7 gives 1 +
// 0.25 * 0.49 = 1.1225.
constexpr float modeGainSlopes[numSaturationModes] { 0.05f, 0.1f, 0.15f, 0.25f, 0.2f };

/** The saturation stage in its plain form: the framework's oversampler, the scalar curve one
    sample at a time, the smoothed mode gain and the DC blocker. */
class PlainStage
{
public:
    PlainStage (int mode, float saturation, float oddEvenMix)
        : curveMode (mode)
    {
        oversampling.initProcessing (blockSize);
        dcFilter.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 2 });

        // 0.02 s at 48 kHz makes 960 steps. The drive takes one step per oversampled sample, so at
        // 4x its ramp lasts 5 ms; the gain steps at the base rate and takes the full 20 ms.
        driveSmoother.reset (sampleRate, 0.02);
        driveSmoother.setCurrentAndTargetValue (saturation);
        gainSmoother.reset (sampleRate, 0.02);
        gainSmoother.setCurrentAndTargetValue (modeGain (oddEvenMix));
    }

    void process (juce::dsp::AudioBlock<float> block, float saturation, float oddEvenMix)
    {
        auto up = oversampling.processSamplesUp (block);
        driveSmoother.setTargetValue (saturation);

        for (size_t i = 0; i < up.getNumSamples(); ++i)
        {
            // Taken once per sample, outside the channel loop: both channels get the same drive,
            // and the ramp does not run twice as fast in stereo.
            const auto drive = SaturationProcessor::driveAmount (driveSmoother.getNextValue());

            // The shaped samples go back into the oversampler's own buffer, which is where
            // processSamplesDown reads them.
            for (size_t channel = 0; channel < up.getNumChannels(); ++channel)
                up.setSample ((int) channel, (int) i,
                              plain_curves::referenceCurves[curveMode] (up.getSample ((int) channel, (int) i), drive, oddEvenMix * oddEvenMix));
        }

        oversampling.processSamplesDown (block);

        gainSmoother.setTargetValue (modeGain (oddEvenMix));
        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            const auto gain = gainSmoother.getNextValue();

            for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
                block.getChannelPointer (channel)[i] *= gain;
        }

        dcFilter.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

private:
    float modeGain (float oddEvenMix) const { return 1.0f + modeGainSlopes[curveMode] * oddEvenMix * oddEvenMix; }

    int curveMode;
    juce::dsp::Oversampling<float> oversampling { 2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false };
    stm::DCFilter dcFilter;
    juce::SmoothedValue<float> driveSmoother, gainSmoother;
};
} // namespace

TEST (SaturationStageTest, matchesThePlainStageWhileDriveAndBlendMove)
{
    // The curves' own error, through the down filters, the mode gain and the DC blocker.
    constexpr float tolerance = 1.0e-5f;
    for (int mode = 0; mode < numSaturationModes; ++mode)
    {
        TindleSaturatorAudioProcessor processor;
        OrvaneEngine engine { processor.apvts, processor };
        SaturationProcessor stage { processor.apvts, engine };

        setParameter (processor, ParamIDs::saturationMode, static_cast<float> (mode));
        setParameter (processor, ParamIDs::saturation, 0.3f);
        setParameter (processor, ParamIDs::oddEvenMix, 0.2f);
        // The parameters are set before prepare so that the stage starts out settled at them, as
        // the reference does through setCurrentAndTargetValue.
        stage.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 2 });
        PlainStage plain (mode, 0.3f, 0.2f);

        juce::Random random (99);
        auto worst = 0.0f;

        for (int blockIndex = 0; blockIndex < 24; ++blockIndex)
        {
            // New drive and blend values mid-way: the drive ramps per oversampled sample, the gain per sample.
            const auto saturation = blockIndex < 6 ? 0.3f : (blockIndex < 14 ? 0.9f : 0.05f);
            const auto oddEvenMix = blockIndex < 6 ? 0.2f : (blockIndex < 14 ? 0.7f : 1.0f);
            setParameter (processor, ParamIDs::saturation, saturation);
            setParameter (processor, ParamIDs::oddEvenMix, oddEvenMix);

            // Odd block lengths leave partial batches at the end of the oversampled block.
            const auto length = blockIndex % 3 == 0 ? blockSize : blockSize - 5 * blockIndex;
            // The lengths vary between 256 and 141, the latter in the last block (256 - 5 * 23).
            juce::AudioBuffer<float> actual (2, length);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < length; ++i)
                    actual.setSample (channel, i, (channel == 0 ? 0.9f : 0.4f) * (2.0f * random.nextFloat() - 1.0f));

            // Copied before either side runs, since both work in place.
            auto expected = actual;
            plain.process (juce::dsp::AudioBlock<float> (expected), saturation, oddEvenMix);

            juce::dsp::AudioBlock<float> block (actual);
            stage.process (juce::dsp::ProcessContextReplacing<float> (block));

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < length; ++i)
                    worst = std::max (worst, std::abs (actual.getSample (channel, i) - expected.getSample (channel, i)));
        }

        EXPECT_LE (worst, tolerance) << saturationModes[static_cast<size_t> (mode)].name;
    }
}
