#pragma once

#include "RenderJob.h"

/** The demo: generated material written to a folder and rendered there through each of the
    five modes, with a table of input and output levels.
*/
class DemoRender
{
public:
    /** The settings every mode's render starts from before the mode is set. */
    static juce::StringArray defaultAssignments();

    /** Writes demo-input.wav and demo-<mode>.wav for each mode into the folder and returns the
        table; throws a ToolError, leaving no partial file.
        The settings must not set the mode: the demo sets it for each render.
    */
    static juce::String run (const juce::File& folder, const RenderJob::Settings& settings,
                             const juce::AudioProcessorValueTreeState& parameters, int parallelJobs);
};
