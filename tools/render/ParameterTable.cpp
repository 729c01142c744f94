#include "ParameterTable.h"

#include "core/ParameterUnits.h"

namespace
{
juce::String formatNumber (double value)
{
    auto text = juce::String (value, 6);

    // 0.5 arrives as "0.500000" and leaves as "0.5"; 20000 loses its zeros, then its point.
    // Without the check for a point, a plain "20000" would shrink to "2".
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

    // A tiny negative such as -0.0000001 rounds to "-0.000000", which trims to "-0".
    return text == "-0" ? juce::String ("0") : text;
}

juce::String joinAsAlternatives (const juce::StringArray& words)
{
    // A single word would otherwise come out with " or " in front of it.
    if (words.size() < 2)
        return words.joinIntoString ("");

    juce::StringArray allButLast (words);
    allButLast.remove (allButLast.size() - 1);
    return allButLast.joinIntoString (", ") + " or " + words[words.size() - 1];
}
} // namespace

juce::String ParameterTable::unitOf (const juce::String& parameterID)
{
    return ParameterUnits::symbolOf (ParameterUnits::of (parameterID));
}

juce::String ParameterTable::formatValue (const juce::String& parameterID, double value)
{
    const auto unit = unitOf (parameterID);
    return formatNumber (value) + (unit.isEmpty() ? juce::String() : " " + unit);
}

juce::String ParameterTable::describeRange (const juce::RangedAudioParameter& parameter)
{
    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return joinAsAlternatives (choice->choices);

    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return "off or on";

    const auto& range = parameter.getNormalisableRange();
    // The unit is written once, after the upper end.
    return formatNumber (range.start) + " to " + formatValue (parameter.getParameterID(), range.end);
}

juce::String ParameterTable::describeDefault (const juce::RangedAudioParameter& parameter)
{
    const auto normalisedDefault = parameter.getDefaultValue();

    // The default is stored normalised, so it is converted back to an index and rounded: with five
    // choices, 0.5 becomes 2.0 and picks the third text.
    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return choice->choices[juce::roundToInt (parameter.convertFrom0to1 (normalisedDefault))];

    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return normalisedDefault >= 0.5f ? "on" : "off";

    return formatValue (parameter.getParameterID(), parameter.convertFrom0to1 (normalisedDefault));
}

juce::String ParameterTable::list (juce::AudioProcessor& processor)
{
    juce::StringArray lines;
    // These widths must match those of the rows below. Padding does not cut, so a longer text
    // pushes its row's later columns to the right.
    lines.add (juce::String ("ID").paddedRight (' ', 16) + juce::String ("Name").paddedRight (' ', 22)
               + juce::String ("Range").paddedRight (' ', 34) + "Default");

    for (auto* parameter : processor.getParameters())
    {
        // Parameters without a range are left out.
        if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            lines.add (ranged->getParameterID().paddedRight (' ', 16)
                       + ranged->getName (64).paddedRight (' ', 22)
                       + describeRange (*ranged).paddedRight (' ', 34)
                       + describeDefault (*ranged));
    }

    return lines.joinIntoString ("\n") + "\n";
}
