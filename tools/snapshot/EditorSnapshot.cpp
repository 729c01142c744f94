#include "EditorSnapshot.h"

#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "editor/TindleLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
void setRealValue (juce::AudioProcessorValueTreeState& state, const juce::String& id, float value)
{
    if (auto* parameter = state.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Puts the theme back however the rendering ends.
struct ThemeScope
{
    explicit ThemeScope (bool theme) : previous (lightTheme) { lightTheme = theme; }
    ~ThemeScope() { lightTheme = previous; }
    bool previous;
};
} // namespace

juce::Image renderEditorSnapshot (const SnapshotSettings& settings)
{
    TindleSaturatorAudioProcessor processor;
    auto& state = processor.apvts;

    setRealValue (state, ParamIDs::saturationMode, static_cast<float> (settings.mode));
    setRealValue (state, ParamIDs::saturation, settings.saturation);
    setRealValue (state, ParamIDs::oddEvenMix, settings.oddEven);
    setRealValue (state, ParamIDs::moreControl, settings.moreControl ? 1.0f : 0.0f);

    const ThemeScope theme (settings.lightTheme);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    return editor->createComponentSnapshot (editor->getLocalBounds());
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    if (! file.deleteFile())
        return false;

    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

juce::String snapshotFileName (int mode, bool light)
{
    static const juce::StringArray names { "soft", "hard", "warm", "tube", "bloom" };
    return "velmor-" + names[mode] + (light ? "-light" : "-dark") + ".png";
}
