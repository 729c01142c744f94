#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>
#include <vector>

/** The factory preset source file, read and checked against the effect's own parameters.

    Each preset is set on a fresh processor as a host would set it, and keeps the state block
    that processor then saves: the very bytes every preset format carries.
*/
class PresetSource
{
public:
    /** What is wrong with the source, as "file:line: message". */
    class Error : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    struct Value
    {
        juce::String parameterID;
        float value = 0.0f;           // in the parameter's own unit
        float normalisedValue = 0.0f; // as hosts see it, 0 to 1
    };

    struct Preset
    {
        juce::String name;
        juce::String purpose;
        juce::MemoryBlock state;   // what the processor's getStateInformation writes
        std::vector<Value> values; // every parameter, in host order
    };

    /** Throws an Error for a malformed source: a line that is neither a name, a purpose nor a
        setting, a missing or repeated name, purpose or setting, a name that cannot be a file name,
        an unknown parameter, or a value outside its parameter's range or between its steps.
    */
    static std::vector<Preset> read (const juce::File& source);

    /** The same for source text, with the given name in its messages. */
    static std::vector<Preset> parse (const juce::String& text, const juce::String& sourceName);
};
