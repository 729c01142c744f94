#include "editor/TindleSaturatorAudioProcessorEditor.h"

#include "core/ParamIDs.h"
#include "editor/ModeParameter.h"

TindleSaturatorAudioProcessorEditor::TindleSaturatorAudioProcessorEditor (TindleSaturatorAudioProcessor& processorToEdit)
    : AudioProcessorEditor (processorToEdit),
      audioProcessor (processorToEdit),
      valueTreeState (audioProcessor.apvts),
      moreControlValue (valueTreeState.getRawParameterValue (ParamIDs::moreControl)),
      saturationPanel (valueTreeState),
      moreControlPanel (valueTreeState, &saturationPanel)
{
    valueTreeState.addParameterListener (ParamIDs::saturationMode, this);
    valueTreeState.addParameterListener (ParamIDs::oddEvenMix, this);

    setLookAndFeel (&lookAndFeel);

    addAndMakeVisible (saturationPanel);
    addAndMakeVisible (moreControlPanel);

    if (showDebugDisplay)
        addAndMakeVisible (debugDisplay);

    // The button's listeners are called in an order that differs between framework versions;
    // its click callback comes after all of them, when the panel has flipped the parameter.
    saturationPanel.moreControlButton.onClick = [this] { updateSize(); };

    updateColours();
    updateSize();
}

TindleSaturatorAudioProcessorEditor::~TindleSaturatorAudioProcessorEditor()
{
    valueTreeState.removeParameterListener (ParamIDs::saturationMode, this);
    valueTreeState.removeParameterListener (ParamIDs::oddEvenMix, this);
    saturationPanel.moreControlButton.onClick = nullptr;
    setLookAndFeel (nullptr);
}

void TindleSaturatorAudioProcessorEditor::updateSize()
{
    const auto width = baseWidth + (showDebugDisplay ? debugDisplayWidth : 0);
    const auto height = baseHeight + (moreControlValue->load() >= 0.5f ? moreControlHeight : 0);
    setSize (width, height);
}

void TindleSaturatorAudioProcessorEditor::resized()
{
    auto width = getWidth();
    const auto height = getHeight();
    auto x = 0;

    if (showDebugDisplay)
    {
        const auto debugWidth = juce::jmin (width, debugDisplayWidth);
        debugDisplay.setBounds (0, 0, debugWidth, height);
        x = debugWidth;
        width -= debugWidth;
    }

    const auto panelHeight = juce::jmin (height, baseHeight);
    saturationPanel.setBounds (x, 0, width, panelHeight);
    moreControlPanel.setBounds (x, panelHeight, width, height - panelHeight);
}

void TindleSaturatorAudioProcessorEditor::paint (juce::Graphics& g)
{
    if (lightTheme != lastAppliedTheme)
    {
        lastAppliedTheme = lightTheme;
        updateColours();
    }

    const auto middle = static_cast<float> (getWidth() / 2);
    g.setGradientFill (juce::ColourGradient (palette.backgroundTop, middle, 0.0f,
                                             palette.backgroundBottom, middle, static_cast<float> (getHeight()), false));
    g.fillAll();
}

void TindleSaturatorAudioProcessorEditor::parameterChanged (const juce::String& parameterID, float)
{
    if (parameterID == ParamIDs::saturationMode
        || (parameterID == ParamIDs::oddEvenMix && ModeParameter::isBloom (valueTreeState)))
        colourUpdate.request();
}

void TindleSaturatorAudioProcessorEditor::updateColours()
{
    const auto current = ModeParameter::currentPalette (valueTreeState, true);

    if (! current.has_value())
        return;

    palette = *current;
    lookAndFeel.setColours (palette.sliderFill, palette.knobFill, palette.text);

    repaint();
    saturationPanel.repaint();
    moreControlPanel.repaint();
}
