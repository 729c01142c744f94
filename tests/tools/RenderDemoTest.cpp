// The demo end to end: generated input, one render per mode, and a table whose numbers are
// the levels of the files it names.

#include "RenderToolRunner.h"

#include "dsp/SaturationMode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Converts a linear level to dBFS, full scale being 1.0: a level of 0.5 gives 20 * log10 (0.5),
// about -6.02. A level of zero gives minus infinity, so the checks below need files that are not
// silent.
double decibels (double level)
{
    return 20.0 * std::log10 (level);
}

// Pools the channels into one figure instead of averaging a figure for each: with one channel held
// at 1.0 and the other silent, the mean square is 0.5 and the RMS about 0.707, or -3 dB. An empty
// buffer divides zero by zero and gives NaN.
double rmsOf (const juce::AudioBuffer<float>& buffer)
{
    double sum = 0.0;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            sum += static_cast<double> (buffer.getSample (channel, i)) * buffer.getSample (channel, i);

    return std::sqrt (sum / (buffer.getNumChannels() * static_cast<double> (buffer.getNumSamples())));
}

class RenderDemoTest : public testing::Test
{
protected:
    // Only picks a path. Neither the temporary folder nor "out" inside it exists yet, so the
    // renderer has to create both.
    void SetUp() override { folder = juce::File::createTempFile ("render-demo").getChildFile ("out"); }
    void TearDown() override { folder.getParentDirectory().deleteRecursively(); }

    juce::File folder;
};

TEST_F (RenderDemoTest, rendersEveryModeAndReportsTheLevelsOfTheFilesItWrote)
{
    const auto result = render_tool::run ({ "--demo", folder.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto input = render_tool::readAudio (folder.getChildFile ("demo-input.wav"));
    ASSERT_EQ (input.buffer.getNumChannels(), 2);
    EXPECT_GE (input.buffer.getNumSamples(), static_cast<int> (2.0 * input.sampleRate)) << "a few seconds of material";
    // The peak is taken over both channels. The tolerance admits linear peaks from about 0.498 to
    // 0.504, so a peak of exactly one half passes.
    EXPECT_NEAR (decibels (input.buffer.getMagnitude (0, input.buffer.getNumSamples())), -6.0, 0.05);

    juce::StringArray lines;
    lines.addLines (result.output);
    std::vector<juce::AudioBuffer<float>> outputs;

    for (const auto& row : saturationModes)
    {
        const auto* mode = row.name;
        SCOPED_TRACE (mode);
        const auto file = folder.getChildFile ("demo-" + juce::String (mode).toLowerCase() + ".wav");
        juce::StringArray rowLines;

        // The space after the name keeps out lines where the mode is only the start of a longer
        // word.
        for (const auto& line : lines)
            if (line.startsWith (juce::String (mode) + " "))
                rowLines.add (line);

        ASSERT_EQ (rowLines.size(), 1) << result.output;
        ASSERT_TRUE (rowLines[0].endsWith (file.getFullPathName())) << rowLines[0];

        // mode, then peak and RMS of input and output, each "<number> dBFS"
        juce::StringArray fields;
        // Runs of spaces that pad the columns yield empty tokens, which are dropped so that the
        // indices hold: 0 is the mode, 1, 3, 5 and 7 are the numbers, 2, 4, 6 and 8 their units,
        // and the path starts at 9. Hence at least ten fields, and more if the path contains
        // spaces.
        fields.addTokens (rowLines[0], " ", "");
        fields.removeEmptyStrings();
        ASSERT_GE (fields.size(), 10) << rowLines[0];

        const auto output = render_tool::readAudio (file);
        ASSERT_EQ (output.buffer.getNumChannels(), input.buffer.getNumChannels());
        ASSERT_EQ (output.buffer.getNumSamples(), input.buffer.getNumSamples());

        // A number rounded to one decimal is off by at most 0.05; the extra 0.001 absorbs
        // floating-point error at that limit.
        EXPECT_NEAR (fields[1].getDoubleValue(), decibels (input.buffer.getMagnitude (0, input.buffer.getNumSamples())), 0.051);
        EXPECT_NEAR (fields[3].getDoubleValue(), decibels (rmsOf (input.buffer)), 0.051);
        EXPECT_NEAR (fields[5].getDoubleValue(), decibels (output.buffer.getMagnitude (0, output.buffer.getNumSamples())), 0.051);
        EXPECT_NEAR (fields[7].getDoubleValue(), decibels (rmsOf (output.buffer)), 0.051);
        EXPECT_EQ (fields[2], "dBFS");

        // Pushed in the order of saturationModes, so an index into outputs also finds the mode's
        // name in the comparison below.
        outputs.push_back (output.buffer);
    }

    // Every mode sounds different from every other.
    for (size_t a = 0; a < outputs.size(); ++a)
    {
        // Starting after a visits each pair once and never compares an output with itself: three
        // outputs would give 0-1, 0-2 and 1-2.
        for (size_t b = a + 1; b < outputs.size(); ++b)
        {
            double difference = 0.0;

            // Finds the largest gap between the two first channels. Both outputs were asserted to
            // be as long as the input, so one length bounds both reads.
            for (int i = 0; i < outputs[a].getNumSamples(); ++i)
                difference = std::max (difference, static_cast<double> (std::abs (outputs[a].getSample (0, i) - outputs[b].getSample (0, i))));

            EXPECT_GT (difference, 1.0e-3) << saturationModes[a].name << " and " << saturationModes[b].name << " sound the same";
        }
    }
}

TEST_F (RenderDemoTest, runningAgainNeedsForceAndThenGivesTheSameFiles)
{
    ASSERT_EQ (render_tool::run ({ "--demo", folder.getFullPathName(), "--quiet" }).exitCode, 0);
    const auto first = render_tool::readAudio (folder.getChildFile ("demo-tube.wav")).buffer;

    const auto refused = render_tool::run ({ "--demo", folder.getFullPathName() });
    EXPECT_EQ (refused.exitCode, 1);
    EXPECT_TRUE (refused.output.contains ("already exists")) << refused.output;

    ASSERT_EQ (render_tool::run ({ "--demo", folder.getFullPathName(), "--force", "--quiet" }).exitCode, 0);
    const auto second = render_tool::readAudio (folder.getChildFile ("demo-tube.wav")).buffer;

    ASSERT_EQ (second.getNumSamples(), first.getNumSamples());

    // Exact equality, with no tolerance: the demo has to be deterministic from its generated input
    // through to the written file. This compares the second channel.
    for (int i = 0; i < first.getNumSamples(); ++i)
        ASSERT_EQ (second.getSample (1, i), first.getSample (1, i)) << i;
}
} // namespace
