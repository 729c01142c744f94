#pragma once

#include "standalone/PresetTitle.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

/** The framework's standalone window with the factory presets in its options menu, below "Load
    a saved state...", the chosen preset's name in its title (see PresetTitle), and "Undo" and
    "Redo" (also Ctrl+Z and Ctrl+Shift+Z) for the parameter state's changes, a preset being one.
    The menu's other items are the framework's own, handled by the framework.
*/
class StandaloneWindow : public juce::StandaloneFilterWindow
{
public:
    StandaloneWindow (const juce::String& title, juce::Colour backgroundColour, juce::PropertySet* settings);
    ~StandaloneWindow() override;

    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void showOptionsMenu();
    void handleOptionsResult (int result);
    void followProcessor();
    juce::UndoManager* undoManager() const;

    juce::TextButton optionsButton { "Options" };
    std::unique_ptr<PresetTitle> presetTitle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneWindow)
};
