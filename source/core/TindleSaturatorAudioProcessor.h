#pragma once

#include "core/HostValueAnnouncer.h"
#include "core/OrvaneEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The effect as hosts see it: buses, parameters, state and the engine that runs the chain. */
class TindleSaturatorAudioProcessor : public juce::AudioProcessor
{
public:
    TindleSaturatorAudioProcessor();
    ~TindleSaturatorAudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** How many samples late the chain delivers its output after prepareToPlay: the oversampling
        filters' delay, which the dry path matches. Hosts are told 0; offline renders compensate it.
    */
    int getOutputDelaySamples() const noexcept { return engine.getLatencySamples(); }

    /** For an offline render of the whole chain at a multiple of the material's rate (before
        prepareToPlay, at that higher rate): what the chain times in samples rather than seconds
        takes that many samples per base-rate sample. 1, the default, is the plug-in as hosts run it.
    */
    void setRateMultiple (int multiple) noexcept { engine.setRateMultiple (multiple); }

    // The parameter state's tree type and the root tag of the saved state.
    static inline const juce::Identifier stateType { "VELMOR" };

    juce::AudioProcessorValueTreeState apvts;

private:
    void keepValuesMissingFrom (juce::ValueTree& state) const;

    // Handed to the parameter state before it is built; the state only stores the pointer.
    juce::UndoManager undoManager;

    // Declared after the parameter state: its units remove their listeners when destroyed.
    OrvaneEngine engine;

    HostValueAnnouncer hostValueAnnouncer { *this };

    // What the last prepare sized the engine for; a block size of 0 means never prepared.
    int preparedBlockSize = 0;
    int preparedChannels = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TindleSaturatorAudioProcessor)
};
