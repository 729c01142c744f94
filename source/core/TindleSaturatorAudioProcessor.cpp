#include "core/TindleSaturatorAudioProcessor.h"

#include "core/FiniteFloatParameter.h"
#include "core/FiniteParameter.h"
#include "core/ParamIDs.h"
#include "core/StateReader.h"
#include "dsp/SaturationMode.h"
#include "editor/ThemePreference.h"
#include "editor/TindleSaturatorAudioProcessorEditor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
juce::NormalisableRange<float> makeFrequencyRange()
{
    // The skew that puts 640 Hz at the middle of the control's travel.
    const auto midProportion = static_cast<float> ((640.0 - 20.0) / (20000.0 - 20.0));
    const auto skew = std::log (0.5f) / std::log (midProportion);
    return { 20.0f, 20000.0f, 0.1f, skew, false };
}

// The choices of "saturationMode", in mode order, so that a choice's index is its mode's.
juce::StringArray saturationModeNames()
{
    juce::StringArray names;

    for (const auto& row : saturationModes)
        names.add (row.name);

    return names;
}

juce::ParameterID plainID (const juce::String& id)
{
    return { id, 0 };
}

// The range the framework gives a float parameter made from its minimum, maximum and default alone.
juce::NormalisableRange<float> linearRange (float minimum, float maximum)
{
    return { minimum, maximum, 0.01f };
}

// The number a host's text starts with, as the framework reads it; a text without one, or with
// one that is not finite, gives NaN, which leaves the parameter at its value.
float numberFromText (const juce::String& text)
{
    const auto start = text.getCharPointer().findEndOfWhitespace();
    auto end = start;
    const auto number = juce::CharacterFunctions::readDoubleValue (end);

    if (end == start || ! (std::abs (number) <= std::numeric_limits<float>::max()))
        return std::numeric_limits<float>::quiet_NaN();

    return static_cast<float> (number);
}

std::unique_ptr<juce::RangedAudioParameter> makeFloat (const juce::String& id, const juce::String& name,
                                                       const juce::NormalisableRange<float>& range, float defaultValue)
{
    return std::make_unique<FiniteFloatParameter> (plainID (id), name, range, defaultValue,
                                    juce::AudioParameterFloatAttributes().withValueFromStringFunction (numberFromText));
}

// JUCE 8's parameter state builds each parameter's listener list when its first listener comes
// and gives it the room to notify only on its first notification, which may be the audio
// thread's. One notification of every parameter, here before any host or editor listens, with a
// listener that passes by, leaves every list built and with its room, so that automation on the
// audio thread never allocates, for the listeners there are now and for those an editor adds.
void prepareParameterListenerLists (juce::AudioProcessorValueTreeState& state, juce::AudioProcessor& processor)
{
    struct PassingListener : juce::AudioProcessorValueTreeState::Listener
    {
        void parameterChanged (const juce::String&, float) override {}
    } passing;

    for (auto* parameter : processor.getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            state.addParameterListener (ranged->paramID, &passing);
            ranged->sendValueChangedMessageToListeners (ranged->getValue());
            state.removeParameterListener (ranged->paramID, &passing);
        }
    }
}
} // namespace

TindleSaturatorAudioProcessor::TindleSaturatorAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, &undoManager, stateType, createParameterLayout()),
      engine (apvts, *this)
{
    prepareParameterListenerLists (apvts, *this);
}

TindleSaturatorAudioProcessor::~TindleSaturatorAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout TindleSaturatorAudioProcessor::createParameterLayout()
{
    using Choice = FiniteParameter<juce::AudioParameterChoice, int>;
    using Bool = FiniteParameter<juce::AudioParameterBool, bool>;
    const auto frequencyRange = makeFrequencyRange();

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    parameters.push_back (makeFloat (ParamIDs::saturation, "Saturation", linearRange (0.0f, 1.0f), 0.0f));
    parameters.push_back (makeFloat (ParamIDs::oddEvenMix, "Odd/Even Mix", linearRange (0.0f, 1.0f), 0.0f));
    parameters.push_back (std::make_unique<Choice> (plainID (ParamIDs::saturationMode),
                                                    "Saturation Mode",
                                                    saturationModeNames(),
                                                    0));
    parameters.push_back (makeFloat (ParamIDs::lowPassFreq, "Low Pass Frequency", frequencyRange, 20000.0f));
    parameters.push_back (makeFloat (ParamIDs::hiPassFreq, "High Pass Frequency", frequencyRange, 20.0f));
    parameters.push_back (makeFloat (ParamIDs::mix, "Mix", linearRange (0.0f, 1.0f), 1.0f));
    parameters.push_back (std::make_unique<Bool> (plainID (ParamIDs::moreControl), "More Control", true));
    parameters.push_back (makeFloat (ParamIDs::tone, "Tone", linearRange (-12.0f, 12.0f), 0.0f));
    parameters.push_back (makeFloat (ParamIDs::width, "Width", linearRange (0.0f, 2.0f), 1.0f));
    parameters.push_back (makeFloat (ParamIDs::analog, "Analog", linearRange (0.0f, 1.0f), 0.15f));
    parameters.push_back (makeFloat (ParamIDs::output, "Output", linearRange (-24.0f, 24.0f), 0.0f));

    return { std::make_move_iterator (parameters.begin()), std::make_move_iterator (parameters.end()) };
}

const juce::String TindleSaturatorAudioProcessor::getName() const
{
    return "VELMOR";
}

void TindleSaturatorAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A host announcing blocks of 0 samples still gets processed, one sample at a time.
    preparedBlockSize = juce::jmax (1, samplesPerBlock);
    preparedChannels = getTotalNumInputChannels();

    const juce::dsp::ProcessSpec spec { sampleRate,
                                        static_cast<juce::uint32> (preparedBlockSize),
                                        static_cast<juce::uint32> (preparedChannels) };
    engine.prepare (spec);

    // The dry path is delay-compensated inside the engine, so the host sees no latency.
    setLatencySamples (0);
    hostValueAnnouncer.announce();
}

void TindleSaturatorAudioProcessor::releaseResources()
{
}

void TindleSaturatorAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    hostValueAnnouncer.blockProcessed();

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    // Until the first prepare the engine has no filters or buffers to run with.
    if (preparedBlockSize == 0)
    {
        buffer.clear();
        return;
    }

    // The engine is sized for the prepared channels and block length; some hosts send longer
    // blocks (offline bounces, some drivers), which run as consecutive blocks of the prepared size.
    const auto numSamples = static_cast<size_t> (buffer.getNumSamples());
    const juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(),
                                              static_cast<size_t> (juce::jmin (buffer.getNumChannels(), preparedChannels)),
                                              numSamples);
    const auto chunkSize = static_cast<size_t> (preparedBlockSize);

    for (size_t start = 0; start < numSamples; start += chunkSize)
    {
        auto chunk = block.getSubBlock (start, juce::jmin (chunkSize, numSamples - start));
        engine.process (juce::dsp::ProcessContextReplacing<float> (chunk));
    }
}

double TindleSaturatorAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool TindleSaturatorAudioProcessor::acceptsMidi() const { return false; }
bool TindleSaturatorAudioProcessor::producesMidi() const { return false; }
bool TindleSaturatorAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* TindleSaturatorAudioProcessor::createEditor()
{
    return new TindleSaturatorAudioProcessorEditor (*this);
}

bool TindleSaturatorAudioProcessor::hasEditor() const { return true; }

int TindleSaturatorAudioProcessor::getNumPrograms() { return 1; }
int TindleSaturatorAudioProcessor::getCurrentProgram() { return 0; }
void TindleSaturatorAudioProcessor::setCurrentProgram (int) {}
const juce::String TindleSaturatorAudioProcessor::getProgramName (int) { return {}; }
void TindleSaturatorAudioProcessor::changeProgramName (int, const juce::String&) {}

void TindleSaturatorAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = apvts.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void TindleSaturatorAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto state = StateReader::read (data, sizeInBytes).state;

    if (! state.isValid())
        return;

    keepValuesMissingFrom (state);
    apvts.replaceState (state);
    hostValueAnnouncer.announce();
}

void TindleSaturatorAudioProcessor::keepValuesMissingFrom (juce::ValueTree& state) const
{
    // The parameter state resets a parameter without a child to its default; a state saved
    // before a parameter existed must leave that parameter as it is instead.
    static const juce::Identifier paramType { "PARAM" }, idProperty { "id" }, valueProperty { "value" };

    for (auto* parameter : getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;

        const auto hasChild = std::any_of (state.begin(), state.end(), [&] (const juce::ValueTree& child)
                                           { return child.hasType (paramType) && child[idProperty].toString() == ranged->paramID; });

        if (! hasChild)
            state.appendChild (juce::ValueTree (paramType, { { idProperty, ranged->paramID },
                                                             { valueProperty, ranged->convertFrom0to1 (ranged->getValue()) } }),
                               nullptr);
    }
}

bool TindleSaturatorAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

// Every deliverable makes its processors here: the first one in a process brings the theme the
// user chose last, before any window opens.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    ThemePreference::applyStoredOnce();
    return new TindleSaturatorAudioProcessor();
}
