// A whole Ardour 7 session around each plug-in format, run headless by ardour7-lua on Ardour's
// dummy audio backend (ArdourSession.lua does the session's work). One process creates the
// session, adds a stereo track with VELMOR, sets every parameter, exports and saves; a fresh
// process reopens it and exports again. Both exports must equal velmor-render on the same input
// with the same settings, sample for sample, and the reopened session must show the settings.
#include "host/HostProgram.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <map>

namespace
{
struct Setting
{
    const char* id;
    const char* name;
    float value;
    float minimum;
    float maximum;
    const char* renderText;
};

// Every parameter away from its default, with the value as velmor-render takes it.
const Setting settings[] = {
    { "saturation", "Saturation", 0.6f, 0.0f, 1.0f, "0.6" },
    { "oddEvenMix", "Odd/Even Mix", 0.3f, 0.0f, 1.0f, "0.3" },
    { "saturationMode", "Saturation Mode", 3.0f, 0.0f, 4.0f, "TUBE" },
    { "lowPassFreq", "Low Pass Frequency", 12000.0f, 20.0f, 20000.0f, "12000" },
    { "hiPassFreq", "High Pass Frequency", 40.0f, 20.0f, 20000.0f, "40" },
    { "mix", "Mix", 0.8f, 0.0f, 1.0f, "0.8" },
    { "moreControl", "More Control", 0.0f, 0.0f, 1.0f, "off" },
    { "tone", "Tone", 3.0f, -12.0f, 12.0f, "3" },
    { "width", "Width", 1.4f, 0.0f, 2.0f, "1.4" },
    { "analog", "Analog", 0.5f, 0.0f, 1.0f, "0.5" },
    { "output", "Output", -3.0f, -24.0f, 24.0f, "-3" },
};

constexpr double exportSeconds = 2.0;

// A VST3 host sees every parameter on a 0-to-1 scale; the frequencies' scale puts 640 Hz at 0.5.
double normalised (const Setting& setting)
{
    const auto proportion = (setting.value - setting.minimum) / (setting.maximum - setting.minimum);

    if (! juce::String (setting.id).endsWith ("Freq"))
        return proportion;

    const auto skew = std::log (0.5f) / std::log (static_cast<float> ((640.0 - 20.0) / (20000.0 - 20.0)));
    return std::pow (proportion, skew);
}

struct Format
{
    const char* type;
    const char* pluginId;
    // Ardour shows an LV2 plug-in's parameters in their real values, a VST3 module's from 0 to 1.
    bool hostSeesRealValues;
    // Ardour 7 restores the controls of a reopened VST3 module; those of an LV2 plug-in's
    // parameters start at 0, whatever the plug-in restored and tells it.
    bool hostRestoresControls;
};

/** The plug-in as Ardour finds it: a home folder of its own, with the test signal, an export
    preset for 32-bit float WAV, and the plug-in where Ardour looks for its format. */
struct ArdourHome
{
    explicit ArdourHome (const Format& formatToUse) : format (formatToUse)
    {
        const auto config = folder.getChildFile (".config/ardour7");
        config.getChildFile ("scripts").createDirectory();
        juce::File (ARDOUR_TEST_SIGNAL_SCRIPT).copyFileTo (config.getChildFile ("scripts/velmor_test_signal.lua"));
        config.getChildFile ("export").createDirectory();
        config.getChildFile ("export/velmor-float.preset").replaceWithText (exportPreset);
    }

    ~ArdourHome() { folder.deleteRecursively(); }

    // The format's id, as ArdourSession.lua asks for it; ids are of Ardour's own export format.
    static constexpr const char* exportPreset = R"(<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="5d8f8fa6-6d3b-4b92-9a8d-76bc6d2c6d07" name="VELMOR float WAV">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
  <ExportFilename>
    <Folder relative="1" path="export"/>
    <Field name="label" enabled="0"/>
    <Field name="session" enabled="0"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="1"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
)";

    const Format& format;
    // Unique across processes: the formats' tests may start at the same moment.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("velmor-ardour-session-" + juce::String (format.type) + "-" + juce::Uuid().toString());
};

juce::String settingsForHost (const Format& format)
{
    juce::StringArray pairs;

    for (const auto& setting : settings)
        pairs.add (format.hostSeesRealValues ? juce::String (setting.id) + "=" + juce::String (setting.value, 6)
                                             : juce::String (setting.name) + "=" + juce::String (normalised (setting), 9));

    return pairs.joinIntoString (";");
}

std::map<juce::String, double> readValues (const juce::File& file)
{
    std::map<juce::String, double> values;
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());

    for (const auto& line : lines)
        if (line.contains ("="))
            values[line.upToFirstOccurrenceOf ("=", false, false)] = line.fromFirstOccurrenceOf ("=", false, false).getDoubleValue();

    return values;
}

/** The parameter values in the newest LV2 state Ardour saved of the plug-in, by parameter ID. */
std::map<juce::String, double> savedLv2Values (const juce::File& sessionFolder)
{
    juce::File newest;
    for (const auto& state : sessionFolder.getChildFile ("plugins").findChildFiles (juce::File::findFiles, true, "state.ttl"))
        if (newest == juce::File() || state.getParentDirectory().getFileName().fromFirstOccurrenceOf ("state", false, false).getIntValue()
                                          > newest.getParentDirectory().getFileName().fromFirstOccurrenceOf ("state", false, false).getIntValue())
            newest = state;

    const auto encoded = newest.loadFileAsString().fromFirstOccurrenceOf ("StateString> \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    juce::MemoryBlock block;
    if (! block.fromBase64Encoding (encoded) || block.getSize() <= 8)
        return {};

    // The state block: an 8-byte header, then the XML text.
    const auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, static_cast<int> (block.getSize()) - 8));
    std::map<juce::String, double> values;
    if (xml != nullptr)
        for (const auto* parameter : xml->getChildWithTagNameIterator ("PARAM"))
            values[parameter->getStringAttribute ("id")] = parameter->getDoubleAttribute ("value");

    return values;
}

class ArdourSessionTest : public testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        if (juce::String (GetParam().type) == "VST3")
        {
            // Ardour finds VST3 modules by the cache its scanner writes, not by loading them itself.
            const auto vst3Folder = home.folder.getChildFile (".vst3");
            vst3Folder.createDirectory();
            const auto link = vst3Folder.getChildFile ("VELMOR.vst3");
            ASSERT_TRUE (juce::File (VELMOR_VST3_BUNDLE).createSymbolicLink (link, true));

            const auto log = home.folder.getChildFile ("scan.log");
            ASSERT_EQ (HostProgram::runLogged ({ "/usr/bin/env", "HOME=" + home.folder.getFullPathName(), "LD_LIBRARY_PATH=/usr/lib/ardour7",
                                    ARDOUR_VST3_SCANNER, "--force", link.getFullPathName() },
                                  log,
                                  120000),
                       0)
                << log.loadFileAsString();
        }
    }

    /** One step of ArdourSession.lua in a process of its own. Ardour 7.3's export corrupts its
        heap now and then (see ArdourSession.lua); a step whose process dies before it finishes
        is run again, at most twice, and each such death is reported. */
    void runSessionStep (const juce::String& step)
    {
        constexpr int attempts = 3;

        for (int attempt = 1; attempt <= attempts; ++attempt)
        {
            if (step == "create")
                sessionFolder.deleteRecursively();

            const auto log = home.folder.getChildFile (step + "-" + juce::String (attempt) + ".log");
            const auto exitCode = HostProgram::runLogged ({ "/usr/bin/env",
                                               "HOME=" + home.folder.getFullPathName(),
                                               "LV2_PATH=" + juce::File (VELMOR_LV2_BUNDLE).getParentDirectory().getFullPathName(),
                                               "VELMOR_SESSION_STEP=" + step,
                                               "VELMOR_SESSION_DIR=" + sessionFolder.getFullPathName(),
                                               "VELMOR_PLUGIN_TYPE=" + juce::String (GetParam().type),
                                               "VELMOR_PLUGIN_ID=" + juce::String (GetParam().pluginId),
                                               "VELMOR_SETTINGS=" + settingsForHost (GetParam()),
                                               "VELMOR_EXPORT_SECONDS=" + juce::String (exportSeconds),
                                               ARDOUR_LUA,
                                               ARDOUR_SESSION_SCRIPT },
                                             log,
                                             sessionStepTimeoutMs);

            const auto output = log.loadFileAsString();
            const auto finished = exitCode == 0 && output.contains ("DONE " + step);
            const auto failedCheck = output.contains ("FAILED: ");

            if (finished)
                return;

            ASSERT_FALSE (failedCheck) << "step " << step << ":\n" << output;
            ASSERT_LT (attempt, attempts) << "step " << step << " died " << attempts << " times; last:\n" << output;
            juce::StringArray lines;
            lines.addLines (output);
            for (auto i = lines.size(); --i >= 0;)
                if (lines[i].contains ("Ignored format"))
                    lines.remove (i);
            std::cout << "Ardour died in step " << step << " (exit code " << exitCode << "), running it again:\n"
                      << lines.joinIntoString ("\n").getLastCharacters (400) << std::endl;
        }
    }

    /** Every setting in values, each labelled and scaled as the host shows it when hostScale is set,
        else by its ID in its real value. */
    void expectTheSettings (const std::map<juce::String, double>& values, bool hostScale, const juce::String& where)
    {
        const auto realValues = ! hostScale || GetParam().hostSeesRealValues;

        for (const auto& setting : settings)
        {
            const auto label = realValues ? juce::String (setting.id) : juce::String (setting.name);
            const auto expected = realValues ? static_cast<double> (setting.value) : normalised (setting);
            const auto it = values.find (label);
            ASSERT_NE (it, values.end()) << label << " in " << where;
            EXPECT_NEAR (it->second, expected, 1.0e-6 * std::max (1.0, std::abs (expected))) << label << " in " << where;
        }
    }

    // A whole step, engine start and export included, takes seconds; this leaves room for a loaded machine.
    static constexpr int sessionStepTimeoutMs = 240000;

    ArdourHome home { GetParam() };
    juce::File sessionFolder = home.folder.getChildFile ("session");
};
} // namespace

TEST_P (ArdourSessionTest, exportsEqualTheRendererBeforeAndAfterReopening)
{
    ASSERT_NO_FATAL_FAILURE (runSessionStep ("create"));
    ASSERT_NO_FATAL_FAILURE (runSessionStep ("reopen"));
    ASSERT_NO_FATAL_FAILURE (runSessionStep ("input"));

    const auto exports = sessionFolder.getChildFile ("export");
    const auto expectedFile = home.folder.getChildFile ("rendered.wav");

    // --keep-latency: late by the effect's internal delay, as a host records it.
    juce::StringArray render { VELMOR_RENDER_PROGRAM, exports.getChildFile ("input.wav").getFullPathName(), "-o", expectedFile.getFullPathName(),
                               "--bits", "32f", "--block-size", "512", "--keep-latency", "--quiet" };
    for (const auto& setting : settings)
        render.addArray ({ "--set", juce::String (setting.id) + "=" + setting.renderText });

    const auto renderLog = home.folder.getChildFile ("render.log");
    ASSERT_EQ (HostProgram::runLogged (render, renderLog, 120000), 0) << renderLog.loadFileAsString();

    const auto expected = HostProgram::readWav (expectedFile);
    ASSERT_NE (expected, nullptr);
    ASSERT_EQ (expected->getNumChannels(), 2);
    ASSERT_EQ (expected->getNumSamples(), juce::roundToInt (exportSeconds * 48000.0));
    ASSERT_GT (expected->getMagnitude (0, expected->getNumSamples()), 0.1f) << "the test signal did not reach the export";

    for (const auto* name : { "created.wav", "reopened.wav" })
    {
        const auto exported = HostProgram::readWav (exports.getChildFile (name));
        ASSERT_NE (exported, nullptr) << name;
        ASSERT_EQ (exported->getNumChannels(), expected->getNumChannels()) << name;
        ASSERT_EQ (exported->getNumSamples(), expected->getNumSamples()) << name;
        EXPECT_EQ (HostProgram::firstDifference (*exported, *expected), -1) << name << " differs from velmor-render";
    }

    expectTheSettings (readValues (sessionFolder.getChildFile ("values-create.txt")), true, "the created session's controls");

    if (GetParam().hostRestoresControls)
        expectTheSettings (readValues (sessionFolder.getChildFile ("values-reopen.txt")), true, "the reopened session's controls");
    else
        expectTheSettings (savedLv2Values (sessionFolder), false, "the state the reopened plug-in saved");
}

INSTANTIATE_TEST_SUITE_P (Formats,
                          ArdourSessionTest,
                          testing::Values (Format { "LV2", VELMOR_LV2_URI, true, false }, Format { "VST3", "VELMOR", false, true }),
                          [] (const testing::TestParamInfo<Format>& parameter) { return std::string (parameter.param.type); });
