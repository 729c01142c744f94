#include "dsp/DryPathFilter.h"

namespace
{
// Inputs kept for catching up. The slowest mode of the filters (a pole at -0.934 at the base
// rate) falls by a factor of 4e-12 over this many samples.
constexpr int keptSamples = 384;
} // namespace

void DryPathFilter::prepare (const juce::dsp::ProcessSpec& spec)
{
    jassert (spec.numChannels <= StereoHalfBandOversampler::maxChannels);

    filters.initProcessingUpAndDownOnly (spec.maximumBlockSize);

    const auto numChannels = static_cast<int> (spec.numChannels);
    recentInput.setSize (numChannels, keptSamples);
    catchUpOutput.setSize (numChannels, keptSamples);
    reset();
}

void DryPathFilter::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (! isUpToDate)
        catchUp();

    keepInput (context.getInputBlock());

    auto& block = context.getOutputBlock();
    filters.processSamplesUpAndDown (context.getInputBlock(), block);
}

void DryPathFilter::reset()
{
    filters.reset();
    recentInput.clear();
    oldest = 0;
    isUpToDate = true;
}

void DryPathFilter::skip (const juce::dsp::AudioBlock<const float>& block) noexcept
{
    keepInput (block);
    isUpToDate = false;
}

void DryPathFilter::keepInput (const juce::dsp::AudioBlock<const float>& block) noexcept
{
    const auto numSamples = static_cast<int> (block.getNumSamples());
    const auto fresh = juce::jmin (numSamples, keptSamples);
    const auto numChannels = juce::jmin (static_cast<int> (block.getNumChannels()), recentInput.getNumChannels());

    // The kept input is a ring: the fresh samples overwrite the oldest, from where they start.
    const auto untilEnd = juce::jmin (fresh, keptSamples - oldest);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* input = block.getChannelPointer (static_cast<size_t> (channel)) + (numSamples - fresh);
        recentInput.copyFrom (channel, oldest, input, untilEnd);
        recentInput.copyFrom (channel, 0, input + untilEnd, fresh - untilEnd);
    }

    oldest = (oldest + fresh) % keptSamples;
}

void DryPathFilter::catchUp() noexcept
{
    filters.reset();

    // Oldest first: from the ring's oldest sample to its end, then from its start.
    const auto numChannels = static_cast<size_t> (recentInput.getNumChannels());
    const auto kept = juce::dsp::AudioBlock<const float> (recentInput).getSubsetChannelBlock (0, numChannels);
    auto output = juce::dsp::AudioBlock<float> (catchUpOutput);
    auto olderPart = output.getSubBlock (0, static_cast<size_t> (keptSamples - oldest));
    auto newerPart = output.getSubBlock (0, static_cast<size_t> (oldest));

    filters.processSamplesUpAndDown (kept.getSubBlock (static_cast<size_t> (oldest)), olderPart);
    filters.processSamplesUpAndDown (kept.getSubBlock (0, static_cast<size_t> (oldest)), newerPart);

    isUpToDate = true;
}
