// What an LV2 host learns of the parameter values. The framework's LV2 client hears values only
// through the processor's parameter callbacks and passes each one to the host on its next run.
#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "support/AudioTestHelpers.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
/** Stands in for the framework's LV2 client: the last value it heard for each parameter. */
struct HeardValues : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { values[index] = value; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::map<int, float> values;
};

std::unique_ptr<TindleSaturatorAudioProcessor> makeProcessor (juce::AudioProcessor::WrapperType format)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (format);
    auto processor = std::make_unique<TindleSaturatorAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

void expectEveryCurrentValue (const HeardValues& heard, juce::AudioProcessor& processor)
{
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (heard.values.size(), static_cast<size_t> (parameters.size()));

    for (auto* parameter : parameters)
    {
        const auto it = heard.values.find (parameter->getParameterIndex());
        ASSERT_NE (it, heard.values.end()) << parameter->getName (100);
        EXPECT_EQ (it->second, parameter->getValue()) << parameter->getName (100);
    }
}

void runMessagesFor (int milliseconds)
{
    testing_support::runMessageLoopFor (milliseconds);
}

void processOneBlock (juce::AudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

// Longer than the announcer's polling interval, with room for a loaded machine.
constexpr int timerWaitMs = 500;
} // namespace

TEST (HostValueAnnouncerTest, lv2HostHearsEveryValueWhenThePluginIsPrepared)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_LV2);
    HeardValues heard;
    processor->addListener (&heard);

    processor->prepareToPlay (48000.0, 64);

    // Defaults included: a host that starts from 0 would otherwise never learn them.
    expectEveryCurrentValue (heard, *processor);
    processor->removeListener (&heard);
}

TEST (HostValueAnnouncerTest, lv2HostHearsEveryValueAfterAStateRestore)
{
    auto source = makeProcessor (juce::AudioProcessor::wrapperType_LV2);
    testing_support::setParameter (*source, ParamIDs::width, 1.5f);
    juce::MemoryBlock state;
    source->getStateInformation (state);

    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_LV2);
    processor->prepareToPlay (48000.0, 64);
    HeardValues heard;
    processor->addListener (&heard);

    processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    expectEveryCurrentValue (heard, *processor);
    EXPECT_FLOAT_EQ (processor->getParameters()[8]->getValue(), 0.75f);
    processor->removeListener (&heard);
}

// A host may run the plug-in once before it reads what the plug-in sends (Ardour does, to measure
// latency); the values are told again once the host runs the plug-in after that.
TEST (HostValueAnnouncerTest, lv2HostHearsEveryValueAgainOnceItRunsThePlugin)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_LV2);
    processor->prepareToPlay (48000.0, 64);
    HeardValues heard;
    processor->addListener (&heard);

    runMessagesFor (timerWaitMs);
    EXPECT_TRUE (heard.values.empty()) << "told again before the host ran the plug-in";

    processOneBlock (*processor);
    runMessagesFor (timerWaitMs);
    expectEveryCurrentValue (heard, *processor);

    heard.values.clear();
    processOneBlock (*processor);
    runMessagesFor (timerWaitMs);
    EXPECT_TRUE (heard.values.empty()) << "told more than once more";
    processor->removeListener (&heard);
}

// Hosts of the other formats ask for values themselves; a callback would look like an edit to them.
TEST (HostValueAnnouncerTest, otherFormatsHearNothingUnchanged)
{
    const juce::AudioProcessor::WrapperType formats[] = { juce::AudioProcessor::wrapperType_VST3,
                                                          juce::AudioProcessor::wrapperType_Standalone,
                                                          juce::AudioProcessor::wrapperType_Undefined };

    for (const auto format : formats)
    {
        auto processor = makeProcessor (format);
        HeardValues heard;
        processor->addListener (&heard);

        juce::MemoryBlock state;
        processor->getStateInformation (state);
        processor->prepareToPlay (48000.0, 64);
        processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        processOneBlock (*processor);
        runMessagesFor (timerWaitMs / 5);

        EXPECT_TRUE (heard.values.empty()) << juce::AudioProcessor::getWrapperTypeDescription (format);
        processor->removeListener (&heard);
    }
}
