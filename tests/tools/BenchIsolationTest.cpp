// Plug-ins that crash, abort, hang or give NaN, built broken on purpose next to this test: the
// benchmark host reports each in one line naming it and what happened, still reports the
// plug-ins that worked, and exits with 1. Processes a plug-in starts end with its worker.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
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
    // The process it started holds the worker's answers open: the crash is seen all the same.
    { "segfaultAfterStartingAProcess", { VELMOR_VST3_BUNDLE, "urn:velmor-test:process-then-segfault-in-run" },
      "Broken Process Then Segfault (urn:velmor-test:process-then-segfault-in-run): crashed with signal 11 (SIGSEGV) while processing", true },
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

struct BenchRun
{
    juce::uint32 exitCode = 0;
    juce::String output;
    std::vector<pid_t> processesStarted; // by the plug-ins, as they noted them
};

BenchRun runBench (const std::vector<juce::String>& plugins)
{
    const auto pids = juce::File::createTempFile ("bench-pids");

    // The broken LV2 plug-ins are found where the host looks for a user's own. Under
    // AddressSanitizer a crash must still end the worker by the plug-in's own signal.
    const auto sanitizerOptions = juce::SystemStats::getEnvironmentVariable ("ASAN_OPTIONS", {})
                                  + ":handle_segv=0:handle_abort=0:abort_on_error=0";
    juce::StringArray command { "env", "-u", "WAYLAND_DISPLAY", "DISPLAY=" + unservedDisplay(), "HOME=" + broken + "/home",
                                "ASAN_OPTIONS=" + sanitizerOptions, "VELMOR_BROKEN_PIDS=" + pids.getFullPathName(),
                                VELMOR_BENCH_PROGRAM, "--seconds", "0.1", "--warmup", "0.1", "--runs", "2", "--timeout", "2" };

    for (const auto& plugin : plugins)
        command.add (plugin);

    BenchRun run;
    juce::ChildProcess bench;

    if (! bench.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        ADD_FAILURE() << "could not start " << VELMOR_BENCH_PROGRAM;
        return run;
    }

    run.output = bench.readAllProcessOutput();
    EXPECT_TRUE (bench.waitForProcessToFinish (60000));
    run.exitCode = bench.getExitCode();

    juce::StringArray lines;
    pids.readLines (lines);
    pids.deleteFile();

    for (const auto& line : lines)
        if (line.trim().isNotEmpty())
            run.processesStarted.push_back (static_cast<pid_t> (line.getIntValue()));

    return run;
}

// Gone, or dead and waiting only for the system to collect it.
bool hasEnded (pid_t process)
{
    if (::kill (process, 0) != 0)
        return errno == ESRCH;

    const auto stat = juce::File ("/proc/" + juce::String (process) + "/stat").loadFileAsString();
    return stat.fromLastOccurrenceOf (")", false, false).trimStart().startsWithChar ('Z');
}

void expectEveryProcessEnded (const BenchRun& run)
{
    for (const auto process : run.processesStarted)
    {
        EXPECT_TRUE (hasEnded (process)) << "process " << process << " outlived the benchmark";

        if (! hasEnded (process))
            ::kill (process, SIGKILL);
    }
}

TEST (BenchIsolation, aBrokenPluginIsOneLineAndAFailingExitWhileTheOthersAreStillMeasured)
{
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        const auto run = runBench (testCase.plugins);
        const auto& output = run.output;

        EXPECT_EQ (run.exitCode, 1u) << output;
        expectEveryProcessEnded (run);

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

TEST (BenchIsolation, processesAPluginStartsEndWithItsWorker)
{
    // A child holding the worker's descriptors, and a grandchild in a session of its own.
    const auto run = runBench ({ "urn:velmor-test:processes-in-run" });

    EXPECT_EQ (run.exitCode, 0u) << run.output;
    EXPECT_TRUE (run.output.contains ("Broken Processes")) << run.output;
    ASSERT_EQ (run.processesStarted.size(), 2u);
    expectEveryProcessEnded (run);
}
} // namespace
