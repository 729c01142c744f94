/*
 * Measures the gain of the input filter and the DC filter at chosen frequencies and checks that
 * their states can be cleared. InputFilterVariable takes its cutoffs from the processor's
 * parameters, so its tests set them on a real processor, which is declared first and so outlives
 * the filter. The DC filter needs only prepare. Gains are measured in mono at 48 kHz, in blocks of
 * 480 samples.
 */
#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "dsp/DCFilter.h"
#include "dsp/InputFilterVariable.h"
#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

using testing_support::setParameter;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;

double gainDb (juce::dsp::ProcessorBase& processor, double frequency, int numSamples)
{
    return testing_support::steadyGainDb (processor, frequency, sampleRate, numSamples, blockSize);
}

const juce::dsp::ProcessSpec monoSpec { sampleRate, static_cast<juce::uint32> (blockSize), 1 };
} // namespace

TEST (InputFilterVariableTest, cutoffsAreTheMinusThreeDecibelPoints)
{
    struct Case
    {
        float highPass, lowPass;
        double probe;
        double expectedDb;
    };
    // At the cutoff half the power passes: 10 log10 (0.5) = -3.01 dB. At 250 Hz, a quarter of the
    // 1000 Hz cutoff, the gain is -10 log10 (1 + 4^4) = -24.1 dB.
    const Case cases[] {
        { 20.0f, 20000.0f, 20.0, -3.01 },
        { 20.0f, 20000.0f, 20000.0, -3.01 },
        { 20.0f, 20000.0f, 1000.0, 0.0 },
        { 1000.0f, 20000.0f, 1000.0, -3.01 },
        { 20.0f, 5000.0f, 5000.0, -3.01 },
        { 1000.0f, 20000.0f, 250.0, -24.1 }, // two octaves below a second-order high-pass
    };

    for (const auto& c : cases)
    {
        TindleSaturatorAudioProcessor processor;
        setParameter (processor, ParamIDs::hiPassFreq, c.highPass);
        setParameter (processor, ParamIDs::lowPassFreq, c.lowPass);
        InputFilterVariable filter (processor.apvts);
        filter.prepare (monoSpec);

        EXPECT_NEAR (gainDb (filter, c.probe, 96000), c.expectedDb, 0.15) << c.highPass << " / " << c.lowPass << " at " << c.probe;
    }
}

TEST (InputFilterVariableTest, cutoffChangesApplyFromTheNextBlock)
{
    TindleSaturatorAudioProcessor processor;
    InputFilterVariable filter (processor.apvts);
    filter.prepare (monoSpec);
    ASSERT_NEAR (gainDb (filter, 4000.0, 48000), 0.0, 0.05);

    // Changed without a new prepare or reset, so the filter must pick the cutoff up by itself.
    // 4000 Hz then lies two octaves above it, near -24 dB, which clears the limit of -20.
    setParameter (processor, ParamIDs::lowPassFreq, 1000.0f);
    EXPECT_LT (gainDb (filter, 4000.0, 48000), -20.0);
}

TEST (InputFilterVariableTest, resetLeavesNoRingingBehind)
{
    TindleSaturatorAudioProcessor processor;
    setParameter (processor, ParamIDs::hiPassFreq, 500.0f);
    InputFilterVariable filter (processor.apvts);
    filter.prepare (monoSpec);
    // The returned gain doesn't matter; the call only fills the filter's state.
    gainDb (filter, 700.0, 4800);

    filter.reset();
    juce::AudioBuffer<float> silence (1, blockSize);
    silence.clear();
    juce::dsp::AudioBlock<float> block (silence);
    filter.process (juce::dsp::ProcessContextReplacing<float> (block));

    EXPECT_EQ (silence.getMagnitude (0, blockSize), 0.0f);
}

TEST (DCFilterTest, removesOffsetAndHasItsCornerAtTwentyHertz)
{
    stm::DCFilter filter;
    filter.prepare (monoSpec);

    juce::AudioBuffer<float> offset (1, 48000);
    offset.clear();
    for (int i = 0; i < offset.getNumSamples(); ++i)
        offset.setSample (0, i, 0.5f);
    juce::dsp::AudioBlock<float> block (offset);
    filter.process (juce::dsp::ProcessContextReplacing<float> (block));
    // After one second the offset has had over a hundred time constants of about 8 ms each to
    // decay.
    EXPECT_LT (std::abs (offset.getSample (0, 47999)), 1.0e-4f);

    filter.reset();
    EXPECT_NEAR (gainDb (filter, 20.0, 96000), -3.01, 0.15);
    filter.reset();
    EXPECT_NEAR (gainDb (filter, 1000.0, 48000), 0.0, 0.05);
}

TEST (DCFilterTest, resetClearsEveryChannel)
{
    stm::DCFilter filter;
    filter.prepare ({ sampleRate, 64, 2 });

    juce::AudioBuffer<float> buffer (2, 64);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (channel, i, 0.9f);
    juce::dsp::AudioBlock<float> block (buffer);
    filter.process (juce::dsp::ProcessContextReplacing<float> (block));

    filter.reset();
    // With silent input, only a state left over in either channel could produce a non-zero sample.
    buffer.clear();
    filter.process (juce::dsp::ProcessContextReplacing<float> (block));
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
}
