#pragma once

#include "BenchOptions.h"

/** Reads the benchmark host's command line; a malformed one throws a ToolError. */
class BenchCommandLine
{
public:
    static BenchOptions parse (const juce::StringArray& arguments);

    static juce::String usage();
};
