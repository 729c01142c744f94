#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** What every tool's main does around its work: reads the arguments as the bytes they are (see NativeText), and turns a
    ToolError that ends the work into one line on standard error, "program: message", and the
    error's exit code.
*/
class ToolMain
{
public:
    ToolMain (const juce::String& programName, int argc, char* argv[]);

    /** Runs the tool and returns its exit code. With a usage text, a malformed command line is
        answered with that text as well, after a blank line.
    */
    int run (const std::function<int (const juce::StringArray& arguments)>& tool, const juce::String& usage = {}) const;

private:
    juce::String name;
    juce::StringArray arguments;
};
