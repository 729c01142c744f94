/*
 * Generates test signals, drives processors with them and measures what comes out. A gain
 * measurement chains these steps: a sine is copied into a one-channel buffer, processed in place
 * block by block, and its second half is correlated with the same frequency. Parameter changes
 * take real values and normalise them before notifying the host. Signals are deterministic, so a
 * repeated measurement starts from identical input.
 */
#include "support/AudioTestHelpers.h"

#include "core/TindleSaturatorAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace testing_support
{
std::vector<float> makeSine (double frequency, double sampleRate, int numSamples, float amplitude)
{
    std::vector<float> samples (static_cast<size_t> (numSamples));

    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * static_cast<double> (i) / sampleRate));

    return samples;
}

// Correlating with both cosine and sine makes the result independent of phase. A sine of amplitude
// 0.5 over whole cycles sums to 0.5 * N / 2, and the factor 2 / N turns that back into 0.5. With a
// fraction of a cycle in the span the result is only approximate.
double amplitudeAt (const float* samples, int numSamples, double frequency, double sampleRate)
{
    double re = 0.0, im = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto phase = juce::MathConstants<double>::twoPi * frequency * i / sampleRate;
        re += samples[i] * std::cos (phase);
        im += samples[i] * std::sin (phase);
    }

    return 2.0 * std::sqrt (re * re + im * im) / numSamples;
}

double steadyGainDb (juce::dsp::ProcessorBase& processor, double frequency, double sampleRate, int numSamples, int blockSize)
{
    const auto sine = makeSine (frequency, sampleRate, numSamples, 0.5f);
    juce::AudioBuffer<float> buffer (1, numSamples);
    buffer.copyFrom (0, 0, sine.data(), numSamples);

    for (int start = 0; start < numSamples; start += blockSize)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        // The last block is shorter when blockSize does not divide numSamples.
        auto chunk = block.getSubBlock (static_cast<size_t> (start), static_cast<size_t> (juce::jmin (blockSize, numSamples - start)));
        processor.process (juce::dsp::ProcessContextReplacing<float> (chunk));
    }

    const auto half = numSamples / 2;
    const auto amplitude = amplitudeAt (buffer.getReadPointer (0, half), half, frequency, sampleRate);
    // Relative to the 0.5 the sine went in with: 0.25 out reads about -6 dB, and silence reads
    // -200 instead of minus infinity.
    return juce::Decibels::gainToDecibels (amplitude / 0.5, -200.0);
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    auto largest = 0.0f;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));

    return largest;
}

// A failed ASSERT returns from this function only; the calling test records the failure and
// carries on.
void setParameter (juce::AudioProcessorValueTreeState& state, const juce::String& id, float realValue)
{
    auto* parameter = state.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
}

void setParameter (TindleSaturatorAudioProcessor& processor, const juce::String& id, float realValue)
{
    setParameter (processor.apvts, id, realValue);
}

void processInBlocks (TindleSaturatorAudioProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize)
{
    juce::MidiBuffer midi;

    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, buffer.getNumSamples() - start);
        // The view refers to the caller's samples without copying, so the output replaces the
        // input in the buffer.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        processor.processBlock (view, midi);
    }
}
juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, float amplitude)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    // The fixed seed repeats the noise on each call, while the channels differ from each other
    // because they draw from one running sequence.
    juce::Random random (42);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, amplitude * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}
} // namespace testing_support
