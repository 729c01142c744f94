/*
 * Loads a built plug-in module through JUCE's VST3 or LV2 hosting and drives it for the tests. The
 * constructor picks the format object and the file or URI that names the plug-in; describe() looks
 * that name up, and create() turns the single description found into an instance. The free
 * functions set parameters, push audio through processBlock() and measure the result. A value set
 * with setFromHost() needs a processSilence() before it is read back or saved.
 */
#include "BuiltPlugin.h"

#include <cmath>

namespace host_testing
{
const char* formatName (PluginFormatKind kind)
{
    return kind == PluginFormatKind::vst3 ? "VST3" : "LV2";
}

std::string testName (const testing::TestParamInfo<PluginFormatKind>& format)
{
    return formatName (format.param);
}

BuiltPlugin::BuiltPlugin (PluginFormatKind formatKind)
    : kind (formatKind)
{
    if (kind == PluginFormatKind::vst3)
    {
        format = std::make_unique<juce::VST3PluginFormat>();
        fileOrIdentifier = VELMOR_VST3_BUNDLE;
        return;
    }

    // An LV2 host finds plug-ins by URI among the bundles of its search path: the folder that
    // holds the built bundle.
    format = std::make_unique<juce::LV2PluginFormat>();
    const auto bundleFolder = juce::File (VELMOR_LV2_BUNDLE).getParentDirectory();
    // The returned list is dropped: the scan is run so that the LV2 host knows the bundle before
    // describe() asks for its URI.
    format->searchPathsForPlugins (juce::FileSearchPath (bundleFolder.getFullPathName()), false, false);
    fileOrIdentifier = VELMOR_LV2_URI;
}

std::vector<juce::PluginDescription> BuiltPlugin::describe()
{
    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, fileOrIdentifier);

    std::vector<juce::PluginDescription> descriptions;

    // The array owns its descriptions and deletes them on return, so they are copied out by value.
    for (const auto* description : found)
        descriptions.push_back (*description);

    return descriptions;
}

std::unique_ptr<juce::AudioPluginInstance> BuiltPlugin::create (double sampleRate, int blockSize)
{
    const auto descriptions = describe();

    // front() needs an entry, and with two or more the choice would be arbitrary, so any count but
    // 1 gives nullptr.
    if (descriptions.size() != 1)
    {
        ADD_FAILURE() << formatName (kind) << " module offers " << descriptions.size() << " plug-ins";
        return nullptr;
    }

    juce::String error;
    auto instance = format->createInstanceFromDescription (descriptions.front(), sampleRate, blockSize, error);

    // ADD_FAILURE does not leave the function: the caller still receives nullptr and has to check
    // for it.
    if (instance == nullptr)
        ADD_FAILURE() << formatName (kind) << " instance not created: " << error;

    return instance;
}

juce::MemoryBlock BuiltPlugin::wrapProcessorState (juce::AudioPluginInstance& instance,
                                                   const juce::MemoryBlock& processorState) const
{
    juce::MemoryBlock wrapped;

    if (kind == PluginFormatKind::vst3)
    {
        // The framework's VST3 host keeps the component's own bytes, base64-encoded, in this tree.
        juce::XmlElement hostState ("VST3PluginState");
        hostState.createNewChildElement ("IComponent")->addTextElement (processorState.toBase64Encoding());
        juce::AudioProcessor::copyXmlToBinary (hostState, wrapped);
        return wrapped;
    }

    // The framework's LV2 host keeps a Turtle document in which the plug-in's own state is one
    // string property; swap that string for the given bytes in the plug-in's encoding.
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    const auto text = hostState.toString();
    const auto property = text.indexOf ("StateString>");
    const auto open = text.indexOfChar (property, '"');
    const auto close = text.indexOfChar (open + 1, '"');

    if (property < 0 || open < 0 || close < 0)
    {
        ADD_FAILURE() << "no plug-in state string in the LV2 host state";
        return wrapped;
    }

    // Both quotes stay. In StateString> "abc" the quotes are at 13 and 17: the first part ends
    // after index 13, the last starts at 17, and only abc is replaced.
    const auto replaced = text.substring (0, open + 1) + processorState.toBase64Encoding() + text.substring (close);
    wrapped.append (replaced.toRawUTF8(), replaced.getNumBytesAsUTF8());
    return wrapped;
}

std::vector<juce::AudioProcessorParameter*> effectParameters (juce::AudioPluginInstance& instance)
{
    std::vector<juce::AudioProcessorParameter*> parameters;

    for (auto* parameter : instance.getParameters())
        if (parameter != instance.getBypassParameter())
            parameters.push_back (parameter);

    return parameters;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;

    return nullptr;
}

void setFromHost (juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}

void processSilence (juce::AudioPluginInstance& instance, int numBlocks)
{
    // processBlock() works in place, so one buffer has to hold the larger of the input and output
    // sides.
    const auto numChannels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (numChannels, 512);
    juce::MidiBuffer midi;

    for (auto block = 0; block < numBlocks; ++block)
    {
        // The previous block's output is still in the buffer and would otherwise be fed back in as
        // input.
        buffer.clear();
        instance.processBlock (buffer, midi);
    }
}

void processInBlocks (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer, int blockSize)
{
    juce::MidiBuffer midi;

    for (auto start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, buffer.getNumSamples() - start);
        // This buffer refers to the caller's samples from start on, so the output lands in place.
        // The last block may be shorter: 48000 samples in blocks of 512 end with one of 384. A
        // blockSize of 0 would never advance.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        midi.clear();
        instance.processBlock (block, midi);
    }
}

juce::AudioBuffer<float> makeSine (int numChannels, int numSamples, double frequency, double sampleRate, float amplitude)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (auto i = 0; i < numSamples; ++i)
    {
        const auto value = amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));

        for (auto channel = 0; channel < numChannels; ++channel)
            buffer.setSample (channel, i, value);
    }

    return buffer;
}

double amplitudeAt (const float* samples, int numSamples, double frequency, double sampleRate)
{
    double re = 0.0;
    double im = 0.0;

    for (auto i = 0; i < numSamples; ++i)
    {
        const auto phase = juce::MathConstants<double>::twoPi * frequency * i / sampleRate;
        re += samples[i] * std::cos (phase);
        im -= samples[i] * std::sin (phase);
    }

    // Over whole periods a sine of amplitude A sums to A * numSamples / 2, which the factor 2 /
    // numSamples undoes: 0.5 over 4800 samples sums to 1200 and gives 0.5. A range with a broken
    // period leaks other frequencies into the result.
    return 2.0 * std::sqrt (re * re + im * im) / numSamples;
}
} // namespace host_testing
