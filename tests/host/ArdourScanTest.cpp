// Scans the built VST3 bundle with Ardour's own plug-in scanner, a real third-party host, and
// reads back what it wrote into its plug-in cache.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
/** A home folder of its own, so that the scan neither reads nor touches the user's cache. */
struct TemporaryHome
{
    TemporaryHome() { folder.createDirectory(); }
    ~TemporaryHome() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("velmor-ardour-home", {}, false);
};

juce::Array<juce::File> cacheFiles (const juce::File& home)
{
    return home.getChildFile (".cache/ardour7/vst").findChildFiles (juce::File::findFiles, false, "*.v3i");
}
} // namespace

TEST (ArdourScanTest, listsOneStereoDistortionEffectWithoutMidi)
{
    const juce::File scanner (ARDOUR_VST3_SCANNER);
    ASSERT_TRUE (scanner.existsAsFile()) << "Ardour's VST3 scanner is missing: scripts/setup.sh installs it";

    TemporaryHome home;
    juce::ChildProcess scan;
    // A scanner that hangs is ended after a minute, so that the test fails with its output.
    ASSERT_TRUE (scan.start (juce::StringArray { "/usr/bin/timeout",
                                                 "60",
                                                 "/usr/bin/env",
                                                 "HOME=" + home.folder.getFullPathName(),
                                                 "LD_LIBRARY_PATH=" + scanner.getParentDirectory().getFullPathName(),
                                                 scanner.getFullPathName(),
                                                 "--force",
                                                 VELMOR_VST3_BUNDLE }));

    const auto output = scan.readAllProcessOutput();
    ASSERT_TRUE (scan.waitForProcessToFinish (60000));
    ASSERT_EQ (scan.getExitCode(), 0u) << output;

    const auto files = cacheFiles (home.folder);
    ASSERT_EQ (files.size(), 1) << output;

    const auto cache = juce::parseXML (files.getFirst());
    ASSERT_NE (cache, nullptr);
    ASSERT_TRUE (cache->hasTagName ("VST3Cache"));
    ASSERT_EQ (cache->getNumChildElements(), 1) << cache->toString();

    const auto* info = cache->getChildByName ("VST3Info");
    ASSERT_NE (info, nullptr);

    const std::pair<const char*, const char*> expected[] = {
        { "name", "VELMOR" },         { "vendor", "VELMOR" },     { "version", "1.0.0" },
        { "category", "Fx|Distortion" }, { "n_inputs", "2" },      { "n_outputs", "2" },
        { "n_aux_inputs", "0" },      { "n_aux_outputs", "0" },   { "n_midi_inputs", "0" },
        { "n_midi_outputs", "0" },    { "url", "" },              { "email", "" },
    };

    for (const auto& [attribute, value] : expected)
    {
        EXPECT_TRUE (info->hasAttribute (attribute)) << attribute;
        EXPECT_EQ (info->getStringAttribute (attribute), value) << attribute;
    }
}
