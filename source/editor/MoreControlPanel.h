#pragma once

#include "editor/ModeSelector.h"
#include "editor/PaletteFollower.h"
#include "editor/ParameterSlider.h"
#include "editor/SaturationPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

/** The lower part of the editor in the "MORE CONTROL" layout: the mode selector over a row of
    seven small knobs with captions, each knob attached to its parameter. Each knob's component
    ID is its parameter's ID, and its caption's that ID followed by "Caption"; the mode
    selector's is "modeSelector". */
class MoreControlPanel : public juce::Component
{
public:
    static constexpr int numKnobs = 7;

    using TooltipMouseListener = SaturationPanel::TooltipMouseListener;

    MoreControlPanel (juce::AudioProcessorValueTreeState& state, SaturationPanel* tooltipPanel);
    ~MoreControlPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void setupKnob (ParameterSlider& knob,
                    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>& attachment,
                    const juce::String& parameterID);
    void setupLabel (juce::Label& label, const juce::String& caption, const juce::String& labelID);
    void updateColours();

    juce::AudioProcessorValueTreeState& valueTreeState;
    SaturationPanel* tooltipTarget;
    std::array<ParameterSlider, numKnobs> knobs;
    ModeSelector modeSelector;
    std::array<juce::Label, numKnobs> knobLabels;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, numKnobs> attachments;
    std::array<TooltipMouseListener, numKnobs> tooltipListeners;
    PaletteFollower palette;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MoreControlPanel)
};
