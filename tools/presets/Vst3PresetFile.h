#pragma once

#include <juce_core/juce_core.h>

/** A VST3 preset file (.vstpreset) in the SDK's layout: the header with the audio component's
    class ID, the component state as the one data chunk, and the chunk list that locates it.
    A host hands the chunk to the component's setState and the controller's setComponentState.
*/
class Vst3PresetFile
{
public:
    static juce::MemoryBlock create (const juce::MemoryBlock& componentState);

    /** The audio component's class ID in the SDK's 32-hex-digit text form: the one the
        framework's VST3 client registers the component under, formed as it forms it from the
        manufacturer and plug-in codes. */
    static juce::String componentClassID();
};
