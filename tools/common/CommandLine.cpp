/*
 * Walks the arguments once, looks each up in a table of options and runs the function of the one
 * that matches. The factories build entries that hold references to the caller's variables, so
 * those must outlive the reader. `otherArgument` must be set before reading if an argument may
 * match no option, since calling an empty std::function throws.
 */
#include "CommandLine.h"

#include "ToolError.h"

CommandLine::Option CommandLine::flag (const juce::StringArray& names, bool& field)
{
    return { names, Takes::nothing, [&field] (const juce::String&) { field = true; } };
}

// When the option is repeated the last value wins, whereas `list` keeps them all.
CommandLine::Option CommandLine::text (const juce::StringArray& names, juce::String& field)
{
    return { names, Takes::value, [&field] (const juce::String& value) { field = value; } };
}

CommandLine::Option CommandLine::list (const juce::StringArray& names, juce::StringArray& field)
{
    return { names, Takes::value, [&field] (const juce::String& value) { field.add (value); } };
}

CommandLine::Option CommandLine::value (const juce::StringArray& names, std::function<void (const juce::String&)> apply)
{
    return { names, Takes::value, std::move (apply) };
}

CommandLine::Option CommandLine::endOfOptions (juce::StringArray& field)
{
    return { { "--" }, Takes::rest, [&field] (const juce::String& value) { field.add (value); } };
}

CommandLine::CommandLine (std::vector<Option> optionsToRead) : options (std::move (optionsToRead)) {}

// With "-o" taking a value, "-o a.wav b.wav" consumes two arguments in one pass, then reports
// "b.wav" as the last. A value is taken as it stands, even if it spells an option.
void CommandLine::read (const juce::StringArray& arguments) const
{
    for (int index = 0; index < arguments.size(); ++index)
    {
        const auto argument = arguments[index];
        const auto* option = find (argument);
        const auto isLast = index + 1 == arguments.size();

        if (option == nullptr)
            otherArgument (argument, isLast);
        else if (option->takes == Takes::nothing)
            option->apply ({});
        else if (option->takes == Takes::rest)
            while (++index < arguments.size())
                option->apply (arguments[index]);
        else if (isLast)
            fail (missingValue (argument));
        else
            option->apply (arguments[++index]);
    }
}

// Whatever earlier arguments have already stored stays stored.
void CommandLine::fail (const juce::String& message)
{
    throw ToolError (message, ToolError::badCommandLine);
}

// The first entry with the spelling wins; the pointer refers into `options`.
const CommandLine::Option* CommandLine::find (const juce::String& argument) const
{
    for (const auto& option : options)
        if (option.names.contains (argument))
            return &option;

    return nullptr;
}
