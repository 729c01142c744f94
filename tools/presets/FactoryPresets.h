#pragma once

#include <cstddef>
#include <vector>

/** The factory presets built into the programs: names, purposes, the values they set and the
    state block the processor saves for them. The build generates the table from the preset
    source, so it holds plain data and needs nothing of the framework.
*/
class FactoryPresets
{
public:
    struct Value
    {
        const char* parameterID;
        float value;           // in the parameter's own unit
        float normalisedValue; // as hosts see it, 0 to 1
    };

    struct Preset
    {
        const char* name;
        const char* purpose;
        const unsigned char* state;
        std::size_t stateSize;
        const Value* values; // every parameter, in host order
        std::size_t numValues;
    };

    static const std::vector<Preset>& all();
};
