#pragma once

#include "RenderOptions.h"

/** Reads the renderer's command line into its options; a malformed one throws a ToolError. */
class RenderCommandLine
{
public:
    static RenderOptions parse (const juce::StringArray& arguments);

    static juce::String usage();
};
