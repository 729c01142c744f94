// --match-loudness: the output trim that makes each output as loud as its input, found by a
// first render, applied through "output", and said when it cannot be had.

#include "DemoMaterial.h"
#include "PlainLoudness.h"
#include "RenderToolRunner.h"

#include "core/ParamIDs.h"
#include "dsp/SaturationMode.h"
#include "dsp/ExactlyEqual.h"
#include "support/TemporaryFolderTest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double sampleRate = DemoMaterial::sampleRate;

// The trim of the report's "  output trim X dB" line.
float reportedTrim (const juce::String& output, const juce::String& file)
{
    juce::StringArray lines;
    lines.addLines (output);

    for (int index = 0; index + 3 < lines.size(); ++index)
        if (lines[index].startsWith (file + " -> ") && lines[index + 3].startsWith ("  output trim "))
            return lines[index + 3].fromFirstOccurrenceOf ("  output trim ", false, false).upToFirstOccurrenceOf (" dB", false, false).getFloatValue();

    ADD_FAILURE() << "no output trim for " << file << " in: " << output;
    return 0.0f;
}

juce::AudioBuffer<float> quietSine (double levelDbfs)
{
    juce::AudioBuffer<float> buffer (2, static_cast<int> (2.0 * sampleRate));
    const auto amplitude = std::pow (10.0, levelDbfs / 20.0);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int channel = 0; channel < 2; ++channel)
            buffer.setSample (channel, i, static_cast<float> (amplitude * std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / sampleRate)));

    return buffer;
}

class RenderMatchLoudnessTest : public testing_support::TemporaryFolderTest
{
protected:
    RenderMatchLoudnessTest() : TemporaryFolderTest ("render-match") {}

    juce::File write (const juce::String& name, const juce::AudioBuffer<float>& signal)
    {
        const auto file = folder.getChildFile (name);
        render_tool::writeAudio (file, signal, sampleRate, 32);
        return file;
    }
};
} // namespace

TEST_F (RenderMatchLoudnessTest, everyModeOnEveryMaterialComesOutWithinATenthOfALoudnessUnitOfItsInput)
{
    struct Material
    {
        const char* name;
        juce::AudioBuffer<float> signal;
    };

    const Material materials[] { { "pink.wav", DemoMaterial::pinkNoise (-18.0f) },
                                 { "quiet-pink.wav", DemoMaterial::pinkNoise (-30.0f) },
                                 { "drums.wav", DemoMaterial::drumLoop() },
                                 { "demo.wav", DemoMaterial::generate() } };
    juce::StringArray inputs;

    for (const auto& material : materials)
        inputs.add (write (material.name, material.signal).getFullPathName());

    for (int mode = 0; mode < numSaturationModes; ++mode)
    {
        const auto outputs = folder.getChildFile ("matched-" + juce::String (mode));
        auto arguments = inputs;
        arguments.addArray ({ "--out-dir", outputs.getFullPathName(), "--match-loudness", "--set", ParamIDs::saturation + "=0.3",
                              "--set", ParamIDs::saturationMode + "=" + juce::String (mode), "--set", ParamIDs::output + "=-2" });
        const auto result = render_tool::run (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        for (size_t index = 0; index < std::size (materials); ++index)
        {
            SCOPED_TRACE (testing::Message() << saturationModes[static_cast<size_t> (mode)].name << " on " << materials[index].name);
            const auto output = outputs.getChildFile (materials[index].name);
            EXPECT_NEAR (plainIntegratedLufs (render_tool::readAudio (output).buffer, sampleRate),
                         plainIntegratedLufs (materials[index].signal, sampleRate), 0.1);

            // What was written is the plug-in's render with "output" at the reported trim.
            const auto trim = reportedTrim (result.output, inputs[static_cast<int> (index)]);
            const auto check = folder.getChildFile ("check.wav");
            ASSERT_EQ (render_tool::run ({ inputs[static_cast<int> (index)], "-o", check.getFullPathName(), "--force", "--quiet",
                                           "--set", ParamIDs::saturation + "=0.3", "--set", ParamIDs::saturationMode + "=" + juce::String (mode),
                                           "--set", ParamIDs::output + "=" + juce::String (trim, 2) })
                           .exitCode,
                       0);
            const auto expected = render_tool::readAudio (check).buffer;
            const auto matched = render_tool::readAudio (output).buffer;
            ASSERT_EQ (matched.getNumSamples(), expected.getNumSamples());
            EXPECT_EQ (std::memcmp (matched.getReadPointer (0), expected.getReadPointer (0), sizeof (float) * static_cast<size_t> (expected.getNumSamples())), 0);
        }
    }
}

TEST_F (RenderMatchLoudnessTest, aTrimBeyondTheOutputsRangeIsSaidAndTheRangesEndUsed)
{
    // A quiet sine through HARD at full drive comes out some 36 dB louder.
    const auto input = write ("quiet.wav", quietSine (-60.0));
    const auto output = folder.getChildFile ("out.wav");
    const auto result = render_tool::run ({ input.getFullPathName(), "-o", output.getFullPathName(), "--match-loudness",
                                            "--set", ParamIDs::saturationMode + "=HARD", "--set", ParamIDs::saturation + "=1" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("beyond its range of -24 to 24 dB: rendered at -24.00 dB")) << result.output;
    EXPECT_FLOAT_EQ (reportedTrim (result.output, input.getFullPathName()), -24.0f);

    const auto louder = plainIntegratedLufs (render_tool::readAudio (output).buffer, sampleRate) - plainIntegratedLufs (quietSine (-60.0), sampleRate);
    EXPECT_GT (louder, 5.0) << "the match falls short by what the range leaves out";
}

TEST_F (RenderMatchLoudnessTest, aMatchedOutputWhoseTruePeakPassesZeroIsSaidAndStillWritten)
{
    // A square wave high-passed at 2 kHz turns into narrow spikes: far less loud for its peaks,
    // so the trim that matches its loudness lifts the spikes past full scale.
    juce::AudioBuffer<float> square (2, static_cast<int> (2.0 * sampleRate));

    for (int i = 0; i < square.getNumSamples(); ++i)
        for (int channel = 0; channel < 2; ++channel)
            square.setSample (channel, i, (i / 240) % 2 == 0 ? 0.5f : -0.5f);

    const auto input = write ("square.wav", square);
    const auto output = folder.getChildFile ("out.wav");
    const auto result = render_tool::run ({ input.getFullPathName(), "-o", output.getFullPathName(), "--match-loudness",
                                            "--set", ParamIDs::hiPassFreq + "=2000", "--set", ParamIDs::analog + "=0" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("above 0 dBTP")) << result.output;
    EXPECT_NEAR (plainIntegratedLufs (render_tool::readAudio (output).buffer, sampleRate), plainIntegratedLufs (square, sampleRate), 0.1);
}

TEST_F (RenderMatchLoudnessTest, silenceIsRenderedAtTheOutputAsSetAndSaidSo)
{
    juce::AudioBuffer<float> silence (2, 48000);
    silence.clear();
    const auto input = write ("silence.wav", silence);
    const auto result = render_tool::run ({ input.getFullPathName(), "-o", folder.getChildFile ("out.wav").getFullPathName(),
                                            "--match-loudness", "--set", ParamIDs::output + "=-3.5" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("its loudness cannot be matched")) << result.output;
    EXPECT_FLOAT_EQ (reportedTrim (result.output, input.getFullPathName()), -3.5f);
}
