/*
 * Keeps one ModePalette current and tells its owner when it has been read again. A parameter
 * callback only requests a coalesced update, whereas followTheme reads at once in the caller; both
 * end in update, which stores the new palette before it calls the owner.
 */
#include "editor/PaletteFollower.h"

#include "core/ParamIDs.h"
#include "editor/ModeParameter.h"
#include "editor/TindleLookAndFeel.h"

PaletteFollower::PaletteFollower (juce::AudioProcessorValueTreeState& state, Blend blendToFollow,
                                  std::function<void()> onPaletteChanged)
    : valueTreeState (state),
      blend (blendToFollow),
      paletteChanged (std::move (onPaletteChanged))
{
    valueTreeState.addParameterListener (ParamIDs::saturationMode, this);

    if (blend == Blend::current)
        valueTreeState.addParameterListener (ParamIDs::oddEvenMix, this);
}

PaletteFollower::~PaletteFollower()
{
    valueTreeState.removeParameterListener (ParamIDs::saturationMode, this);
    // Removing a listener that was never added does nothing, so Blend::middle needs no branch
    // here.
    valueTreeState.removeParameterListener (ParamIDs::oddEvenMix, this);
}

void PaletteFollower::update()
{
    // Recorded before the callback and even without a mode, so followTheme does not repeat the
    // reading at every paint.
    themeRead = lightTheme;

    if (const auto current = ModeParameter::currentPalette (valueTreeState, blend == Blend::current))
    {
        palette = *current;
        paletteChanged();
    }
}

void PaletteFollower::followTheme()
{
    if (lightTheme != themeRead)
        update();
}

void PaletteFollower::parameterChanged (const juce::String& parameterID, float)
{
    // The blend moves only BLOOM's colours.
    if (parameterID == ParamIDs::saturationMode || ModeParameter::isBloom (valueTreeState))
        coalescedUpdate.request();
}
