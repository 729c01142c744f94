#include "SnapshotCommandLine.h"

#include "CommandLine.h"
#include "ToolError.h"

#include "dsp/SaturationMode.h"

namespace
{
// The order of the rows is significant: a name's position here becomes settings.mode.
const juce::StringArray modeNames = []
{
    juce::StringArray names;

    for (const auto& row : saturationModes)
        names.add (row.name);

    return names;
}();

float readUnitValue (const juce::String& option, const juce::String& text)
{
    // Letting through only digits and a single dot keeps out signs and exponents, so "-0.5" and
    // "1e-1" are refused and no lower bound has to be tested. Without a dot both searches give -1
    // and agree. "1.5" passes the text checks and fails on the upper bound.
    if (! text.containsOnly ("0123456789.") || text.isEmpty() || text.indexOfChar ('.') != text.lastIndexOfChar ('.')
        || text.getFloatValue() > 1.0f)
        CommandLine::fail (option + " needs a number from 0 to 1: " + text);

    return text.getFloatValue();
}

int readMode (const juce::String& name)
{
    // The true makes the search ignore case, so "WARM" finds "warm". The words for theme and
    // layout have to match exactly.
    const auto index = modeNames.indexOf (name, true);

    if (index < 0)
        CommandLine::fail ("unknown mode: " + name);

    return index;
}

// Whether the word is the second of the two the option takes.
bool isSecondWord (const juce::String& word, const juce::String& first, const juce::String& second, const juce::String& fault)
{
    if (! word.equalsIgnoreCase (first) && ! word.equalsIgnoreCase (second))
        CommandLine::fail (fault + ": " + word);

    return word.equalsIgnoreCase (second);
}

// Every argument but --help takes a value, so one given last is missing its value.
void refuse (const juce::String& argument, bool isLast)
{
    if (! isLast)
        CommandLine::fail ("unknown option: " + argument);

    CommandLine::fail (argument.startsWith ("--") ? "missing value after " + argument : "unknown argument: " + argument);
}

SnapshotCommand readCommand (const juce::StringArray& arguments)
{
    SnapshotCommand command;
    auto& settings = command.settings;

    CommandLine commandLine ({
        CommandLine::flag ({ "--help", "-h" }, command.showHelp),
        CommandLine::value ({ "--mode" }, [&] (const juce::String& name) { settings.mode = readMode (name); }),
        CommandLine::value ({ "--theme" },
                            [&] (const juce::String& theme)
                            { settings.lightTheme = isSecondWord (theme, "dark", "light", "theme must be dark or light"); }),
        CommandLine::value ({ "--saturation" },
                            [&] (const juce::String& amount) { settings.saturation = readUnitValue ("--saturation", amount); }),
        CommandLine::value ({ "--odd-even" },
                            [&] (const juce::String& blend) { settings.oddEven = readUnitValue ("--odd-even", blend); }),
        CommandLine::value ({ "--layout" },
                            [&] (const juce::String& layout)
                            { settings.moreControl = isSecondWord (layout, "simple", "more", "layout must be simple or more"); }),
        CommandLine::text ({ "--output" }, command.outputFile),
        CommandLine::text ({ "--all" }, command.allDirectory),
    });
    commandLine.missingValue = [] (const juce::String& option) { return "missing value after " + option; };
    commandLine.otherArgument = refuse;
    commandLine.read (arguments);

    if (! command.showHelp && command.outputFile.isEmpty() == command.allDirectory.isEmpty())
        CommandLine::fail ("give either --output <file.png> or --all <folder>");

    if (command.outputFile.isNotEmpty() && ! isImageFileName (command.outputFile))
        CommandLine::fail ("--output takes a .png, .jpg or .jpeg file name: " + command.outputFile);

    return command;
}
} // namespace

juce::String snapshotUsage()
{
    return "Usage: velmor-snapshot [options] --output <file.png>\n"
           "       velmor-snapshot [options] --all <folder>\n"
           "Renders the VELMOR editor offscreen to PNG or JPEG.\n"
           "  --mode " + modeNames.joinIntoString ("|") + "   saturation mode (default " + modeNames[0] + "; ignored with --all)\n"
           "  --theme dark|light                 colour theme (default dark; ignored with --all)\n"
           "  --saturation <0..1>                saturation amount (default 0.5)\n"
           "  --odd-even <0..1>                  odd/even blend (default 0.5)\n"
           "  --layout simple|more               400 x 400 or 400 x 545 window (default more)\n"
           "  --output <file.png>                write one picture (.jpg or .jpeg: as JPEG)\n"
           "  --all <folder>                     write all five modes in both themes,\n"
           "                                     named velmor-<mode>-<theme>.png\n"
           "  --help                             show this text\n";
}

// Only ToolError is caught; other exceptions pass through to the caller. On success error is left
// as it was.
std::optional<SnapshotCommand> parseSnapshotCommandLine (const juce::StringArray& arguments, juce::String& error)
{
    try
    {
        return readCommand (arguments);
    }
    catch (const ToolError& fault)
    {
        error = fault.what();
        return std::nullopt;
    }
}
