#pragma once

#include "FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** The standalone window's title: the program's name, then the factory preset last chosen, until
    a control moves away from it ("(modified)") or another state replaces it. Message thread only;
    parameter changes from elsewhere are looked at on the message thread.
*/
class PresetTitle : private juce::AudioProcessorParameter::Listener,
                    private juce::ValueTree::Listener,
                    private juce::AsyncUpdater
{
public:
    PresetTitle (const juce::String& programName, juce::AudioProcessorValueTreeState& state,
                 std::function<void (const juce::String&)> showTitle);
    ~PresetTitle() override;

    /** After the preset was applied to the state. */
    void presetChosen (const FactoryPresets::Preset& preset);

    juce::String text() const;

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;
    void handleAsyncUpdate() override;
    void show();

    const juce::String programName;
    juce::AudioProcessorValueTreeState& state;
    std::function<void (const juce::String&)> showTitle;
    const FactoryPresets::Preset* preset = nullptr;
    bool modified = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetTitle)
};
