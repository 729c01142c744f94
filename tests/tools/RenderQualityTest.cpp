// --quality high: the whole chain at a multiple of the file's rate between two resamplers. At full
// drive it aliases far less than the plug-in, while its harmonics stay the plug-in's, and its
// output lines up with the input as the normal render's does.

#include "RenderToolRunner.h"

#include "core/ParamIDs.h"
#include "dsp/SaturationMode.h"
#include "support/TemporaryFolderTest.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int fftOrder = 14, fftSize = 1 << fftOrder;
constexpr int settleSamples = 48000; // a second, for every ramp, filter and envelope to settle

// Each tone, harmonic and alias is spread over this many bins either side by the window.
constexpr int windowHalfWidth = 4;

// A sine on a whole number of the analysis window's bins, and an odd one, so that its aliases
// stay clear of its harmonics.
struct Tone
{
    int bin;

    double frequency() const { return bin * sampleRate / fftSize; }
};

Tone toneNear (double frequency)
{
    const auto bin = static_cast<int> (std::round (frequency * fftSize / sampleRate));
    return { bin % 2 == 1 ? bin : bin + 1 };
}

juce::AudioBuffer<float> sineAtMinusSixDecibels (const Tone& tone)
{
    juce::AudioBuffer<float> buffer (2, settleSamples + fftSize);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto value = static_cast<float> (0.5 * std::sin (juce::MathConstants<double>::twoPi * tone.frequency() * i / sampleRate));
        buffer.setSample (0, i, value);
        buffer.setSample (1, i, value);
    }

    return buffer;
}

// The power of every bin of the left channel's settled window, from DC to half the rate,
// through a Blackman-Harris window: its side lobes (-92 dB) leave the harmonics' small
// movements out of what is counted as aliasing.
std::vector<double> binPowers (const juce::AudioBuffer<float>& buffer)
{
    std::vector<float> data (2 * fftSize, 0.0f);
    std::copy_n (buffer.getReadPointer (0, settleSamples), fftSize, data.begin());
    juce::dsp::WindowingFunction<float> (fftSize, juce::dsp::WindowingFunction<float>::blackmanHarris, false)
        .multiplyWithWindowingTable (data.data(), fftSize);
    juce::dsp::FFT (fftOrder).performFrequencyOnlyForwardTransform (data.data());

    std::vector<double> powers (fftSize / 2);

    for (size_t k = 0; k < powers.size(); ++k)
        powers[k] = static_cast<double> (data[k]) * data[k];

    return powers;
}

// The power of the bins around bin k that the window spreads a tone at k over.
double powerAround (const std::vector<double>& powers, int k)
{
    double sum = 0.0;

    for (int j = std::max (0, k - windowHalfWidth); j <= std::min (fftSize / 2 - 1, k + windowHalfWidth); ++j)
        sum += powers[static_cast<size_t> (j)];

    return sum;
}

/** The energy at frequencies that are not harmonics of the tone (nor DC), relative to the
    fundamental, in dB. */
double aliasingDb (const juce::AudioBuffer<float>& buffer, const Tone& tone)
{
    const auto powers = binPowers (buffer);
    double elsewhere = 0.0;

    for (int k = windowHalfWidth + 1; k < fftSize / 2; ++k)
    {
        const auto fromHarmonic = k % tone.bin;

        if (fromHarmonic > windowHalfWidth && fromHarmonic < tone.bin - windowHalfWidth)
            elsewhere += powers[static_cast<size_t> (k)];
    }

    return 10.0 * std::log10 (elsewhere / powerAround (powers, tone.bin));
}

/** Harmonic h's level relative to the fundamental, in dB. */
double harmonicDb (const std::vector<double>& powers, const Tone& tone, int harmonic)
{
    return 10.0 * std::log10 (powerAround (powers, harmonic * tone.bin) / powerAround (powers, tone.bin));
}

class RenderQualityTest : public testing_support::TemporaryFolderTest
{
protected:
    RenderQualityTest() : TemporaryFolderTest ("render-quality") {}

    /** Each input rendered at the given settings; high quality or the plug-in's own. */
    std::vector<juce::AudioBuffer<float>> render (const std::vector<juce::AudioBuffer<float>>& inputs, juce::StringArray settings, bool high)
    {
        const auto outputs = folder.getChildFile (high ? "high" : "normal");
        outputs.deleteRecursively();
        juce::StringArray arguments;

        for (size_t index = 0; index < inputs.size(); ++index)
        {
            const auto file = folder.getChildFile ("in" + juce::String (index) + ".wav");
            render_tool::writeAudio (file, inputs[index], sampleRate, 32);
            arguments.add (file.getFullPathName());
        }

        arguments.addArray ({ "--out-dir", outputs.getFullPathName(), "--quiet" });
        arguments.addArray (settings);

        if (high)
            arguments.addArray ({ "--quality", "high" });

        const auto result = render_tool::run (arguments);
        EXPECT_EQ (result.exitCode, 0) << result.output;

        std::vector<juce::AudioBuffer<float>> rendered;

        for (size_t index = 0; index < inputs.size(); ++index)
            rendered.push_back (render_tool::readAudio (outputs.getChildFile ("in" + juce::String (index) + ".wav")).buffer);

        return rendered;
    }
};

juce::StringArray modeSettings (int mode, const juce::String& saturation, const juce::String& oddEvenMix)
{
    return { "--set", ParamIDs::saturationMode + "=" + juce::String (mode), "--set", ParamIDs::saturation + "=" + saturation,
             "--set", ParamIDs::oddEvenMix + "=" + oddEvenMix };
}
} // namespace

TEST_F (RenderQualityTest, atFullDriveWithTheDefaultGlueEveryModeAliasesSixtyDecibelsBelowTheFundamental)
{
    const Tone tones[] { toneNear (2500.0), toneNear (5000.0), toneNear (7500.0), toneNear (10000.0) };
    std::vector<juce::AudioBuffer<float>> inputs;

    for (const auto& tone : tones)
        inputs.push_back (sineAtMinusSixDecibels (tone));

    for (int mode = 0; mode < numSaturationModes; ++mode)
    {
        const auto settings = modeSettings (mode, "1", "0");
        const auto high = render (inputs, settings, true);
        const auto normal = render (inputs, settings, false);

        for (size_t index = 0; index < std::size (tones); ++index)
        {
            SCOPED_TRACE (testing::Message() << saturationModes[static_cast<size_t> (mode)].name << " at " << tones[index].frequency() << " Hz");
            const auto plugIn = aliasingDb (normal[index], tones[index]);
            EXPECT_LT (aliasingDb (high[index], tones[index]), -60.0) << "the plug-in's own: " << plugIn << " dB";
        }
    }
}

TEST_F (RenderQualityTest, atHalfDriveTheHarmonicsStayWithinHalfADecibelOfThePlugInsOwn)
{
    const auto tone = toneNear (1000.0);
    const std::vector<juce::AudioBuffer<float>> inputs { sineAtMinusSixDecibels (tone) };

    // Harmonics this far below the fundamental are the rounding of the symmetric curves'
    // missing even ones, not part of the sound.
    constexpr double audibleDb = -100.0;

    for (int mode = 0; mode < numSaturationModes; ++mode)
    {
        const auto settings = modeSettings (mode, "0.5", "0.5");
        const auto high = binPowers (render (inputs, settings, true)[0]);
        const auto normal = binPowers (render (inputs, settings, false)[0]);
        int compared = 0;

        for (int harmonic = 2; harmonic <= 9; ++harmonic)
        {
            SCOPED_TRACE (testing::Message() << saturationModes[static_cast<size_t> (mode)].name << ", H" << harmonic);
            const auto plugIn = harmonicDb (normal, tone, harmonic);

            if (plugIn < audibleDb)
            {
                EXPECT_LT (harmonicDb (high, tone, harmonic), audibleDb + 20.0);
                continue;
            }

            EXPECT_NEAR (harmonicDb (high, tone, harmonic), plugIn, 0.5);
            ++compared;
        }

        EXPECT_GE (compared, 4) << saturationModes[static_cast<size_t> (mode)].name << ": at least the odd harmonics are heard";
    }
}

TEST_F (RenderQualityTest, linesUpWithTheInputForEveryBlockSize)
{
    // Fully dry, the chain is its dry path's filter: the oversampling filters up and down, which
    // at this rate pass the low tones unchanged but for their delay, which is cut. An offset of a
    // single sample would leave a difference of -13 dB at the highest tone.
    juce::AudioBuffer<float> input (2, 30000);

    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        const auto t = i / sampleRate;
        const auto value = 0.1 * (std::sin (juce::MathConstants<double>::twoPi * 100.0 * t) + std::sin (juce::MathConstants<double>::twoPi * 310.0 * t + 1.0)
                                  + std::sin (juce::MathConstants<double>::twoPi * 730.0 * t + 2.0));
        input.setSample (0, i, static_cast<float> (value));
        input.setSample (1, i, static_cast<float> (-value));
    }

    for (const auto* blockSize : { "1", "100", "512", "8192" })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
        const auto high = render ({ input }, { "--set", ParamIDs::mix + "=0", "--block-size", blockSize }, true)[0];
        ASSERT_EQ (high.getNumSamples(), input.getNumSamples());

        double difference = 0.0, level = 0.0;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 1000; i < input.getNumSamples() - 1000; ++i)
            {
                difference += std::pow (high.getSample (channel, i) - input.getSample (channel, i), 2.0f);
                level += std::pow (input.getSample (channel, i), 2.0f);
            }

        EXPECT_LT (10.0 * std::log10 (difference / level), -50.0);
    }
}
