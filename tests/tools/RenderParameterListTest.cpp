// --list-params shows every parameter the plug-in has, with its range, default and unit.

#include "RenderToolRunner.h"

#include "core/TindleSaturatorAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Takes the processor's own parameter list as the reference and walks it beside the printed lines,
// so a missing, extra or reordered row fails. A second pass looks up a few IDs in a fixed table to
// pin the wording of units and defaults, which the first pass does not check.
TEST (RenderParameterList, listsEveryParameterInHostOrderWithRangeDefaultAndUnit)
{
    const auto result = render_tool::run ({ "--list-params" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    juce::StringArray lines;
    // Trailing line breaks go first, since an empty last line would upset the count below.
    lines.addLines (result.output.trimEnd());

    TindleSaturatorAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (lines.size(), parameters.size() + 1) << result.output; // a header, then one line each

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
            // Choice rows must show their choices, and switches are left to the table below. A
            // parameter spanning 20 to 20000 must show "20 to 20000".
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

        // The added space stops an ID from matching a longer one that starts the same. With no
        // match, found stays empty and both checks below fail.
        for (const auto& candidate : lines)
            if (candidate.startsWith (juce::String (unit.id) + " "))
                found = candidate;

        EXPECT_TRUE (found.contains (unit.range)) << found;
        EXPECT_TRUE (found.trimEnd().endsWith (unit.defaultValue)) << found;
    }
}
} // namespace
