#include "core/OrvaneEngine.h"
#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using testing_support::setParameter;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// An engine of its own on a processor's parameter state, so each stage can be driven directly.
class OrvaneEngineTest : public testing::Test
{
protected:
    void prepare (int numChannels = 2)
    {
        engine.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), static_cast<juce::uint32> (numChannels) });
    }

    // Works in place, so callers keep their input for the reference. The last block may be short:
    // 1984 samples make seven blocks of 256 and one of 192, within the maximum given to prepare.
    void run (juce::AudioBuffer<float>& buffer)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            juce::dsp::AudioBlock<float> block (buffer);
            auto sub = block.getSubBlock (static_cast<size_t> (start),
                                          static_cast<size_t> (juce::jmin (blockSize, buffer.getNumSamples() - start)));
            engine.process (juce::dsp::ProcessContextReplacing<float> (sub));
        }
    }


    TindleSaturatorAudioProcessor processor;
    // Declared after processor because it is built from that object's state, and so it is also
    // destroyed first.
    OrvaneEngine engine { processor.apvts, processor };
};

// The second argument is an exponent: 2 to the power 2 gives 4x. The last turns integer latency
// off, so the delay can be a fraction of a sample and is rounded where it is compared.
juce::dsp::Oversampling<float> makeFrameworkOversampling()
{
    return { 2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false };
}

int expectedOversamplingLatency()
{
    auto reference = makeFrameworkOversampling();
    reference.initProcessing (blockSize);
    return juce::roundToInt (reference.getLatencyInSamples());
}

// The dry path as it should be: the framework's 4x oversampler, up and straight down again.
juce::AudioBuffer<float> throughOversamplingFilters (juce::AudioBuffer<float> buffer)
{
    // A new oversampler starts with empty filters, as the engine must after prepare, so the two
    // can be compared from sample 0.
    auto oversampling = makeFrameworkOversampling();
    oversampling.initProcessing (blockSize);

    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        auto block = juce::dsp::AudioBlock<float> (buffer).getSubBlock (static_cast<size_t> (start),
                                                                       static_cast<size_t> (juce::jmin (blockSize, buffer.getNumSamples() - start)));
        oversampling.processSamplesUp (block);
        // Reads the samples that processSamplesUp left inside the oversampler and writes over the
        // input block, so the two calls must stay paired block by block.
        oversampling.processSamplesDown (block);
    }
    return buffer;
}
} // namespace

TEST_F (OrvaneEngineTest, latencyIsTheRoundedOversamplingLatency)
{
    prepare();
    EXPECT_EQ (engine.getLatencySamples(), expectedOversamplingLatency());
    EXPECT_GT (engine.getLatencySamples(), 0);
}

TEST_F (OrvaneEngineTest, mixZeroPassesDryThroughTheOversamplingFilters)
{
    setParameter (processor, ParamIDs::mix, 0.0f);
    // With saturation at full, wet signal leaking in at mix zero would show as a difference.
    setParameter (processor, ParamIDs::saturation, 1.0f);
    prepare();

    const auto input = testing_support::makeNoise (2, 2048, 0.5f);
    const auto expected = throughOversamplingFilters (input);
    auto buffer = input;
    run (buffer);

    // Float rounding of the filters and of the width stage's mid/side round trip.
    EXPECT_LT (testing_support::largestDifference (buffer, expected), 1.0e-6f);
}

TEST_F (OrvaneEngineTest, prepareAtAnotherRateStartsTheDryPathFromSilence)
{
    setParameter (processor, ParamIDs::mix, 0.0f);

    for (const auto rate : { 8000.0, 384000.0 })
    {
        SCOPED_TRACE (rate);
        prepare();
        // Loud noise fills the filters first, so state that survives the next prepare would ring
        // on into the silence.
        auto loud = testing_support::makeNoise (2, 4 * blockSize, 0.9f);
        run (loud);

        engine.prepare ({ rate, static_cast<juce::uint32> (blockSize), 2 });
        juce::AudioBuffer<float> silence (2, blockSize);
        silence.clear();
        run (silence);

        EXPECT_EQ (silence.getMagnitude (0, blockSize), 0.0f);
    }
}

TEST_F (OrvaneEngineTest, outputTrimScalesByDecibels)
{
    for (const auto db : { -24.0f, -6.0f, 24.0f })
    {
        SCOPED_TRACE (db);
        setParameter (processor, ParamIDs::mix, 0.0f);
        setParameter (processor, ParamIDs::output, db);
        prepare();

        // At 24 dB the gain is about 15.8, so an input level of 0.01 still ends near 0.16.
        const auto input = testing_support::makeNoise (2, 1024, 0.01f);
        const auto dry = throughOversamplingFilters (input);
        auto buffer = input;
        run (buffer);

        const auto gain = std::pow (10.0f, db / 20.0f);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_NEAR (buffer.getSample (1, i), gain * dry.getSample (1, i), 1.0e-6f) << i;
    }
}

TEST_F (OrvaneEngineTest, mixMovesLinearlyToItsNewValueOverTwentyMilliseconds)
{
    setParameter (processor, ParamIDs::mix, 0.0f);
    setParameter (processor, ParamIDs::saturation, 1.0f);
    prepare();

    // Set after prepare, so it becomes the target of a ramp from 0, which lasts 0.02 * 48000 = 960
    // samples.
    setParameter (processor, ParamIDs::mix, 1.0f);
    const auto rampLength = static_cast<int> (std::floor (0.02 * sampleRate));
    const auto input = testing_support::makeNoise (2, rampLength + 4 * blockSize, 0.5f);
    const auto dry = throughOversamplingFilters (input);

    // Mix ramps the dry share down: run the same input with mix held at 1 to know the wet part.
    TindleSaturatorAudioProcessor wetProcessor;
    // Has a processor of its own, since a shared one would also share the moving mix. Its mix
    // stays at the default of 1. The loop below is written out because run() drives the fixture's
    // engine.
    OrvaneEngine wetEngine { wetProcessor.apvts, wetProcessor };
    setParameter (wetProcessor, ParamIDs::saturation, 1.0f);
    wetEngine.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 2 });

    auto mixed = input;
    auto wet = input;
    run (mixed);
    for (int start = 0; start < wet.getNumSamples(); start += blockSize)
    {
        juce::dsp::AudioBlock<float> block (wet);
        auto sub = block.getSubBlock (static_cast<size_t> (start), static_cast<size_t> (juce::jmin (blockSize, wet.getNumSamples() - start)));
        wetEngine.process (juce::dsp::ProcessContextReplacing<float> (sub));
    }

    for (const auto i : { rampLength / 4, rampLength / 2, rampLength - 1 })
    {
        // The ramp advances before a sample uses it, hence i + 1: i = 240 gives 241/960, about
        // 0.251, and i = 959 gives exactly 1, where just the wet part is left.
        const auto m = static_cast<float> (i + 1) / static_cast<float> (rampLength);
        const auto expected = (1.0f - m) * dry.getSample (0, i) + m * wet.getSample (0, i);
        EXPECT_NEAR (mixed.getSample (0, i), expected, 1.0e-5f) << i;
    }
    for (int i = rampLength; i < mixed.getNumSamples(); ++i)
        ASSERT_NEAR (mixed.getSample (0, i), wet.getSample (0, i), 1.0e-6f) << i;
}

TEST_F (OrvaneEngineTest, toneLiftsTheBandAboveTheShelf)
{
    // Measures a sine after a fresh mono engine. Analog is turned off because its default is not
    // zero, and the first 4096 samples are left out so the filters can settle. The length is 32
    // whole blocks, so no short block needs handling.
    auto levelAt = [&] (float toneDb, double frequency)
    {
        TindleSaturatorAudioProcessor owner;
        OrvaneEngine toneEngine { owner.apvts, owner };
        setParameter (owner, ParamIDs::tone, toneDb);
        setParameter (owner, ParamIDs::analog, 0.0f);
        toneEngine.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 1 });

        constexpr int length = 8192;
        const auto sine = testing_support::makeSine (frequency, sampleRate, length, 0.001f);
        juce::AudioBuffer<float> buffer (1, length);
        buffer.copyFrom (0, 0, sine.data(), length);
        for (int start = 0; start < length; start += blockSize)
        {
            juce::dsp::AudioBlock<float> block (buffer);
            auto sub = block.getSubBlock (static_cast<size_t> (start), blockSize);
            toneEngine.process (juce::dsp::ProcessContextReplacing<float> (sub));
        }
        return testing_support::amplitudeAt (buffer.getReadPointer (0, 4096), 4096, frequency, sampleRate);
    };

    // Dividing by the level at tone 0 cancels what the engine does to that frequency at either
    // setting; 12 dB is a ratio of about 3.98.
    const auto liftDb = [&] (double frequency)
    { return juce::Decibels::gainToDecibels (levelAt (12.0f, frequency) / levelAt (0.0f, frequency)); };

    EXPECT_NEAR (liftDb (15000.0), 12.0, 0.5);
    EXPECT_NEAR (liftDb (100.0), 0.0, 0.2);
}

TEST_F (OrvaneEngineTest, resetStartsEveryStageAtItsParameterAsAFreshPrepareDoes)
{
    // Loud material at the defaults leaves state behind; then the host moves the drive, the mode,
    // the tone and every stage after the shelf, and resets.
    prepare();
    auto primer = testing_support::makeNoise (2, 8 * blockSize, 0.9f);
    run (primer);

    TindleSaturatorAudioProcessor freshProcessor;
    OrvaneEngine freshEngine { freshProcessor.apvts, freshProcessor };

    for (auto* owner : { &processor, &freshProcessor })
    {
        setParameter (*owner, ParamIDs::saturation, 0.9f);
        setParameter (*owner, ParamIDs::saturationMode, 3.0f);
        setParameter (*owner, ParamIDs::tone, -5.0f);
        setParameter (*owner, ParamIDs::analog, 0.7f);
        setParameter (*owner, ParamIDs::mix, 0.4f);
        setParameter (*owner, ParamIDs::width, 1.8f);
        setParameter (*owner, ParamIDs::output, -7.0f);
    }

    engine.reset();
    freshEngine.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 2 });

    const auto input = testing_support::makeNoise (2, 6 * blockSize, 0.5f);
    auto afterReset = input;
    auto fresh = input;
    run (afterReset);

    for (int start = 0; start < fresh.getNumSamples(); start += blockSize)
    {
        auto sub = juce::dsp::AudioBlock<float> (fresh).getSubBlock (static_cast<size_t> (start), blockSize);
        freshEngine.process (juce::dsp::ProcessContextReplacing<float> (sub));
    }

    EXPECT_EQ (testing_support::largestDifference (afterReset, fresh), 0.0f);
}
