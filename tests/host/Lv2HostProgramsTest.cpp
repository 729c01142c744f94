// Real LV2 hosts that Debian 12 ships, each processing a file through the built bundle:
// lv2file and GStreamer's lv2 element (gst-launch-1.0). Each result must equal velmor-render
// --keep-latency on the same input, sample for sample. lv2proc offers no feature and takes no
// event port: it must get past its feature check and refuse the event port, as it refuses
// every plug-in with one. (Audacity 3.2's options are in Lv2MisbehavingHostTest.)
#include "host/HostProgram.h"

#include <gtest/gtest.h>


#include <cmath>
#include <string>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int programTimeoutMs = 120000;

const juce::File bundle { VELMOR_LV2_BUNDLE };

juce::String lv2Path() { return bundle.getParentDirectory().getFullPathName(); }

/** One second of two tones per channel and a little noise, loud enough to saturate. */
juce::AudioBuffer<float> testSignal()
{
    juce::AudioBuffer<float> signal (2, static_cast<int> (sampleRate));
    juce::Random noise (42);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < signal.getNumSamples(); ++i)
        {
            const auto t = i / sampleRate;
            const auto tones = 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * (channel + 1) * t)
                               + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * (1375.0 + 250.0 * channel) * t);
            signal.setSample (channel, i, static_cast<float> (tones + 0.05 * (noise.nextDouble() - 0.5)));
        }

    return signal;
}

class Lv2HostProgramsTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("velmor-lv2-hosts-" + juce::Uuid().toString());
        folder.createDirectory();
        input = folder.getChildFile ("input.wav");
        expected = folder.getChildFile ("rendered.wav");
        ASSERT_TRUE (HostProgram::writeWav (input, testSignal(), sampleRate));

        const auto log = folder.getChildFile ("render.log");
        ASSERT_EQ (HostProgram::runLogged ({ VELMOR_RENDER_PROGRAM, input.getFullPathName(), "-o", expected.getFullPathName(),
                                             "--bits", "32f", "--keep-latency", "--quiet" },
                                           log, programTimeoutMs), 0)
            << log.loadFileAsString();
    }

    static void TearDownTestSuite() { folder.deleteRecursively(); }

    /** The host's output equals the renderer's, and the effect changed the sound. */
    static void expectTheRenderersOutput (const juce::File& output)
    {
        const auto rendered = HostProgram::readWav (expected);
        const auto hosted = HostProgram::readWav (output);
        const auto original = HostProgram::readWav (input);
        ASSERT_NE (rendered, nullptr);
        ASSERT_NE (hosted, nullptr) << output.getFileName() << " is missing or unreadable";
        ASSERT_EQ (hosted->getNumChannels(), 2);
        ASSERT_EQ (hosted->getNumSamples(), rendered->getNumSamples());
        EXPECT_EQ (HostProgram::firstDifference (*hosted, *rendered), -1) << output.getFileName() << " differs from velmor-render";
        EXPECT_NE (HostProgram::firstDifference (*hosted, *original), -1) << output.getFileName() << " is the input unchanged";
    }

    static int runHost (const juce::StringArray& command, const juce::String& name)
    {
        juce::StringArray withEnvironment { "/usr/bin/env", "DISPLAY=none", "LV2_PATH=" + lv2Path(),
                                            "GST_REGISTRY=" + folder.getChildFile ("gst-registry.bin").getFullPathName() };
        withEnvironment.addArray (command);
        return HostProgram::runLogged (withEnvironment, folder.getChildFile (name + ".log"), programTimeoutMs);
    }

    static juce::String logOf (const juce::String& name) { return folder.getChildFile (name + ".log").loadFileAsString(); }

    static inline juce::File folder, input, expected;
};

TEST_F (Lv2HostProgramsTest, lv2fileProcessesAsTheRenderer)
{
    const auto output = folder.getChildFile ("lv2file.wav");
    ASSERT_EQ (runHost ({ "lv2file", "-i", input.getFullPathName(), "-o", output.getFullPathName(), VELMOR_LV2_URI }, "lv2file"), 0)
        << logOf ("lv2file");
    expectTheRenderersOutput (output);
}

TEST_F (Lv2HostProgramsTest, gstreamerElementProcessesAsTheRenderer)
{
    // GStreamer names the element after the URI, and starts toggled ports at false whatever
    // their default: "enabled" must be set, or the element passes the sound through.
    const auto output = folder.getChildFile ("gstreamer.wav");
    ASSERT_EQ (runHost ({ "gst-launch-1.0", "-q", "filesrc", "location=" + input.getFullPathName(), "!", "wavparse", "!",
                          "audioconvert", "!", "urn-velmor-velmor", "enabled=true", "!", "audioconvert", "!",
                          "audio/x-raw,format=F32LE", "!", "wavenc", "!", "filesink", "location=" + output.getFullPathName() },
                        "gstreamer"), 0)
        << logOf ("gstreamer");
    expectTheRenderersOutput (output);
}

TEST_F (Lv2HostProgramsTest, lv2procGetsPastItsFeatureCheck)
{
    const auto output = folder.getChildFile ("lv2proc.wav");
    runHost ({ "lv2proc", "-i", input.getFullPathName(), "-o", output.getFullPathName(), VELMOR_LV2_URI }, "lv2proc");
    const auto log = logOf ("lv2proc");
    EXPECT_FALSE (log.contains ("requires features")) << log;
    EXPECT_TRUE (log.contains ("port 'in' has a port type this program does not understand")) << log;
}

} // namespace
