#include "RenderChain.h"

#include "core/ParamIDs.h"

namespace
{
void useChannelCount (TindleSaturatorAudioProcessor& processor, int channels)
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor.setBusesLayout (layout);
}
} // namespace

RenderChain::RenderChain (const Setup& setup)
{
    if (setup.state.getSize() > 0)
        processor.setStateInformation (setup.state.getData(), static_cast<int> (setup.state.getSize()));

    setup.assignments.applyTo (processor.apvts);

    if (setup.outputDb.has_value())
    {
        auto* output = processor.apvts.getParameter (ParamIDs::output);
        output->setValueNotifyingHost (output->convertTo0to1 (*setup.outputDb));
    }

    useChannelCount (processor, setup.channels);

    const auto rate = setup.sampleRate * setup.rateMultiple;
    const auto blockSize = setup.blockSize * setup.rateMultiple;
    processor.setRateMultiple (setup.rateMultiple);
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    if (setup.rateMultiple > 1)
        oversampled = std::make_unique<OversampledRender> (processor, processor.getOutputDelaySamples(), setup.channels,
                                                           setup.sampleRate, setup.rateMultiple, setup.blockSize);
}

RenderChain::~RenderChain()
{
    oversampled.reset();
    processor.releaseResources();
}

int RenderChain::getDelaySamples() const noexcept
{
    return oversampled != nullptr ? oversampled->getDelaySamples() : processor.getOutputDelaySamples();
}

float RenderChain::getOutputDb() const
{
    return processor.apvts.getRawParameterValue (ParamIDs::output)->load();
}

void RenderChain::process (juce::AudioBuffer<float>& block)
{
    if (oversampled != nullptr)
        oversampled->process (block);
    else
        processor.processBlock (block, midi);
}
