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

    filters.initProcessing (spec.maximumBlockSize);

    const auto numChannels = static_cast<int> (spec.numChannels);
    recentInput.setSize (numChannels, keptSamples);
    catchUpBuffer.setSize (numChannels, static_cast<int> (juce::jmin (spec.maximumBlockSize, static_cast<juce::uint32> (keptSamples))));
    reset();
}

void DryPathFilter::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (! isUpToDate)
        catchUp();

    keepInput (context.getInputBlock());

    auto& block = context.getOutputBlock();
    filters.processSamplesUp (context.getInputBlock());
    filters.processSamplesDown (block);
}

void DryPathFilter::reset()
{
    filters.reset();
    recentInput.clear();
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

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* kept = recentInput.getWritePointer (channel);
        std::copy (kept + fresh, kept + keptSamples, kept);
        std::copy_n (block.getChannelPointer (static_cast<size_t> (channel)) + (numSamples - fresh),
                     fresh,
                     kept + keptSamples - fresh);
    }
}

void DryPathFilter::catchUp() noexcept
{
    filters.reset();

    // A filter prepared for empty blocks has no room to run anything.
    const auto chunk = catchUpBuffer.getNumSamples();

    for (int start = 0; chunk > 0 && start < keptSamples; start += chunk)
    {
        const auto length = juce::jmin (chunk, keptSamples - start);

        for (int channel = 0; channel < recentInput.getNumChannels(); ++channel)
            catchUpBuffer.copyFrom (channel, 0, recentInput, channel, start, length);

        auto block = juce::dsp::AudioBlock<float> (catchUpBuffer).getSubBlock (0, static_cast<size_t> (length));
        filters.processSamplesUp (block);
        filters.processSamplesDown (block);
    }

    isUpToDate = true;
}
