#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Reads a saved state block (the framework's 8-byte header, then the XML text) as hosts,
    the standalone program and the renderer hand it over, and refuses any block that the
    framework's XML reader could not read safely and quickly.

    An accepted block gives the parameter state's tree with nothing but what a state is:
    one "PARAM" child per known parameter, with its "id" and a finite "value". Everything
    else in the block (unknown children, nested elements, other attributes) is dropped,
    so a restored state saves as cleanly as a fresh one.
*/
class StateReader
{
public:
    struct Result
    {
        // Valid only when the block was accepted.
        juce::ValueTree state;
        // Why the block was refused, in a few lower-case words; empty when it was accepted.
        juce::String refusal;
    };

    static Result read (const void* data, int sizeInBytes);
};
