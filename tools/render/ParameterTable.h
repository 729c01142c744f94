#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** How the renderer shows the effect's parameters to people: units, ranges, defaults, the list. */
class ParameterTable
{
public:
    /** The unit a parameter's real value is in ("Hz", "dB"), or empty for plain numbers. */
    static juce::String unitOf (const juce::String& parameterID);

    /** A number without trailing zeros, with the parameter's unit when it has one. */
    static juce::String formatValue (const juce::String& parameterID, double value);

    /** "20 to 20000 Hz", "SOFT, HARD, WARM, TUBE or BLOOM", "off or on". */
    static juce::String describeRange (const juce::RangedAudioParameter& parameter);

    static juce::String describeDefault (const juce::RangedAudioParameter& parameter);

    /** One line per parameter, in host order: ID, name, range and default. */
    static juce::String list (juce::AudioProcessor& processor);
};
