#include "editor/TindleSaturatorAudioProcessorEditor.h"

#include "core/ParamIDs.h"

TindleSaturatorAudioProcessorEditor::TindleSaturatorAudioProcessorEditor (TindleSaturatorAudioProcessor& processorToEdit)
    : AudioProcessorEditor (processorToEdit),
      audioProcessor (processorToEdit),
      valueTreeState (audioProcessor.apvts),
      moreControlValue (valueTreeState.getRawParameterValue (ParamIDs::moreControl)),
      saturationPanel (valueTreeState),
      moreControlPanel (valueTreeState, &saturationPanel),
      palette (valueTreeState, PaletteFollower::Blend::current, [this] { updateColours(); })
{
    saturationPanel.setComponentID ("saturationPanel");
    moreControlPanel.setComponentID ("moreControlPanel");
    focusOutline.setComponentID ("focusOutline");

    setLookAndFeel (&lookAndFeel);

    addAndMakeVisible (saturationPanel);
    addAndMakeVisible (moreControlPanel);

    if (showDebugDisplay)
        addAndMakeVisible (debugDisplay);

    addChildComponent (focusOutline);
    focusOutline.watchControls();

    // The button's listeners are called in an order that differs between framework versions;
    // its click callback comes after all of them, when the panel has flipped the parameter.
    saturationPanel.moreControlButton.onClick = [this] { updateSize(); };

    palette.update();
    updateSize();
}

TindleSaturatorAudioProcessorEditor::~TindleSaturatorAudioProcessorEditor()
{
    // The callback captures this editor, so it is dropped before the members are torn down.
    saturationPanel.moreControlButton.onClick = nullptr;
    // The look-and-feel is a member here, so the editor must let go of it before it is destroyed.
    setLookAndFeel (nullptr);
}

void TindleSaturatorAudioProcessorEditor::updateSize()
{
    const auto width = baseWidth + (showDebugDisplay ? debugDisplayWidth : 0);
    // The parameter counts as on from 0.5: 400 + 145 gives 545 when open.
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
    focusOutline.setBounds (getLocalBounds());
}

void TindleSaturatorAudioProcessorEditor::paint (juce::Graphics& g)
{
    palette.followTheme();

    const auto& colours = palette.current();
    const auto middle = static_cast<float> (getWidth() / 2);
    g.setGradientFill (juce::ColourGradient (colours.backgroundTop, middle, 0.0f,
                                             colours.backgroundBottom, middle, static_cast<float> (getHeight()), false));
    g.fillAll();
}

void TindleSaturatorAudioProcessorEditor::updateColours()
{
    const auto& colours = palette.current();
    lookAndFeel.setColours (colours.sliderFill, colours.knobFill, colours.text);
    focusOutline.setOutlineColour (colours.accent);

    repaint();
    saturationPanel.repaint();
    moreControlPanel.repaint();
}
