#pragma once

#include "BenchOptions.h"

#include <juce_core/juce_core.h>

#include <sys/types.h>

/** One plug-in under measurement, loaded and run in a worker process of its own (see
    PluginWorker), so that its crash or hang becomes a one-line report instead of taking the
    benchmark host with it. Every request has a time limit, after which the worker is killed.
*/
class IsolatedPlugin
{
public:
    /** Starts the worker, which begins loading the plug-in at once. */
    IsolatedPlugin (const BenchOptions::Plugin& plugin, const BenchOptions& options);

    /** Ends the worker, killing it if it does not end when asked. */
    ~IsolatedPlugin();

    /** Waits until the plug-in is loaded and prepared; false (see getFailure) when it failed,
        crashed or did not finish within the time limit.
    */
    bool waitUntilReady();

    /** Processes this many seconds of noise through every instance in turn, and with several
        instances, through the first alone as well; false (see getFailure) when the plug-in
        failed. The factors are one instance's: among all of them, and alone (the same with one
        instance). The time limit is the request's audio duration plus the options' timeout.
    */
    bool process (double seconds, double& realTimeFactor, double& aloneRealTimeFactor);

    bool hasFailed() const noexcept { return failure.isNotEmpty(); }

    /** What went wrong, naming the plug-in: "<name>: crashed with signal 11 (SIGSEGV) while loading". */
    const juce::String& getFailure() const noexcept { return failure; }

    const juce::String& getLocation() const noexcept { return location; }
    const juce::String& getName() const noexcept { return name; }
    const juce::String& getFormat() const noexcept { return format; }
    int getNumInputChannels() const noexcept { return inputChannels; }
    int getNumOutputChannels() const noexcept { return outputChannels; }
    const juce::StringPairArray& getSettings() const noexcept { return settings; }
    const juce::StringArray& getMoving() const noexcept { return moving; }
    bool outputWasFinite() const noexcept { return finite; }
    float getOutputPeak() const noexcept { return outputPeak; }
    long getPeakMemoryKiB() const noexcept { return peakMemoryKiB; }
    int getNumInstances() const noexcept { return instances; }

    /** The resident memory each instance after the first added, loaded, prepared and run. */
    double getResidentKiBPerAddedInstance() const noexcept { return residentKiBPerAddedInstance; }

private:
    bool readAnswer (juce::StringArray& fields, double timeoutSeconds, const char* doing);
    void failBecauseWorkerEnded (const char* doing);
    void workerEnded (int status, const char* doing);
    void stopWorker();

    const juce::String location;
    const double timeoutSeconds;

    pid_t worker = -1;
    int requests = -1, answers = -1;
    std::string pending;

    juce::String failure, name, format;
    int inputChannels = 0, outputChannels = 0;
    juce::StringPairArray settings;
    juce::StringArray moving;  // the names of the parameters moved every block
    bool finite = true;
    float outputPeak = 0.0f;
    long peakMemoryKiB = 0;
    int instances = 1;
    double residentKiBPerAddedInstance = 0.0;

    JUCE_DECLARE_NON_COPYABLE (IsolatedPlugin)
};
