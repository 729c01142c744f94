#include "ParameterAssignments.h"

#include "ParameterTable.h"
#include "ToolError.h"

#include "core/ParamIDs.h"

#include "dsp/ExactlyEqual.h"

#include <cmath>
#include <cstdlib>

namespace
{
[[noreturn]] void fail (const juce::String& message)
{
    throw ToolError (message, ToolError::badCommandLine);
}

bool parseNumber (const juce::String& text, double& number)
{
    const auto trimmed = text.trim().toStdString();

    // Without this, strtod would stop at the start of the empty text, which is also its end, and
    // "tone=" would be read as 0.
    if (trimmed.empty())
        return false;

    char* end = nullptr;
    number = std::strtod (trimmed.c_str(), &end);
    // strtod stops at the first character it cannot use, so "12abc" ends early and is refused. It
    // does accept "inf" and "nan", and turns "1e999" into infinity, hence the finite check.
    return end == trimmed.c_str() + trimmed.size() && std::isfinite (number);
}

// The editor labels "analog" as "Glue", so that name is taken too.
juce::String parameterIDFor (const juce::String& name)
{
    return name.equalsIgnoreCase (ParameterAssignments::glueAlias) ? ParamIDs::analog : name;
}

juce::StringArray parameterIDs (const juce::AudioProcessorValueTreeState& parameters)
{
    juce::StringArray ids;

    for (auto* parameter : parameters.processor.getParameters())
        if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            ids.add (ranged->getParameterID());

    return ids;
}

float choiceValue (const juce::AudioParameterChoice& choice, const juce::String& assignment, const juce::String& text)
{
    // Texts are tried before indices, so a choice whose text happens to be a number is found by
    // that text.
    for (int index = 0; index < choice.choices.size(); ++index)
        if (choice.choices[index].equalsIgnoreCase (text.trim()))
            return choice.convertTo0to1 (static_cast<float> (index));

    double number = 0.0;

    if (! parseNumber (text, number))
        fail ("unknown " + choice.getName (64).toLowerCase() + " \"" + text + "\" in " + assignment
              + ": use " + ParameterTable::describeRange (choice));

    // With five choices, "4" is the last index accepted, while "5", "-1" and "2.5" are refused. An
    // accepted "2" becomes 2 / 4 = 0.5 once normalised.
    if (! stm::exactlyEqual (number, std::floor (number)) || number < 0.0 || number >= choice.choices.size())
        fail (assignment + " is outside its range: use an index from 0 to "
              + juce::String (choice.choices.size() - 1) + " or " + ParameterTable::describeRange (choice));

    return choice.convertTo0to1 (static_cast<float> (number));
}

// Off and on are the two ends of the normalised range, so no conversion is needed. In-between
// numbers such as "0.5" are refused.
float switchValue (const juce::AudioParameterBool& parameter, const juce::String& assignment, const juce::String& text)
{
    const auto word = text.trim().toLowerCase();

    if (word == "on" || word == "true" || word == "1" || word == "yes")
        return 1.0f;
    if (word == "off" || word == "false" || word == "0" || word == "no")
        return 0.0f;

    fail (assignment + " is not a switch value: " + parameter.getParameterID() + " takes on or off");
}

float numberValue (const juce::RangedAudioParameter& parameter, const juce::String& assignment, const juce::String& text)
{
    double number = 0.0;

    if (! parseNumber (text, number))
        fail (assignment + " is not a number: " + parameter.getParameterID() + " takes "
              + ParameterTable::describeRange (parameter));

    const auto& range = parameter.getNormalisableRange();

    // Both ends of the range are allowed. A NaN would slip through these comparisons, which is why
    // parseNumber has to refuse it first.
    if (number < range.start || number > range.end)
        fail (assignment + " is outside its range of " + ParameterTable::describeRange (parameter));

    return parameter.convertTo0to1 (static_cast<float> (number));
}
} // namespace

ParameterAssignments ParameterAssignments::parse (const juce::StringArray& assignments,
                                                  const juce::AudioProcessorValueTreeState& parameters)
{
    ParameterAssignments result;

    for (const auto& assignment : assignments)
    {
        if (! assignment.containsChar ('='))
            fail ("--set takes ID=VALUE, not \"" + assignment + "\"");

        const auto id = parameterIDFor (assignment.upToFirstOccurrenceOf ("=", false, false).trim());
        const auto text = assignment.fromFirstOccurrenceOf ("=", false, false);
        const auto* parameter = parameters.getParameter (id);

        if (parameter == nullptr)
            fail ("unknown parameter \"" + id + "\": valid IDs are " + parameterIDs (parameters).joinIntoString (", "));

        float normalised = 0.0f;

        if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (parameter))
            normalised = choiceValue (*choice, assignment, text);
        else if (const auto* toggle = dynamic_cast<const juce::AudioParameterBool*> (parameter))
            normalised = switchValue (*toggle, assignment, text);
        else
            normalised = numberValue (*parameter, assignment, text);

        result.normalisedValues.emplace_back (id, normalised);
    }

    return result;
}

void ParameterAssignments::applyTo (juce::AudioProcessorValueTreeState& parameters) const
{
    // An ID the target lacks is skipped silently. The values were normalised with the ranges seen
    // by parse(), so the target needs the same ranges for them to mean the same.
    for (const auto& [id, normalised] : normalisedValues)
        if (auto* parameter = parameters.getParameter (id))
            parameter->setValueNotifyingHost (normalised);
}

bool ParameterAssignments::sets (const juce::String& parameterID) const
{
    // True even when the value assigned equals the default.
    return std::any_of (normalisedValues.begin(), normalisedValues.end(),
                        [&] (const auto& entry) { return entry.first == parameterID; });
}

ParameterAssignments ParameterAssignments::followedBy (const ParameterAssignments& other) const
{
    auto combined = *this;
    // Appends to a copy, so neither operand changes.
    combined.normalisedValues.insert (combined.normalisedValues.end(),
                                      other.normalisedValues.begin(), other.normalisedValues.end());
    return combined;
}
