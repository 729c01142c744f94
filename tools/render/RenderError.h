#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>

/** A failure the renderer reports to the user as one line, with the exit code it ends with. */
class RenderError : public std::runtime_error
{
public:
    enum ExitCode
    {
        badFile = 1,        // an input, output or state file that cannot be used
        badCommandLine = 2  // an unknown option, parameter, value or mode
    };

    RenderError (const juce::String& message, ExitCode code)
        : std::runtime_error (message.toStdString()), exitCode (code)
    {
    }

    const ExitCode exitCode;
};
