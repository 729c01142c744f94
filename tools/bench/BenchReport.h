#pragma once

#include "BenchOptions.h"

#include <vector>

/** The results of one benchmark call: each plug-in's real-time factor per run, summarised as
    median, spread and ratio to the first plug-in, with the process's peak memory.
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
        std::vector<double> realTimeFactors;
        juce::StringPairArray settings; // "NAME=VALUE" as asked, to the plug-in's text for it
    };

    explicit BenchReport (const BenchOptions& options);

    void add (Entry entry);

    static double median (std::vector<double> values);

    /** (largest - smallest) / median, in percent. */
    static double spreadPercent (const std::vector<double>& values);

    /** The process's peak resident memory so far, in KiB. */
    static long peakMemoryKiB();

    juce::String toText() const;
    juce::String toJson() const;

private:
    const BenchOptions options;
    std::vector<Entry> entries;
};
