#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** What the benchmark host was asked to measure, as read from its command line. */
struct BenchOptions
{
    struct Plugin
    {
        juce::String location;          // a .vst3 bundle's path or an LV2 plug-in's URI
        juce::StringArray assignments;  // "NAME=VALUE" settings for this plug-in
        juce::StringArray moving;       // parameters moved every block, by name or ID, or "all"
    };

    std::vector<Plugin> plugins;
    double sampleRate = 48000.0;
    int blockSize = 512;
    double secondsPerRun = 5.0;
    double warmUpSeconds = 1.0;
    int runs = 5;
    int instances = 1;
    juce::String lv2Path;          // folders searched for LV2 bundles before the usual ones             // of each plug-in, run in turn in its process
    double timeoutSeconds = 60.0;  // a plug-in's limit for loading, and beyond real time for a run
    bool json = false;
    bool help = false;
};
