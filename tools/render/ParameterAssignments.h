#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

/** "ID=VALUE" settings checked against the effect's parameters once, then applied to any
    number of processors. Values are real values in the parameter's own unit; the choice
    parameter also takes its texts, the switch also on/off.
*/
class ParameterAssignments
{
public:
    ParameterAssignments() = default;

    /** Another name for "analog", the parameter the editor's "Glue" knob sets. */
    static constexpr const char* glueAlias = "glue";

    /** Throws a ToolError naming the fault: an unknown ID (with the valid ones), a value
        outside the range (with the range), an unknown choice text (with the valid texts).
    */
    static ParameterAssignments parse (const juce::StringArray& assignments,
                                       const juce::AudioProcessorValueTreeState& parameters);

    /** Sets each parameter as a host would, in the order given; a later one wins. */
    void applyTo (juce::AudioProcessorValueTreeState& parameters) const;

    bool sets (const juce::String& parameterID) const;

    /** These settings followed by the other's, so that the other's win. */
    ParameterAssignments followedBy (const ParameterAssignments& other) const;

private:
    std::vector<std::pair<juce::String, float>> normalisedValues;
};
