#pragma once

#include "core/TindleSaturatorAudioProcessor.h"
#include "editor/DebugDisplay.h"
#include "editor/FocusOutline.h"
#include "editor/MoreControlPanel.h"
#include "editor/PaletteFollower.h"
#include "editor/SaturationPanel.h"
#include "editor/TindleLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in window: the saturation panel over the more-control panel, 400 x 400 pixels, or
    400 x 545 while the more-control section is open. It keeps the look-and-feel's colours in
    step with the saturation mode and the theme, and outlines the control with the keyboard focus
    once the keyboard is used (see FocusOutline). The panels' component IDs are "saturationPanel"
    and "moreControlPanel"; the outline's is "focusOutline". */
class TindleSaturatorAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit TindleSaturatorAudioProcessorEditor (TindleSaturatorAudioProcessor& processorToEdit);
    ~TindleSaturatorAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void updateColours();
    void updateSize();

    // Members in construction order: the look-and-feel outlives the children that use it, and
    // the saturation panel is built before the more-control panel that points to it.
    bool showDebugDisplay = false;
    int baseWidth = 400;
    int debugDisplayWidth = 200;
    int baseHeight = 400;
    int moreControlHeight = 145;
    TindleLookAndFeel lookAndFeel;
    TindleSaturatorAudioProcessor& audioProcessor;
    juce::AudioProcessorValueTreeState& valueTreeState;
    std::atomic<float>* moreControlValue;
    SaturationPanel saturationPanel;
    MoreControlPanel moreControlPanel;
    stm::DebugDisplay debugDisplay;
    PaletteFollower palette;
    // Last: destroyed first, while the controls it listens to still exist.
    FocusOutline focusOutline { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TindleSaturatorAudioProcessorEditor)
};
