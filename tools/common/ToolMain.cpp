/*
 * Gathers the arguments, leaving out the program's own name, and runs the tool inside the
 * framework's failure handler. A ToolError is rethrown as a framework failure, which that handler
 * prints and turns into the exit code.
 */
#include "ToolMain.h"

#include "ToolError.h"

ToolMain::ToolMain (const juce::String& programName, int argc, char* argv[]) : name (programName)
{
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));
}

int ToolMain::run (const std::function<int (const juce::StringArray&)>& tool, const juce::String& usage) const
{
    return juce::ConsoleApplication::invokeCatchingFailures ([&]
    {
        auto exitCode = 0;

        try
        {
            exitCode = tool (arguments);
        }
        catch (const ToolError& error)
        {
            // Usage text accompanies command-line mistakes only, so a file error stays short.
            const auto withUsage = error.exitCode == ToolError::badCommandLine && usage.isNotEmpty();

            // The framework ends the message with a line break of its own.
            juce::ConsoleApplication::fail (name + ": " + error.what() + (withUsage ? "\n\n" + usage.trimEnd() : juce::String()),
                                            error.exitCode);
        }

        return exitCode;
    });
}
