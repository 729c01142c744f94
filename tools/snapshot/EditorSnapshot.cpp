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

// The editor of a fresh processor showing the settings, in their theme for as long as it lives
// (themed components read the theme when they paint).
struct SettingsEditor
{
    explicit SettingsEditor (const SnapshotSettings& settings)
        : theme (settings.lightTheme)
    {
        auto& state = processor.apvts;
        setRealValue (state, ParamIDs::saturationMode, static_cast<float> (settings.mode));
        setRealValue (state, ParamIDs::saturation, settings.saturation);
        setRealValue (state, ParamIDs::oddEvenMix, settings.oddEven);
        setRealValue (state, ParamIDs::moreControl, settings.moreControl ? 1.0f : 0.0f);

        editor.reset (processor.createEditor());
    }

    TindleSaturatorAudioProcessor processor;
    ThemeScope theme;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// A rotary control draws its knob in the largest square its bounds hold.
int knobDiameter (const juce::Component& knob)
{
    return juce::jmin (knob.getWidth(), knob.getHeight());
}

// The largest rotary control of a component's tree: the editor's saturation knob.
juce::Component* findLargestKnob (juce::Component& parent)
{
    juce::Component* largest = nullptr;

    for (auto* child : parent.getChildren())
    {
        auto* candidate = child;
        auto* slider = dynamic_cast<juce::Slider*> (child);

        if (slider == nullptr || ! slider->isRotary())
            candidate = findLargestKnob (*child);

        if (candidate != nullptr && (largest == nullptr || knobDiameter (*candidate) > knobDiameter (*largest)))
            largest = candidate;
    }

    return largest;
}
} // namespace

juce::Image renderEditorSnapshot (const SnapshotSettings& settings)
{
    const SettingsEditor view (settings);
    return view.editor->createComponentSnapshot (view.editor->getLocalBounds());
}

juce::Image renderEditorIcon (const SnapshotSettings& settings, int size)
{
    const SettingsEditor view (settings);
    auto& editor = *view.editor;
    auto* knob = findLargestKnob (editor);

    if (knob == nullptr)
        return {};

    // A square around the knob wide enough to take in its glow and the curve behind it.
    const auto knobArea = editor.getLocalArea (knob, knob->getLocalBounds());
    const auto side = knobDiameter (*knob) * 3 / 2;
    const auto area = juce::Rectangle<int> (side, side).withCentre (knobArea.getCentre()).constrainedWithin (editor.getLocalBounds());

    const auto image = editor.createComponentSnapshot (area, true, static_cast<float> (size) / static_cast<float> (side));
    if (image.getWidth() == size && image.getHeight() == size)
        return image;

    return image.rescaled (size, size, juce::Graphics::highResamplingQuality);
}

bool isImageFileName (const juce::String& name)
{
    const auto extension = juce::File::createFileWithoutCheckingPath (name).getFileExtension().toLowerCase();
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}

bool writeImage (const juce::Image& image, const juce::File& file)
{
    if (! isImageFileName (file.getFileName()) || ! file.deleteFile())
        return false;

    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.95f);
    auto& format = file.hasFileExtension ("png") ? static_cast<juce::ImageFileFormat&> (png) : jpeg;
    return stream.openedOk() && format.writeImageToStream (image, stream);
}

juce::String snapshotFileName (int mode, bool light)
{
    static const juce::StringArray names { "soft", "hard", "warm", "tube", "bloom" };
    return "velmor-" + names[mode] + (light ? "-light" : "-dark") + ".png";
}
