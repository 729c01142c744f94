#pragma once

#include "editor/CoalescedUpdate.h"
#include "editor/ModePalette.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** The palette of one themed component, kept in step with the saturation mode, the theme and,
    in BLOOM, the odd/even blend; after each new reading it calls its owner back.

    Mode and blend changes arrive as parameter callbacks on whichever thread made them; the
    palette is read again on the message thread. The theme is process-wide and has no
    callback: the owner calls followTheme at the start of its paint, so that a theme switched
    in any editor shows at the next paint. Without a mode to read, the palette stays as it was
    and the owner is not called. Declare it after everything the callback touches: it stops
    listening when it is destroyed.
*/
class PaletteFollower : private juce::AudioProcessorValueTreeState::Listener
{
public:
    /** Which BLOOM colours to follow: those of the current odd/even value, or the middle ones
        whatever the blend (the other modes' colours never depend on it). */
    enum class Blend
    {
        current,
        middle
    };

    PaletteFollower (juce::AudioProcessorValueTreeState& state, Blend blend, std::function<void()> onPaletteChanged);
    ~PaletteFollower() override;

    const ModePalette& current() const noexcept { return palette; }

    /** Reads the palette now and calls the owner back: at the end of the owner's constructor. */
    void update();

    /** Reads the palette again if the theme has changed since it was last read. */
    void followTheme();

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    juce::AudioProcessorValueTreeState& valueTreeState;
    const Blend blend;
    std::function<void()> paletteChanged;
    ModePalette palette;
    bool themeRead = false;
    CoalescedUpdate coalescedUpdate { [this] { update(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PaletteFollower)
};
