#include "standalone/StandaloneWindow.h"

#include "core/TindleSaturatorAudioProcessor.h"
#include "standalone/FactoryPresetMenu.h"

namespace
{
// The framework's items and their result numbers, as its own menu has them.
enum FrameworkItem
{
    audioSettings = 1,
    saveState,
    loadState,
    resetState,
    undo = 100,
    redo
};

const juce::KeyPress undoKey { 'z', juce::ModifierKeys::commandModifier, 0 };
const juce::KeyPress redoKey { 'z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0 };

juce::PopupMenu::Item itemWithKey (int itemID, const juce::String& text, const juce::KeyPress& key, bool enabled)
{
    juce::PopupMenu::Item item (text);
    item.itemID = itemID;
    item.isEnabled = enabled;
    item.shortcutKeyDescription = key.getTextDescriptionWithIcons();
    return item;
}
} // namespace

StandaloneWindow::StandaloneWindow (const juce::String& title, juce::Colour backgroundColour, juce::PropertySet* settings)
    : StandaloneFilterWindow (title, backgroundColour, settings, false)
{
    // The framework's own options button stays, hidden; this one opens the larger menu.
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Options")
            button->setVisible (false);

    Component::addAndMakeVisible (optionsButton);
    optionsButton.setTriggeredOnMouseDown (true);
    optionsButton.onClick = [this] { showOptionsMenu(); };

    followProcessor();
    resized();
}

StandaloneWindow::~StandaloneWindow()
{
    presetTitle = nullptr;
}

void StandaloneWindow::resized()
{
    StandaloneFilterWindow::resized();
    optionsButton.setBounds (8, 6, 60, juce::jmax (0, getTitleBarHeight() - 8));
}

void StandaloneWindow::showOptionsMenu()
{
    juce::PopupMenu menu;
    menu.addItem (audioSettings, TRANS ("Audio/MIDI Settings..."));
    menu.addSeparator();
    menu.addItem (saveState, TRANS ("Save current state..."));
    menu.addItem (loadState, TRANS ("Load a saved state..."));
    menu.addSubMenu (TRANS ("Load a factory preset"), FactoryPresetMenu::create());
    menu.addSeparator();

    auto* changes = undoManager();
    menu.addItem (itemWithKey (undo, TRANS ("Undo"), undoKey, changes != nullptr && changes->canUndo()));
    menu.addItem (itemWithKey (redo, TRANS ("Redo"), redoKey, changes != nullptr && changes->canRedo()));
    menu.addSeparator();
    menu.addItem (resetState, TRANS ("Reset to default state"));

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (optionsButton),
                        [safeThis = juce::Component::SafePointer<StandaloneWindow> (this)] (int result)
                        {
                            if (safeThis != nullptr && result != 0)
                                safeThis->handleOptionsResult (result);
                        });
}

bool StandaloneWindow::keyPressed (const juce::KeyPress& key)
{
    if (key == undoKey || key == redoKey)
    {
        handleOptionsResult (key == undoKey ? undo : redo);
        return true;
    }

    return StandaloneFilterWindow::keyPressed (key);
}

void StandaloneWindow::handleOptionsResult (int result)
{
    if (result == undo || result == redo)
    {
        if (auto* changes = undoManager())
            result == undo ? changes->undo() : changes->redo();

        return;
    }

    if (result == resetState)
    {
        // The framework makes a new processor; the title follows that one.
        presetTitle = nullptr;
        handleMenuResult (result);
        followProcessor();
        return;
    }

    if (auto* processor = dynamic_cast<TindleSaturatorAudioProcessor*> (getAudioProcessor()))
    {
        if (const auto* preset = FactoryPresetMenu::applyChosen (result, processor->apvts))
        {
            if (presetTitle != nullptr)
                presetTitle->presetChosen (*preset);

            return;
        }
    }

    handleMenuResult (result);
}

juce::UndoManager* StandaloneWindow::undoManager() const
{
    if (auto* processor = dynamic_cast<TindleSaturatorAudioProcessor*> (getAudioProcessor()))
        return processor->apvts.undoManager;

    return nullptr;
}

void StandaloneWindow::followProcessor()
{
    presetTitle = nullptr;
    setName (JucePlugin_Name);

    if (auto* processor = dynamic_cast<TindleSaturatorAudioProcessor*> (getAudioProcessor()))
        presetTitle = std::make_unique<PresetTitle> (JucePlugin_Name, processor->apvts,
                                                     [this] (const juce::String& text) { setName (text); });
}
