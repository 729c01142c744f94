#include "SnapshotCommandLine.h"

namespace
{
const juce::StringArray modeNames { "SOFT", "HARD", "WARM", "TUBE", "BLOOM" };

std::optional<float> parseUnitValue (const juce::String& text)
{
    if (! text.containsOnly ("0123456789.") || text.isEmpty() || text.indexOfChar ('.') != text.lastIndexOfChar ('.'))
        return std::nullopt;

    const auto value = text.getFloatValue();
    if (value < 0.0f || value > 1.0f)
        return std::nullopt;

    return value;
}
} // namespace

juce::String snapshotUsage()
{
    return "Usage: velmor-snapshot [options] --output <file.png>\n"
           "       velmor-snapshot [options] --all <folder>\n"
           "Renders the VELMOR editor offscreen to PNG.\n"
           "  --mode SOFT|HARD|WARM|TUBE|BLOOM   saturation mode (default SOFT; ignored with --all)\n"
           "  --theme dark|light                 colour theme (default dark; ignored with --all)\n"
           "  --saturation <0..1>                saturation amount (default 0.5)\n"
           "  --odd-even <0..1>                  odd/even blend (default 0.5)\n"
           "  --layout simple|more               400 x 400 or 400 x 545 window (default more)\n"
           "  --output <file.png>                write one picture\n"
           "  --all <folder>                     write all five modes in both themes,\n"
           "                                     named velmor-<mode>-<theme>.png\n"
           "  --help                             show this text\n";
}

std::optional<SnapshotCommand> parseSnapshotCommandLine (const juce::StringArray& arguments, juce::String& error)
{
    SnapshotCommand command;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& option = arguments[i];

        if (option == "--help" || option == "-h")
        {
            command.showHelp = true;
            continue;
        }

        if (i + 1 >= arguments.size())
        {
            error = option.startsWith ("--") ? "missing value after " + option : "unknown argument: " + option;
            return std::nullopt;
        }

        const auto value = arguments[++i];

        if (option == "--mode")
        {
            const auto index = modeNames.indexOf (value, true);
            if (index < 0)
            {
                error = "unknown mode: " + value;
                return std::nullopt;
            }
            command.settings.mode = index;
        }
        else if (option == "--theme")
        {
            if (value != "dark" && value != "light")
            {
                error = "theme must be dark or light: " + value;
                return std::nullopt;
            }
            command.settings.lightTheme = value == "light";
        }
        else if (option == "--saturation" || option == "--odd-even")
        {
            const auto number = parseUnitValue (value);
            if (! number.has_value())
            {
                error = option + " needs a number from 0 to 1: " + value;
                return std::nullopt;
            }
            (option == "--saturation" ? command.settings.saturation : command.settings.oddEven) = *number;
        }
        else if (option == "--layout")
        {
            if (value != "simple" && value != "more")
            {
                error = "layout must be simple or more: " + value;
                return std::nullopt;
            }
            command.settings.moreControl = value == "more";
        }
        else if (option == "--output")
        {
            command.outputFile = value;
        }
        else if (option == "--all")
        {
            command.allDirectory = value;
        }
        else
        {
            error = "unknown option: " + option;
            return std::nullopt;
        }
    }

    if (! command.showHelp && command.outputFile.isEmpty() == command.allDirectory.isEmpty())
    {
        error = "give either --output <file.png> or --all <folder>";
        return std::nullopt;
    }

    return command;
}
