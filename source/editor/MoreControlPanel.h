#pragma once

#include "editor/CoalescedUpdate.h"
#include "editor/ModePalette.h"
#include "editor/ModeSelector.h"
#include "editor/ParameterSlider.h"
#include "editor/SaturationPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

/** The lower part of the editor in the "MORE CONTROL" layout: the mode selector over a row of
    seven small knobs with captions, each knob attached to its parameter. */
class MoreControlPanel : public juce::Component,
                         private juce::AudioProcessorValueTreeState::Listener
{
public:
    static constexpr int numKnobs = 7;

    using TooltipMouseListener = SaturationPanel::TooltipMouseListener;

    MoreControlPanel (juce::AudioProcessorValueTreeState& state, SaturationPanel* tooltipPanel);
    ~MoreControlPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void setupKnob (ParameterSlider& knob,
                    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>& attachment,
                    const juce::String& parameterID, ParameterSlider::Unit unit);
    void setupLabel (juce::Label& label, const juce::String& caption);
    void updateColours();

    // Members in construction order; the children are public for the editor and the tests.
    juce::AudioProcessorValueTreeState& valueTreeState;
    SaturationPanel* tooltipTarget;

public:
    std::array<ParameterSlider, numKnobs> knobs;
    ModeSelector modeSelector;
    std::array<juce::Label, numKnobs> knobLabels;

private:
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, numKnobs> attachments;
    ModePalette palette;
    std::array<TooltipMouseListener, numKnobs> tooltipListeners;
    bool lastAppliedTheme = false;
    CoalescedUpdate colourUpdate { [this] { updateColours(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MoreControlPanel)
};
