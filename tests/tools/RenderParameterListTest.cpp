// --list-params shows every parameter the plug-in has, with its range, default and unit.

#include "RenderToolRunner.h"

#include "core/TindleSaturatorAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
TEST (RenderParameterList, listsEveryParameterInHostOrderWithRangeDefaultAndUnit)
{
    const auto result = render_tool::run ({ "--list-params" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    juce::StringArray lines;
    lines.addLines (result.output.trimEnd());

    TindleSaturatorAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // A header, one line each, then an empty line and the note on the other name "glue".
    ASSERT_EQ (lines.size(), parameters.size() + 3) << result.output;
    EXPECT_TRUE (lines[parameters.size() + 1].isEmpty()) << result.output;
    EXPECT_EQ (lines[parameters.size() + 2], "--set also takes glue for analog, the editor's \"Glue\" knob.");

    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto* parameter = dynamic_cast<const juce::RangedAudioParameter*> (parameters[index]);
        ASSERT_NE (parameter, nullptr);
        const auto& line = lines[index + 1];
        SCOPED_TRACE (line);

        EXPECT_TRUE (line.startsWith (parameter->getParameterID() + " "));
        EXPECT_TRUE (line.contains (parameter->getName (64)));

        if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (parameter))
        {
            for (const auto& text : choice->choices)
                EXPECT_TRUE (line.contains (text));
        }
        else if (dynamic_cast<const juce::AudioParameterBool*> (parameter) == nullptr)
        {
            const auto& range = parameter->getNormalisableRange();
            EXPECT_TRUE (line.contains (juce::String (range.start, 0) + " to " + juce::String (range.end, 0)));
        }
    }

    struct Unit { const char* id; const char* range; const char* defaultValue; };
    const Unit units[] = { { "lowPassFreq", "20 to 20000 Hz", "20000 Hz" }, { "hiPassFreq", "20 to 20000 Hz", "20 Hz" },
                           { "tone", "-12 to 12 dB", "0 dB" }, { "output", "-24 to 24 dB", "0 dB" },
                           { "analog", "0 to 1", "0.15" }, { "moreControl", "off or on", "on" } };

    for (const auto& unit : units)
    {
        juce::String found;

        for (const auto& candidate : lines)
            if (candidate.startsWith (juce::String (unit.id) + " "))
                found = candidate;

        EXPECT_TRUE (found.contains (unit.range)) << found;
        EXPECT_TRUE (found.trimEnd().endsWith (unit.defaultValue)) << found;
    }
}
// "glue" sets the parameter the editor's "Glue" knob shows, in any letter case, like "analog".
TEST (RenderParameterList, glueIsAnotherNameForAnalog)
{
    const juce::TemporaryFile glue (".state"), analog (".state"), untouched (".state");
    const auto save = [] (const juce::String& assignment, const juce::File& file)
    {
        const auto result = render_tool::run ({ "--set", assignment, "--save-state", file.getFullPathName() });
        EXPECT_EQ (result.exitCode, 0) << result.output;
        juce::MemoryBlock state;
        EXPECT_TRUE (file.loadFileAsData (state));
        return state;
    };

    const auto byGlue = save ("Glue=0.7", glue.getFile());
    EXPECT_EQ (byGlue, save ("analog=0.7", analog.getFile()));
    EXPECT_NE (byGlue, save ("analog=0.15", untouched.getFile()));
}

// Every option line of --help leaves two spaces or a new line between the option and its text,
// which the manual page, written from the help, needs to tell them apart.
TEST (RenderParameterList, helpSetsEveryOptionApartFromItsText)
{
    const auto result = render_tool::run ({ "--help" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    juce::StringArray lines;
    lines.addLines (result.output);
    int optionLines = 0;

    for (const auto& line : lines)
    {
        if (! line.startsWith ("  -"))
            continue;

        ++optionLines;

        // Before the first two spaces only the option's names and its value's placeholders
        // (FILE, ID=VALUE, 16|24|32f); a plain lower-case word there is the text run into it.
        juce::StringArray head;
        head.addTokens (line.substring (2).upToFirstOccurrenceOf ("  ", false, false), " ", "");

        for (const auto& word : head)
            EXPECT_FALSE (word.containsOnly ("abcdefghijklmnopqrstuvwxyz")) << "option and text run together: " << line;
    }

    EXPECT_GE (optionLines, 17) << result.output;
}
} // namespace
