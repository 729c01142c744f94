// Plug-ins that crash, abort, hang or give NaN, built broken on purpose next to this test: the
// benchmark host reports each in one line naming it and what happened, still reports the
// plug-ins that worked, and exits with 1.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
const juce::String broken (VELMOR_BROKEN_PLUGINS);

struct Case
{
    const char* name;
    std::vector<juce::String> plugins;
    const char* failure;     // the line about the broken plug-in, after "velmor-bench: "
    bool ownPluginReported;  // VELMOR, measured alongside, still in the report
};

const Case cases[] = {
    { "segfaultWhileLoading", { broken + "/segfault.vst3" }, "/segfault.vst3: crashed with signal 11 (SIGSEGV) while loading", false },
    { "abortWhileLoading", { broken + "/abort.vst3" }, "/abort.vst3: crashed with signal 6 (SIGABRT) while loading", false },
    { "hangWhileLoading", { VELMOR_VST3_BUNDLE, broken + "/hang.vst3" }, "/hang.vst3: no answer within 2.0 s while loading, so it was stopped", true },
    { "nanOutput", { VELMOR_VST3_BUNDLE, "urn:velmor-test:nan" }, "Broken NaN (urn:velmor-test:nan): output was not finite", true },
    { "segfaultWhileProcessing", { VELMOR_VST3_BUNDLE, "urn:velmor-test:segfault-in-run" },
      "Broken Segfault (urn:velmor-test:segfault-in-run): crashed with signal 11 (SIGSEGV) while processing", true },
    { "hangWhileProcessing", { "urn:velmor-test:hang-in-run", VELMOR_VST3_BUNDLE },
      "Broken Hang (urn:velmor-test:hang-in-run): no answer within 2.1 s while processing, so it was stopped", true },
};

// Without a display the framework falls back to display :0, which an editor test running in
// parallel may hold and shut down under the benchmark's feet; a number nothing serves is safe.
juce::String unservedDisplay()
{
    auto display = 1000;

    while (juce::File ("/tmp/.X11-unix/X" + juce::String (display)).exists()
           || juce::File ("/tmp/.X" + juce::String (display) + "-lock").exists())
        ++display;

    return ":" + juce::String (display);
}

TEST (BenchIsolation, aBrokenPluginIsOneLineAndAFailingExitWhileTheOthersAreStillMeasured)
{
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);

        // The broken LV2 plug-ins are found where the host looks for a user's own. Under
        // AddressSanitizer a crash must still end the worker by the plug-in's own signal.
        const auto sanitizerOptions = juce::SystemStats::getEnvironmentVariable ("ASAN_OPTIONS", {})
                                      + ":handle_segv=0:handle_abort=0:abort_on_error=0";
        juce::StringArray command { "env", "-u", "WAYLAND_DISPLAY", "DISPLAY=" + unservedDisplay(), "HOME=" + broken + "/home",
                                    "ASAN_OPTIONS=" + sanitizerOptions, VELMOR_BENCH_PROGRAM, "--seconds", "0.1",
                                    "--warmup", "0.1", "--runs", "2", "--timeout", "2" };

        for (const auto& plugin : testCase.plugins)
            command.add (plugin);

        juce::ChildProcess bench;
        ASSERT_TRUE (bench.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        const auto output = bench.readAllProcessOutput();
        ASSERT_TRUE (bench.waitForProcessToFinish (60000));

        EXPECT_EQ (bench.getExitCode(), 1u) << output;

        juce::StringArray lines;
        lines.addLines (output.trimEnd());
        int failureLines = 0;

        for (const auto& line : lines)
            failureLines += line.startsWith ("velmor-bench: ") && line.endsWith (testCase.failure) ? 1 : 0;

        EXPECT_EQ (failureLines, 1) << output;

        auto ownPluginLines = 0;

        for (const auto& line : lines)
            ownPluginLines += line.startsWith ("VELMOR ") ? 1 : 0;

        EXPECT_EQ (ownPluginLines, testCase.ownPluginReported ? 1 : 0) << output;
    }
}
} // namespace
