#pragma once

#include "BenchOptions.h"

/** Reads the benchmark host's command line; a malformed one yields an error message. */
class BenchCommandLine
{
public:
    /** The options, or an error text in `error` (and the options are then meaningless). */
    static BenchOptions parse (const juce::StringArray& arguments, juce::String& error);

    static juce::String usage();
};
