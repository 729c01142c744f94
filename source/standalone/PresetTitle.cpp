#include "standalone/PresetTitle.h"

#include "standalone/FactoryPresetMenu.h"

PresetTitle::PresetTitle (const juce::String& name, juce::AudioProcessorValueTreeState& stateToFollow,
                          std::function<void (const juce::String&)> show)
    : programName (name), state (stateToFollow), showTitle (std::move (show))
{
    for (auto* parameter : state.processor.getParameters())
        parameter->addListener (this);

    // A loaded state replaces the parameter state's tree.
    state.state.addListener (this);
}

PresetTitle::~PresetTitle()
{
    cancelPendingUpdate();
    state.state.removeListener (this);

    for (auto* parameter : state.processor.getParameters())
        parameter->removeListener (this);
}

void PresetTitle::presetChosen (const FactoryPresets::Preset& chosen)
{
    cancelPendingUpdate();
    preset = &chosen;
    modified = false;
    show();
}

juce::String PresetTitle::text() const
{
    if (preset == nullptr)
        return programName;

    return programName + " - " + juce::String::fromUTF8 (preset->name) + (modified ? " (modified)" : "");
}

void PresetTitle::parameterValueChanged (int, float)
{
    if (preset != nullptr && ! modified)
        triggerAsyncUpdate();
}

void PresetTitle::parameterGestureChanged (int, bool) {}

void PresetTitle::valueTreeRedirected (juce::ValueTree&)
{
    cancelPendingUpdate();
    preset = nullptr;
    show();
}

void PresetTitle::handleAsyncUpdate()
{
    if (preset == nullptr || modified || FactoryPresetMenu::holds (*preset, state))
        return;

    modified = true;
    show();
}

void PresetTitle::show()
{
    if (showTitle != nullptr)
        showTitle (text());
}
