// The renderer's report of loudness and true peak, against the reference signals of EBU Tech
// 3341 (made here, as its test signals are specified) and against a plain BS.1770 meter.

#include "PlainLoudness.h"
#include "RenderToolRunner.h"
#include "support/TemporaryFolderTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

struct Stretch
{
    double seconds, levelDbfs;
};

// A 1 kHz sine on both channels (or one), stretch after stretch at the given levels.
juce::AudioBuffer<float> sineStretches (const std::vector<Stretch>& stretches, int channels = 2)
{
    double total = 0.0;

    for (const auto& stretch : stretches)
        total += stretch.seconds;

    juce::AudioBuffer<float> buffer (channels, static_cast<int> (std::round (total * sampleRate)));
    int i = 0;

    for (const auto& stretch : stretches)
    {
        const auto amplitude = std::pow (10.0, stretch.levelDbfs / 20.0);

        for (const auto end = i + static_cast<int> (std::round (stretch.seconds * sampleRate)); i < end; ++i)
            for (int channel = 0; channel < channels; ++channel)
                buffer.setSample (channel, i, static_cast<float> (amplitude * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / sampleRate)));
    }

    return buffer;
}

// A sine at a fraction of the sample rate with a phase offset, on both channels. It fades in and
// out over 50 ms: a sine that starts at full level is a step, whose band-limited form rings above
// the sine's own peak.
juce::AudioBuffer<float> truePeakSignal (double fractionOfRate, double phaseDegrees, double amplitude)
{
    juce::AudioBuffer<float> buffer (2, static_cast<int> (2.0 * sampleRate));
    const auto phase = juce::degreesToRadians (phaseDegrees);
    const auto fadeSamples = 0.05 * sampleRate;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto fromEnd = std::min (i, buffer.getNumSamples() - 1 - i);
        const auto fade = fromEnd < fadeSamples ? 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * fromEnd / fadeSamples) : 1.0;

        for (int channel = 0; channel < 2; ++channel)
            buffer.setSample (channel, i, static_cast<float> (fade * amplitude * std::sin (juce::MathConstants<double>::twoPi * fractionOfRate * i + phase)));
    }

    return buffer;
}

struct Reported
{
    double lufs = 0.0, truePeakDb = 0.0;
};

// The numbers of the report's "  input:" or "  output:" line.
Reported reported (const juce::String& output, const juce::String& which)
{
    juce::StringArray lines;
    lines.addLines (output);

    for (const auto& line : lines)
        if (line.startsWith ("  " + which + ":"))
            return { line.upToFirstOccurrenceOf (" LUFS", false, false).fromLastOccurrenceOf (", ", false, false).getDoubleValue(),
                     line.upToFirstOccurrenceOf (" dBTP", false, false).fromLastOccurrenceOf ("true peak ", false, false).getDoubleValue() };

    ADD_FAILURE() << "no " << which << " line in: " << output;
    return {};
}

class RenderLoudnessTest : public testing_support::TemporaryFolderTest
{
protected:
    RenderLoudnessTest() : TemporaryFolderTest ("render-loudness") {}

    render_tool::Result render (const juce::AudioBuffer<float>& signal, const juce::StringArray& settings = {})
    {
        const auto input = folder.getChildFile ("in.wav");
        render_tool::writeAudio (input, signal, sampleRate, 32);
        auto arguments = juce::StringArray { input.getFullPathName(), "-o", output().getFullPathName(), "--force" };
        arguments.addArray (settings);
        return render_tool::run (arguments);
    }

    juce::File output() const { return folder.getChildFile ("out.wav"); }
};
} // namespace

namespace
{
struct LoudnessCase
{
    const char* name;
    std::vector<Stretch> stretches;
    double lufs;
    int channels = 2;
};

// The report's loudness of the input, the tests' own meter on it, and the report's loudness of
// the output against the output file's.
void expectReadsItsLoudness (const LoudnessCase& c, render_tool::Result result, const juce::AudioBuffer<float>& signal,
                             const juce::File& output)
{
    SCOPED_TRACE (c.name);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_NEAR (reported (result.output, "input").lufs, c.lufs, 0.1);
    EXPECT_NEAR (plainIntegratedLufs (signal, sampleRate), c.lufs, 0.1) << "the tests' own meter";
    EXPECT_NEAR (reported (result.output, "output").lufs, plainIntegratedLufs (render_tool::readAudio (output).buffer, sampleRate), 0.1);
}
} // namespace

TEST_F (RenderLoudnessTest, readsTheLoudnessOfSteadyReferenceTonesWithinATenthOfALoudnessUnit)
{
    // EBU Tech 3341's tests 1 and 2, half as long, and the first in mono.
    const LoudnessCase cases[] {
        { "1: -23 dBFS", { { 10.0, -23.0 } }, -23.0 },
        { "2: -33 dBFS", { { 10.0, -33.0 } }, -33.0 },
        { "mono, heard on both speakers", { { 10.0, -23.0 } }, -23.0, 1 },
    };

    for (const auto& c : cases)
    {
        const auto signal = sineStretches (c.stretches, c.channels);
        expectReadsItsLoudness (c, render (signal), signal, output());
    }
}

TEST_F (RenderLoudnessTest, gatesOutTheQuietStretchesOfTheReferenceProgrammes)
{
    // EBU Tech 3341's tests 3 to 5.
    const LoudnessCase cases[] {
        { "3: -36, -23, -36 dBFS", { { 10.0, -36.0 }, { 60.0, -23.0 }, { 10.0, -36.0 } }, -23.0 },
        { "4: -72, -36, -23, -36, -72 dBFS", { { 10.0, -72.0 }, { 10.0, -36.0 }, { 60.0, -23.0 }, { 10.0, -36.0 }, { 10.0, -72.0 } }, -23.0 },
        { "5: -26, -20, -26 dBFS", { { 20.0, -26.0 }, { 20.1, -20.0 }, { 20.0, -26.0 } }, -23.0 },
    };

    for (const auto& c : cases)
    {
        const auto signal = sineStretches (c.stretches, c.channels);
        expectReadsItsLoudness (c, render (signal), signal, output());
    }
}

TEST_F (RenderLoudnessTest, readsTheTruePeakOfTheReferenceSignalsWithinTheStandardsTolerance)
{
    // EBU Tech 3341's tests 15 to 19: sines whose peaks fall between the samples.
    struct Case
    {
        const char* name;
        double fractionOfRate, phaseDegrees, amplitude, truePeakDb;
    };

    const Case cases[] {
        { "15: fs/4, 0 degrees", 0.25, 0.0, 0.5, -6.0 },   { "16: fs/4, 45 degrees", 0.25, 45.0, 0.5, -6.0 },
        { "17: fs/6, 60 degrees", 1.0 / 6.0, 60.0, 0.5, -6.0 }, { "18: fs/8, 67.5 degrees", 0.125, 67.5, 0.5, -6.0 },
        { "19: fs/4, 45 degrees, +3 dBTP", 0.25, 45.0, 1.41, 3.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = render (truePeakSignal (c.fractionOfRate, c.phaseDegrees, c.amplitude));
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto truePeak = reported (result.output, "input").truePeakDb;
        EXPECT_GE (truePeak, c.truePeakDb - 0.4);
        EXPECT_LE (truePeak, c.truePeakDb + 0.2);
    }
}
