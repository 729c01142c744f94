// The effect at every sample rate a host may run: from 8 kHz telephony to 384 kHz.
#include "core/ParamIDs.h"
#include "dsp/InputFilterVariable.h"
#include "robustness/RobustnessHelpers.h"
#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
const double sampleRates[] { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0,
                             88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 };

constexpr int blockSize = 256;
constexpr float highestCutoff = 20000.0f;

// A stereo impulse through the framework's 4x half-band polyphase IIR oversampler, up and
// straight down again: the filters that the saturation stage's oversampling reproduces.
juce::AudioBuffer<float> impulseThroughOversamplingFilters()
{
    juce::dsp::Oversampling<float> oversampling (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampling.initProcessing (blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);
    juce::dsp::AudioBlock<float> block (buffer);
    oversampling.processSamplesUp (block);
    oversampling.processSamplesDown (block);
    return buffer;
}

class SampleRateTest : public testing::TestWithParam<double>
{
protected:
    double rate() const { return GetParam(); }
};

TEST_P (SampleRateTest, everyCutoffGivesFiniteOutput)
{
    // Both filters at the bottom, both at the top, and the defaults.
    const std::pair<float, float> cutoffs[] { { 20.0f, 20.0f }, { highestCutoff, highestCutoff }, { highestCutoff, 20.0f } };

    for (const auto& [lowPass, highPass] : cutoffs)
    {
        TindleSaturatorAudioProcessor processor;
        robustness::setColouredSound (processor);
        testing_support::setParameter (processor, ParamIDs::lowPassFreq, lowPass);
        testing_support::setParameter (processor, ParamIDs::hiPassFreq, highPass);
        processor.prepareToPlay (rate(), blockSize);

        auto buffer = robustness::makeStereoSignal (juce::roundToInt (rate() / 4), rate());
        testing_support::processInBlocks (processor, buffer, blockSize);

        EXPECT_TRUE (robustness::allFinite (buffer)) << "low-pass " << lowPass << ", high-pass " << highPass;
        EXPECT_LT (buffer.getMagnitude (0, buffer.getNumSamples()), 4.0f) << "low-pass " << lowPass << ", high-pass " << highPass;
    }
}

TEST_P (SampleRateTest, reportsNoLatencyAndPassesTheDryPathThroughTheOversamplingFilters)
{
    TindleSaturatorAudioProcessor processor;
    testing_support::setParameter (processor, ParamIDs::mix, 0.0f);
    processor.prepareToPlay (rate(), blockSize);

    EXPECT_EQ (processor.getLatencySamples(), 0);

    // At mix 0 only the dry copy reaches the output, through the same filters at every rate.
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    EXPECT_LT (testing_support::largestDifference (buffer, impulseThroughOversamplingFilters()), 1.0e-6f);
}

// Gain in dB of one filter stage for a steady sine at the given frequency.
double gainDbAt (InputFilterVariable& filter, double frequency, double rate)
{
    return testing_support::steadyGainDb (filter, frequency, rate, juce::roundToInt (rate), blockSize);
}

struct CutoffCase
{
    const char* filter;
    const juce::String& parameter;
    float otherParameterValue;
    double cutoff;
};

TEST_P (SampleRateTest, inputFiltersAreThreeDecibelsDownAtTheirCutoff)
{
    // Well inside the band for each filter, with the other one opened fully.
    const CutoffCase cases[] {
        { "low-pass", ParamIDs::lowPassFreq, 20.0f, juce::jmin (0.3 * rate(), 18000.0) },
        { "high-pass", ParamIDs::hiPassFreq, highestCutoff, juce::jmin (0.05 * rate(), 2000.0) },
    };

    for (const auto& c : cases)
    {
        TindleSaturatorAudioProcessor processor;
        const auto& other = c.parameter == ParamIDs::lowPassFreq ? ParamIDs::hiPassFreq : ParamIDs::lowPassFreq;
        testing_support::setParameter (processor, other, c.otherParameterValue);
        testing_support::setParameter (processor, c.parameter, static_cast<float> (c.cutoff));
        const auto cutoff = static_cast<double> (processor.apvts.getRawParameterValue (c.parameter)->load());

        InputFilterVariable filter (processor.apvts);
        filter.prepare ({ rate(), static_cast<juce::uint32> (blockSize), 1 });

        EXPECT_NEAR (gainDbAt (filter, cutoff, rate()), -3.01, 0.1) << c.filter << " at " << cutoff << " Hz";
    }
}

// Rates at which the highest cutoff is at or above half the sample rate.
const double lowSampleRates[] { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 40000.0 };

class LowSampleRateTest : public SampleRateTest
{
};

TEST_P (LowSampleRateTest, lowPassAboveTheLimitStopsJustBelowHalfTheSampleRate)
{
    const auto limit = 0.49 * rate();
    ASSERT_LT (limit, highestCutoff);

    TindleSaturatorAudioProcessor processor;
    testing_support::setParameter (processor, ParamIDs::lowPassFreq, highestCutoff);
    InputFilterVariable filter (processor.apvts);
    filter.prepare ({ rate(), static_cast<juce::uint32> (blockSize), 1 });

    EXPECT_NEAR (gainDbAt (filter, limit, rate()), -3.01, 0.1);
    EXPECT_NEAR (gainDbAt (filter, 0.1 * rate(), rate()), 0.0, 0.1);
}

std::string rateName (const testing::TestParamInfo<double>& testInfo)
{
    return std::to_string (juce::roundToInt (testInfo.param)) + "Hz";
}

INSTANTIATE_TEST_SUITE_P (Rates, SampleRateTest, testing::ValuesIn (sampleRates), rateName);
INSTANTIATE_TEST_SUITE_P (Rates, LowSampleRateTest, testing::ValuesIn (lowSampleRates), rateName);
} // namespace
