#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/** A tool's command line as a table of options, read in order by one reader.

    Options are matched by their exact spelling: unlike the framework's ArgumentList, no
    "--name=value" forms and no clusters of short options, and every argument is kept as it was
    given, empty or quoted. The first fault throws a ToolError for a malformed command line.
*/
class CommandLine
{
public:
    enum class Takes
    {
        nothing,   // a switch
        value,     // the argument after it
        rest       // every argument after it, one by one, whatever they look like
    };

    struct Option
    {
        juce::StringArray names;  // every spelling, such as "-o" and "--output"
        Takes takes = Takes::nothing;
        std::function<void (const juce::String& value)> apply;  // with an empty value for a switch
    };

    /** The usual kinds of option: a switch that sets a flag, a text, a text added to a list per
        use, a value read by a function, and "--" before arguments that are never options.
    */
    static Option flag (const juce::StringArray& names, bool& field);
    static Option text (const juce::StringArray& names, juce::String& field);
    static Option list (const juce::StringArray& names, juce::StringArray& field);
    static Option value (const juce::StringArray& names, std::function<void (const juce::String& value)> apply);
    static Option endOfOptions (juce::StringArray& field);

    explicit CommandLine (std::vector<Option> optionsToRead);

    /** Reads the arguments: each option's value or values go to it, every other argument to
        otherArgument, told whether it is the last one.
    */
    void read (const juce::StringArray& arguments) const;

    /** The message for an option given last, without its value. */
    std::function<juce::String (const juce::String& option)> missingValue =
        [] (const juce::String& option) { return option + " needs a value"; };

    /** Takes each argument that is neither an option nor an option's value: a file, say, or a
        mistyped option to refuse.
    */
    std::function<void (const juce::String& argument, bool isLast)> otherArgument;

    /** Ends the reading with a malformed-command-line fault. */
    [[noreturn]] static void fail (const juce::String& message);

private:
    const Option* find (const juce::String& argument) const;

    std::vector<Option> options;
};
