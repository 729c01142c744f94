// The plug-ins as the package installs them, loaded from the unpacked package through the
// framework's hosting as a third-party host would load them.

#include "BuiltPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

using namespace host_testing;

namespace
{
class InstalledPluginTest : public testing::TestWithParam<PluginFormatKind>
{
protected:
    BuiltPlugin plugin { GetParam() };
};

juce::File installedBundle (PluginFormatKind kind)
{
    return juce::File (kind == PluginFormatKind::vst3 ? VELMOR_VST3_BUNDLE : VELMOR_LV2_BUNDLE);
}

// Whether the process has one of the bundle's shared objects mapped: an LV2 host finds plug-ins
// by URI among every bundle it knows, so only this says which copy it loaded.
bool processHasMappedCodeOf (const juce::File& bundle)
{
    const auto prefix = bundle.getFullPathName().toStdString() + "/";
    std::ifstream maps ("/proc/self/maps");
    std::string line;

    while (std::getline (maps, line))
        if (line.find (prefix) != std::string::npos && line.size() > 3 && line.compare (line.size() - 3, 3, ".so") == 0)
            return true;

    return false;
}

double thirdHarmonicRatio (const juce::AudioBuffer<float>& buffer, int start, int length)
{
    const auto* samples = buffer.getReadPointer (0) + start;
    return amplitudeAt (samples, length, 3000.0, 48000.0) / amplitudeAt (samples, length, 1000.0, 48000.0);
}

juce::AudioBuffer<float> processedSine (juce::AudioPluginInstance& instance)
{
    instance.prepareToPlay (48000.0, 512);
    processSilence (instance);
    auto buffer = makeSine (2, 24000, 1000.0, 48000.0, 0.5f);
    processInBlocks (instance, buffer, 512);
    return buffer;
}
} // namespace

TEST_P (InstalledPluginTest, describesVelmorAtTheProjectVersion)
{
    const auto descriptions = plugin.describe();
    ASSERT_EQ (descriptions.size(), 1u);
    EXPECT_EQ (descriptions.front().name, juce::String ("VELMOR"));
    EXPECT_EQ (descriptions.front().manufacturerName, juce::String ("VELMOR"));

    // The framework's LV2 host reports no version.
    if (GetParam() == PluginFormatKind::vst3)
    {
        EXPECT_EQ (descriptions.front().version, juce::String (VELMOR_PROJECT_VERSION));
    }
}

TEST_P (InstalledPluginTest, loadsFromThePackageAndSaturates)
{
    auto clean = plugin.create();
    ASSERT_NE (clean, nullptr);
    EXPECT_TRUE (processHasMappedCodeOf (installedBundle (GetParam())))
        << "the host loaded another copy than " << installedBundle (GetParam()).getFullPathName()
        << " (is VELMOR installed in /usr/lib/lv2 or /usr/local/lib/lv2?)";

    auto driven = plugin.create();
    ASSERT_NE (driven, nullptr);
    auto* saturation = findParameter (*driven, "Saturation");
    ASSERT_NE (saturation, nullptr);
    setFromHost (*saturation, 1.0f);

    const auto cleanOutput = processedSine (*clean);
    const auto drivenOutput = processedSine (*driven);

    EXPECT_GT (amplitudeAt (drivenOutput.getReadPointer (0) + 12000, 4800, 1000.0, 48000.0), 0.1);
    EXPECT_GT (thirdHarmonicRatio (drivenOutput, 12000, 4800), 5.0 * thirdHarmonicRatio (cleanOutput, 12000, 4800));
}

INSTANTIATE_TEST_SUITE_P (Formats,
                          InstalledPluginTest,
                          testing::Values (PluginFormatKind::vst3, PluginFormatKind::lv2),
                          testName);
