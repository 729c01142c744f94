#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>

/** A failure a command-line tool reports to the user, with the exit code the tool ends with. */
class ToolError : public std::runtime_error
{
public:
    enum ExitCode
    {
        badFile = 1,        // an input, output or state file that cannot be used
        badCommandLine = 2  // an unknown option, parameter, value or mode
    };

    ToolError (const juce::String& message, ExitCode code)
        : std::runtime_error (message.toStdString()), exitCode (code)
    {
    }

    const ExitCode exitCode;
};
