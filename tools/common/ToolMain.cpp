#include "ToolMain.h"

#include "NativeText.h"
#include "ToolError.h"

#include <iostream>

ToolMain::ToolMain (const juce::String& programName, int argc, char* argv[]) : name (programName)
{
    for (int i = 1; i < argc; ++i)
        arguments.add (NativeText::fromBytes (argv[i]));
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
            const auto withUsage = error.exitCode == ToolError::badCommandLine && usage.isNotEmpty();

            // Names in the message are printed as the very bytes they were given as.
            const auto message = name + ": " + juce::String::fromUTF8 (error.what())
                                 + (withUsage ? "\n\n" + usage.trimEnd() : juce::String());
            std::cerr << NativeText::toBytes (message) << std::endl;
            exitCode = error.exitCode;
        }

        return exitCode;
    });
}
