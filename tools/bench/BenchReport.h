#pragma once

#include "BenchOptions.h"

#include <vector>

/** The results of one benchmark call: each plug-in's real-time factor per run, summarised as
    median, spread and ratio to the first plug-in, with the peak memory of each plug-in's process;
    with several instances, the memory each added instance takes and the cost of one instance
    among them over one alone.
*/
class BenchReport
{
public:
    struct Entry
    {
        juce::String location, name, format;
        int inputChannels = 0, outputChannels = 0;
        bool outputFinite = true;
        float outputPeak = 0.0f;
        long peakMemoryKiB = 0;  // of the plug-in's own process
        std::vector<double> realTimeFactors;  // of one instance among all of them
        int instances = 1;
        double residentKiBPerAddedInstance = 0.0;
        std::vector<double> costOverOneAlone;  // per run: one instance's cost among all over its cost alone
        juce::StringPairArray settings; // "NAME=VALUE" as asked, to the plug-in's text for it
        juce::StringArray moving;       // the parameters moved every block
    };

    explicit BenchReport (const BenchOptions& options);

    void add (Entry entry);

    bool isEmpty() const noexcept { return entries.empty(); }

    static double median (std::vector<double> values);

    /** (largest - smallest) / median, in percent. */
    static double spreadPercent (const std::vector<double>& values);

    juce::String toText() const;
    juce::String toJson() const;

private:
    /** The largest peak resident memory of the plug-ins' processes, in KiB. */
    long largestPeakMemoryKiB() const;

    const BenchOptions options;
    std::vector<Entry> entries;
};
