#pragma once

#include "core/ParamIDs.h"

#include <array>

/** The unit each parameter's raw value is in, written out once for the editor's controls and
    their accessibility texts and for the command-line tools. The parameters themselves carry no
    unit labels.
*/
namespace ParameterUnits
{
enum class Unit
{
    none,       // a choice or a switch
    proportion, // 0..1 (width 0..2), read as a percentage in the editor
    decibels,
    hertz
};

struct Entry
{
    const juce::String& parameterID;
    Unit unit;
};

inline const std::array<Entry, 11> table { {
    { ParamIDs::saturation, Unit::proportion },
    { ParamIDs::oddEvenMix, Unit::proportion },
    { ParamIDs::saturationMode, Unit::none },
    { ParamIDs::lowPassFreq, Unit::hertz },
    { ParamIDs::hiPassFreq, Unit::hertz },
    { ParamIDs::mix, Unit::proportion },
    { ParamIDs::moreControl, Unit::none },
    { ParamIDs::tone, Unit::decibels },
    { ParamIDs::width, Unit::proportion },
    { ParamIDs::analog, Unit::proportion },
    { ParamIDs::output, Unit::decibels },
} };

inline Unit of (const juce::String& parameterID)
{
    for (const auto& entry : table)
        if (entry.parameterID == parameterID)
            return entry.unit;

    return Unit::none;
}

/** What follows a number in the unit, "dB" or "Hz"; nothing for a proportion or no unit. */
inline const char* symbolOf (Unit unit)
{
    switch (unit)
    {
        case Unit::decibels: return "dB";
        case Unit::hertz: return "Hz";
        case Unit::none:
        case Unit::proportion: break;
    }

    return "";
}
} // namespace ParameterUnits
