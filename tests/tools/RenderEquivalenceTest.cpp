// The renderer's output is exactly what the processor gives when a host drives it directly in
// blocks of the same size: same samples, bit for bit, at each file's own rate and width.

#include "RenderToolRunner.h"

#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "dsp/ExactlyEqual.h"
#include "dsp/SaturationMode.h"
#include "support/AudioTestHelpers.h"
#include "support/TemporaryFolderTest.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
using Settings = std::vector<std::pair<juce::String, float>>;

// Turns each pair into two arguments, in the given order: a tone of -4.5 becomes "--set" and
// "tone=-4.5". The value travels as text here but as a float in processDirectly, so a bit-exact
// match also needs the text to read back as the same float.
juce::StringArray asArguments (const Settings& settings)
{
    juce::StringArray arguments;

    for (const auto& [id, value] : settings)
        arguments.addArray ({ "--set", id + "=" + juce::String (value) });

    return arguments;
}

/** The processor driven as a host drives it, with the given real parameter values; as the
    renderer aligns it, unless the host's own timing is asked for.
*/
juce::AudioBuffer<float> processDirectly (juce::AudioBuffer<float> buffer, double sampleRate, int blockSize,
                                          const Settings& settings, bool hostTiming = false)
{
    // A new processor for each call, so no filter or smoothing state from one case can reach the
    // next.
    TindleSaturatorAudioProcessor processor;

    // The parameters are set before prepareToPlay, so processing is prepared with these values and
    // not with the defaults.
    for (const auto& [id, value] : settings)
        testing_support::setParameter (processor, id, value);

    // One channel gives a mono layout and any other count a stereo one, so callers must pass one
    // or two channels. Input and output get the same width.
    const auto set = buffer.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns a buffer.
    EXPECT_TRUE (processor.setBusesLayout (layout));

    processor.prepareToPlay (sampleRate, blockSize);

    if (! hostTiming)
        return render_tool::processAligned (processor, buffer, blockSize);

    // Works in place. The buffer was taken by value, so the caller's signal stays intact and can
    // serve as the input of another render.
    testing_support::processInBlocks (processor, buffer, blockSize);
    return buffer;
}

// Checks the shape first, because the loops read both buffers with the limits of the expected one.
// A failed ASSERT leaves only this function; the test that called it goes on.
void expectIdentical (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    ASSERT_EQ (actual.getNumChannels(), expected.getNumChannels());
    ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples());

    for (int channel = 0; channel < expected.getNumChannels(); ++channel)
    {
        // Differences are counted and reported once for each channel, since a failure on every
        // sample would bury the log. The first index tells a late start, such as a wrong tail,
        // from a difference that is there from sample 0.
        int differing = 0, first = -1;

        for (int i = 0; i < expected.getNumSamples(); ++i)
        {
            if (! stm::exactlyEqual (actual.getSample (channel, i), expected.getSample (channel, i)))
            {
                // -1 means that no difference has been seen yet, so later differences leave the
                // first index alone.
                first = first < 0 ? i : first;
                ++differing;
            }
        }

        EXPECT_EQ (differing, 0) << "channel " << channel << " first differs at sample " << first;
    }
}

class RenderEquivalenceTest : public testing_support::TemporaryFolderTest
{
protected:
    RenderEquivalenceTest() : TemporaryFolderTest ("render-equivalence") {}
};

struct Case
{
    // Also the stem of the input and output file names, so it must be unique and valid in a file
    // name.
    const char* name;
    int channels;
    double sampleRate;
    // Given both to --block-size and to processDirectly; the two must agree for the samples to
    // match.
    int blockSize;
    int numSamples; // not a multiple of the block size, so the short last block is covered
    // Parameters left out keep their defaults on both sides; an empty list tests the defaults
    // alone.
    Settings settings;
};

// The short last blocks hold 32 samples (20000 = 39 * 512 + 32), 41, 345 and 8. Only
// blockOfOneSample has none, as every length is a multiple of one.
const Case cases[] = {
    { "stereoDefaults", 2, 48000.0, 512, 20000, {} },
    { "stereoTubeDriven", 2, 44100.0, 256, 9001,
      { { ParamIDs::saturation, 0.8f }, { ParamIDs::saturationMode, static_cast<float> (indexOf (SaturationMode::tube)) }, { ParamIDs::oddEvenMix, 0.4f }, { ParamIDs::tone, -4.5f } } },
    { "monoBloomWithFilters", 1, 96000.0, 1000, 12345,
      { { ParamIDs::saturation, 0.5f }, { ParamIDs::saturationMode, static_cast<float> (indexOf (SaturationMode::bloom)) }, { ParamIDs::lowPassFreq, 3000.0f }, { ParamIDs::hiPassFreq, 120.0f } } },
    { "stereoWideMixedTrimmed", 2, 22050.0, 64, 5000,
      { { ParamIDs::saturation, 1.0f }, { ParamIDs::saturationMode, static_cast<float> (indexOf (SaturationMode::hard)) }, { ParamIDs::mix, 0.35f }, { ParamIDs::width, 1.7f },
        { ParamIDs::analog, 0.9f }, { ParamIDs::output, -7.25f } } },
    { "blockOfOneSample", 2, 48000.0, 1, 700, { { ParamIDs::saturation, 0.6f }, { ParamIDs::saturationMode, 2.0f } } },
};

TEST_F (RenderEquivalenceTest, outputEqualsTheProcessorDrivenInBlocksOfTheSameSize)
{
    // Every case runs twice: first aligned, as the renderer does by default, then with
    // --keep-latency, where the output keeps the timing the host would get.
    for (const auto hostTiming : { false, true })
    {
        for (const auto& testCase : cases)
        {
            SCOPED_TRACE (testCase.name + juce::String (hostTiming ? " with --keep-latency" : ""));

            const auto input = folder.getChildFile (juce::String (testCase.name) + ".wav");
            const auto output = folder.getChildFile (juce::String (testCase.name) + "-out.wav");
            const auto signal = render_tool::makeSignal (testCase.channels, testCase.numSamples, testCase.blockSize);
            // Written as 32-bit float, so the file holds the very samples that processDirectly
            // gets from memory. An integer format would round them and the comparison could not be
            // exact.
            render_tool::writeAudio (input, signal, testCase.sampleRate, 32);

            auto arguments = juce::StringArray { input.getFullPathName(), "-o", output.getFullPathName(),
                                                 "--block-size", juce::String (testCase.blockSize) };
            arguments.addArray (asArguments (testCase.settings));

            if (hostTiming)
                arguments.add ("--keep-latency");

            // Succeeds when there is no file, as in the first pass. In the second it removes the
            // earlier render, which the renderer would otherwise refuse to replace without
            // --force.
            ASSERT_TRUE (output.deleteFile()) << "the same file names serve both timings";
            const auto result = render_tool::run (arguments);
            ASSERT_EQ (result.exitCode, 0) << result.output;

            const auto rendered = render_tool::readAudio (output);
            EXPECT_EQ (rendered.sampleRate, testCase.sampleRate);
            // No --bits is given, so the float input has to yield a float output; the bit-for-bit
            // comparison below relies on that.
            EXPECT_TRUE (rendered.isFloat);
            expectIdentical (rendered.buffer, processDirectly (signal, testCase.sampleRate, testCase.blockSize, testCase.settings, hostTiming));
        }
    }
}

TEST_F (RenderEquivalenceTest, modeNamesAndIndicesAndSwitchWordsSetTheSameValues)
{
    const auto input = folder.getChildFile ("in.wav");
    const auto signal = render_tool::makeSignal (2, 4000, 9);
    render_tool::writeAudio (input, signal, 48000.0, 32);

    // Two renders that differ only in how the values are spelled: "warm" against 2, and "off"
    // against 0. The lower-case name also shows that case does not matter.
    const auto byName = folder.getChildFile ("name.wav");
    const auto byIndex = folder.getChildFile ("index.wav");
    ASSERT_EQ (render_tool::run ({ input.getFullPathName(), "-o", byName.getFullPathName(), "--set", "saturation=0.7",
                                   "--set", "saturationMode=warm", "--set", "moreControl=off" })
                   .exitCode,
               0);
    ASSERT_EQ (render_tool::run ({ input.getFullPathName(), "-o", byIndex.getFullPathName(), "--set", "saturation=0.7",
                                   "--set", "saturationMode=2", "--set", "moreControl=0" })
                   .exitCode,
               0);

    // No --block-size was given above, so the 512 here must equal the renderer's default.
    // moreControl is not set here, so the match also needs "off" to sound like its default.
    const auto expected = processDirectly (signal, 48000.0, 512, { { ParamIDs::saturation, 0.7f }, { ParamIDs::saturationMode, 2.0f } });
    // Both are held against the direct result and not against each other, which would let the same
    // mistake in both pass.
    expectIdentical (render_tool::readAudio (byName).buffer, expected);
    expectIdentical (render_tool::readAudio (byIndex).buffer, expected);
}

TEST_F (RenderEquivalenceTest, filesRenderedTogetherEachGetTheirOwnProcessor)
{
    // Different lengths, rates and widths at once: a processor shared between files, or state
    // carried from one file into the next, shows up as a difference from a lone render.
    struct InputFile { const char* name; int channels; double sampleRate; int numSamples; };
    const InputFile files[] = { { "a.wav", 2, 48000.0, 30000 }, { "b.wav", 1, 44100.0, 7000 },
                           { "c.wav", 2, 96000.0, 15000 }, { "d.wav", 2, 48000.0, 22222 } };
    const Settings settings { { ParamIDs::saturation, 0.9f }, { ParamIDs::saturationMode, static_cast<float> (indexOf (SaturationMode::tube)) }, { ParamIDs::analog, 0.6f } };

    juce::StringArray arguments;
    std::vector<juce::AudioBuffer<float>> signals;

    for (const auto& file : files)
    {
        // The size is read before the new signal is added, so the third argument runs 20, 21, 22,
        // 23 and differs for each file.
        signals.push_back (render_tool::makeSignal (file.channels, file.numSamples, static_cast<int> (signals.size()) + 20));
        render_tool::writeAudio (folder.getChildFile (file.name), signals.back(), file.sampleRate, 32);
        arguments.add (folder.getChildFile (file.name).getFullPathName());
    }

    // As many jobs as files, so all four may be in progress at once. The outputs keep their
    // input's name inside the new folder, which is how they are found below.
    arguments.addArray ({ "--out-dir", folder.getChildFile ("processed").getFullPathName(), "--jobs", "4", "--block-size", "300" });
    arguments.addArray (asArguments (settings));
    const auto result = render_tool::run (arguments);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    for (size_t index = 0; index < std::size (files); ++index)
    {
        SCOPED_TRACE (files[index].name);
        const auto rendered = render_tool::readAudio (folder.getChildFile ("processed").getChildFile (files[index].name));
        EXPECT_EQ (rendered.sampleRate, files[index].sampleRate);
        // The reference for each file is computed here one after another, each with its own
        // processor, so it cannot share a mix-up between parallel jobs.
        expectIdentical (rendered.buffer, processDirectly (signals[index], files[index].sampleRate, 300, settings));
    }
}

TEST_F (RenderEquivalenceTest, outputKeepsTheInputFormatUnlessToldOtherwise)
{
    // A null bitsOption leaves --bits out, and then the output must have the input's depth.
    // Otherwise the depth comes from the option and the container from the output's extension.
    struct FormatCase { const char* input; int inputBits; const char* output; const char* bitsOption; int expectedBits; bool expectedFloat; };
    // The first three rows keep their depth and the last three change it, two of them along with
    // the container. Only 32f is expected to be float; 16 and 24 are integer formats.
    const FormatCase formats[] = {
        { "in16.wav", 16, "out16.wav", nullptr, 16, false },
        { "in24.aiff", 24, "out24.aiff", nullptr, 24, false },
        { "in24.flac", 24, "out24.flac", nullptr, 24, false },
        { "in32.wav", 32, "to16.flac", "16", 16, false },
        { "in16b.wav", 16, "to32.wav", "32f", 32, true },
        { "in32b.wav", 32, "to24.aif", "24", 24, false },
    };

    for (const auto& format : formats)
    {
        SCOPED_TRACE (format.output);
        const auto input = folder.getChildFile (format.input);
        const auto output = folder.getChildFile (format.output);
        render_tool::writeAudio (input, render_tool::makeSignal (1, 2000, 3), 32000.0, format.inputBits);

        juce::StringArray arguments { input.getFullPathName(), "-o", output.getFullPathName() };

        if (format.bitsOption != nullptr)
            arguments.addArray ({ "--bits", format.bitsOption });

        const auto result = render_tool::run (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto rendered = render_tool::readAudio (output);
        EXPECT_EQ (rendered.bits, format.expectedBits);
        EXPECT_EQ (rendered.isFloat, format.expectedFloat);
        // Only the format, rate and size are checked here, since the rounding to 16 or 24 bits
        // rules out the exact sample comparison used above.
        EXPECT_EQ (rendered.sampleRate, 32000.0);
        EXPECT_EQ (rendered.buffer.getNumChannels(), 1);
        EXPECT_EQ (rendered.buffer.getNumSamples(), 2000);
    }
}
} // namespace
