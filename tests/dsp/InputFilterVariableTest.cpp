#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "dsp/InputFilterVariable.h"
#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using testing_support::setParameter;

namespace
{
// The responses are measured on a steady sine through blocks of this size.
constexpr double responseSampleRate = 48000.0;
constexpr int responseBlockSize = 480;

double gainDb (juce::dsp::ProcessorBase& processor, double frequency, int numSamples)
{
    return testing_support::steadyGainDb (processor, frequency, responseSampleRate, numSamples, responseBlockSize);
}

const juce::dsp::ProcessSpec monoSpec { responseSampleRate, static_cast<juce::uint32> (responseBlockSize), 1 };

// Both paths round the same operations; this only leaves room for a compiler that fuses them.
constexpr float roundingTolerance = 1.0e-6f;

// The framework's pair, set up as the input filters describe themselves: Butterworth damping,
// a high-pass then a low-pass, cutoffs handed over at the start of each block.
struct FrameworkPair
{
    juce::dsp::StateVariableTPTFilter<float> highPass, lowPass;
    float maximumCutoff = 0.0f;

    explicit FrameworkPair (const juce::dsp::ProcessSpec& spec)
        : maximumCutoff (static_cast<float> (0.49 * spec.sampleRate))
    {
        highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
        lowPass.setType (juce::dsp::StateVariableTPTFilterType::lowpass);

        for (auto* filter : { &highPass, &lowPass })
        {
            filter->setResonance (static_cast<float> (1.0 / std::sqrt (2.0)));
            filter->prepare (spec);
        }
    }

    void process (juce::dsp::AudioBlock<float> block, float highPassHz, float lowPassHz)
    {
        highPass.setCutoffFrequency (juce::jmin (highPassHz, maximumCutoff));
        lowPass.setCutoffFrequency (juce::jmin (lowPassHz, maximumCutoff));
        highPass.process (juce::dsp::ProcessContextReplacing<float> (block));
        lowPass.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
};
} // namespace

TEST (InputFilterVariableTest, matchesTheFrameworksFiltersSampleBySampleWhileTheCutoffsMove)
{
    struct Case
    {
        double sampleRate;
        int numChannels;
        int blockSize;
    };

    // Mono, stereo and an odd channel out; block sizes with and without a remainder; 32 kHz
    // puts the 20 kHz low-pass above the limit below half the sample rate.
    const Case cases[] {
        { 48000.0, 1, 64 },
        { 48000.0, 2, 512 },
        { 44100.0, 2, 37 },
        { 96000.0, 2, 256 },
        { 32000.0, 2, 128 },
        { 48000.0, 3, 100 },
    };

    constexpr int numBlocks = 60;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, " << c.numChannels << " channels, blocks of " << c.blockSize);

        const juce::dsp::ProcessSpec spec { c.sampleRate, static_cast<juce::uint32> (c.blockSize), static_cast<juce::uint32> (c.numChannels) };
        TindleSaturatorAudioProcessor processor;
        InputFilterVariable filters (processor.apvts);
        filters.prepare (spec);
        FrameworkPair reference (spec);

        juce::Random random (7);
        juce::AudioBuffer<float> ours (c.numChannels, c.blockSize), theirs (c.numChannels, c.blockSize);
        float largestDifference = 0.0f;

        for (int blockIndex = 0; blockIndex < numBlocks; ++blockIndex)
        {
            // The high-pass sweeps up, the low-pass sweeps down from 20 kHz, both on a log scale.
            const auto position = static_cast<float> (blockIndex) / (numBlocks - 1);
            const auto highPassHz = 20.0f * std::pow (150.0f, position);
            const auto lowPassHz = 20000.0f * std::pow (0.02f, position);
            setParameter (processor, ParamIDs::hiPassFreq, highPassHz);
            setParameter (processor, ParamIDs::lowPassFreq, lowPassHz);
            const auto highPassSet = processor.apvts.getRawParameterValue (ParamIDs::hiPassFreq)->load();
            const auto lowPassSet = processor.apvts.getRawParameterValue (ParamIDs::lowPassFreq)->load();

            // The last blocks are silent, so that the decaying states are compared too.
            for (int channel = 0; channel < c.numChannels; ++channel)
                for (int i = 0; i < c.blockSize; ++i)
                    ours.setSample (channel, i, blockIndex < numBlocks - 10 ? random.nextFloat() - 0.5f : 0.0f);

            theirs.makeCopyOf (ours, true);

            // Halfway, both are reset in the middle of a sweep.
            if (blockIndex == numBlocks / 2)
            {
                filters.reset();
                reference.highPass.reset();
                reference.lowPass.reset();
            }

            juce::dsp::AudioBlock<float> block (ours);
            filters.process (juce::dsp::ProcessContextReplacing<float> (block));
            reference.process (juce::dsp::AudioBlock<float> (theirs), highPassSet, lowPassSet);

            largestDifference = juce::jmax (largestDifference, testing_support::largestDifference (ours, theirs));
        }

        EXPECT_LE (largestDifference, roundingTolerance);
    }
}

TEST (InputFilterVariableTest, aNewSampleRateWithTheSameCutoffsTakesNewCoefficients)
{
    TindleSaturatorAudioProcessor processor;
    setParameter (processor, ParamIDs::hiPassFreq, 200.0f);
    setParameter (processor, ParamIDs::lowPassFreq, 3000.0f);
    InputFilterVariable filters (processor.apvts);
    filters.prepare ({ 48000.0, 64, 2 });

    juce::AudioBuffer<float> ours (2, 64);
    ours.clear();
    juce::dsp::AudioBlock<float> block (ours);
    filters.process (juce::dsp::ProcessContextReplacing<float> (block));

    const juce::dsp::ProcessSpec spec { 96000.0, 64, 2 };
    filters.prepare (spec);
    FrameworkPair reference (spec);
    const auto highPassSet = processor.apvts.getRawParameterValue (ParamIDs::hiPassFreq)->load();
    const auto lowPassSet = processor.apvts.getRawParameterValue (ParamIDs::lowPassFreq)->load();

    juce::Random random (3);
    juce::AudioBuffer<float> theirs (2, 64);
    float largestDifference = 0.0f;

    for (int blockIndex = 0; blockIndex < 20; ++blockIndex)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 64; ++i)
                ours.setSample (channel, i, random.nextFloat() - 0.5f);

        theirs.makeCopyOf (ours, true);
        filters.process (juce::dsp::ProcessContextReplacing<float> (block));
        reference.process (juce::dsp::AudioBlock<float> (theirs), highPassSet, lowPassSet);
        largestDifference = juce::jmax (largestDifference, testing_support::largestDifference (ours, theirs));
    }

    EXPECT_LE (largestDifference, roundingTolerance);
}

TEST (InputFilterVariableTest, matchesTheFrameworksFiltersThroughBlocksOfEveryShortLengthAndChannelCount)
{
    // Prepared for three channels, then handed one, two or three of them, changing every block,
    // in every length from empty to a few samples past sixteen: the ends of a block, where the
    // low-pass runs one sample behind the high-pass, meet every way of grouping the channels.
    constexpr int maxChannels = 3, maxBlockSize = 19, numBlocks = 3 * maxChannels * (maxBlockSize + 1);
    const juce::dsp::ProcessSpec spec { 48000.0, maxBlockSize, maxChannels };

    TindleSaturatorAudioProcessor processor;
    setParameter (processor, ParamIDs::hiPassFreq, 300.0f);
    setParameter (processor, ParamIDs::lowPassFreq, 2000.0f);
    InputFilterVariable filters (processor.apvts);
    filters.prepare (spec);
    FrameworkPair reference (spec);
    const auto highPassSet = processor.apvts.getRawParameterValue (ParamIDs::hiPassFreq)->load();
    const auto lowPassSet = processor.apvts.getRawParameterValue (ParamIDs::lowPassFreq)->load();

    juce::Random random (13);
    juce::AudioBuffer<float> ours (maxChannels, maxBlockSize), theirs (maxChannels, maxBlockSize);
    float largestDifference = 0.0f;

    for (int blockIndex = 0; blockIndex < numBlocks; ++blockIndex)
    {
        const auto numChannels = static_cast<size_t> (1 + blockIndex % maxChannels);
        const auto numSamples = static_cast<size_t> (blockIndex % (maxBlockSize + 1));

        for (int channel = 0; channel < maxChannels; ++channel)
            for (int i = 0; i < maxBlockSize; ++i)
                ours.setSample (channel, i, random.nextFloat() - 0.5f);

        theirs.makeCopyOf (ours, true);

        auto block = juce::dsp::AudioBlock<float> (ours).getSubsetChannelBlock (0, numChannels).getSubBlock (0, numSamples);
        filters.process (juce::dsp::ProcessContextReplacing<float> (block));
        reference.process (juce::dsp::AudioBlock<float> (theirs).getSubsetChannelBlock (0, numChannels).getSubBlock (0, numSamples),
                           highPassSet,
                           lowPassSet);

        largestDifference = juce::jmax (largestDifference, testing_support::largestDifference (ours, theirs));
    }

    EXPECT_LE (largestDifference, roundingTolerance);
}

TEST (InputFilterVariableTest, cutoffsAreTheMinusThreeDecibelPoints)
{
    struct Case
    {
        float highPass, lowPass;
        double probe;
        double expectedDb;
    };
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

    setParameter (processor, ParamIDs::lowPassFreq, 1000.0f);
    EXPECT_LT (gainDb (filter, 4000.0, 48000), -20.0);
}

TEST (InputFilterVariableTest, resetLeavesNoRingingBehind)
{
    TindleSaturatorAudioProcessor processor;
    setParameter (processor, ParamIDs::hiPassFreq, 500.0f);
    InputFilterVariable filter (processor.apvts);
    filter.prepare (monoSpec);
    gainDb (filter, 700.0, 4800);

    filter.reset();
    juce::AudioBuffer<float> silence (1, responseBlockSize);
    silence.clear();
    juce::dsp::AudioBlock<float> block (silence);
    filter.process (juce::dsp::ProcessContextReplacing<float> (block));

    EXPECT_EQ (silence.getMagnitude (0, responseBlockSize), 0.0f);
}
