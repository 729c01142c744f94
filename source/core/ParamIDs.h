#pragma once

#include <juce_core/juce_core.h>

// The parameter IDs, written out once for the processor, the engine, the DSP units and the editor.
namespace ParamIDs
{
inline const juce::String saturation { "saturation" };
inline const juce::String oddEvenMix { "oddEvenMix" };
inline const juce::String saturationMode { "saturationMode" };
inline const juce::String lowPassFreq { "lowPassFreq" };
inline const juce::String hiPassFreq { "hiPassFreq" };
inline const juce::String mix { "mix" };
inline const juce::String moreControl { "moreControl" };
inline const juce::String tone { "tone" };
inline const juce::String width { "width" };
inline const juce::String analog { "analog" };
inline const juce::String output { "output" };
} // namespace ParamIDs
