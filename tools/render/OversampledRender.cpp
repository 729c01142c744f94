#include "OversampledRender.h"

#include "ToolError.h"

#include <soxr.h>

namespace
{
// At least twice the most the two resamplers together hold back, at the base rate, for any block
// size and multiple (up to 1900 samples, for blocks of one sample).
constexpr int resamplerBuffering = 4096;

// The output room soxr is given per call beyond what the input asks for.
constexpr size_t outputSlack = 8192;
} // namespace

void OversampledRender::Release::operator() (soxr* resampler) const noexcept
{
    soxr_delete (resampler);
}

OversampledRender::Resampler OversampledRender::makeResampler (double inputRate, double outputRate, int numChannels)
{
    const auto io = soxr_io_spec (SOXR_FLOAT32_S, SOXR_FLOAT32_S);
    const auto quality = soxr_quality_spec (SOXR_VHQ, SOXR_LINEAR_PHASE);
    soxr_error_t error = nullptr;
    Resampler resampler (soxr_create (inputRate, outputRate, static_cast<unsigned> (numChannels), &error, &io, &quality, nullptr));

    if (resampler == nullptr || error != nullptr)
        throw ToolError (juce::String ("cannot resample: ") + soxr_strerror (error), ToolError::badFile);

    return resampler;
}

OversampledRender::OversampledRender (juce::AudioProcessor& processorToRun, int processorDelay, int numChannels,
                                      double sampleRate, int rateMultiple, int blockSize)
    : processor (processorToRun),
      channels (numChannels),
      multiple (rateMultiple),
      highRateBlockSize (rateMultiple * blockSize),
      highRateToCut (processorDelay),
      up (makeResampler (sampleRate, sampleRate * rateMultiple, numChannels)),
      down (makeResampler (sampleRate * rateMultiple, sampleRate, numChannels)),
      highRate (static_cast<size_t> (numChannels)),
      baseRate (static_cast<size_t> (numChannels)),
      chunk (numChannels, highRateBlockSize)
{
    // The delay is whole samples at the base rate: the resamplers' buffering, and the part of a
    // base-rate sample that cutting the processor's delay at the higher rate takes.
    delaySamples = resamplerBuffering + (processorDelay + multiple - 1) / multiple;

    for (auto& channel : baseRate)
        channel.assign (static_cast<size_t> (delaySamples), 0.0f);
}

OversampledRender::~OversampledRender() = default;

void OversampledRender::resample (soxr* resampler, const float* const* input, size_t numSamples,
                                  std::vector<std::vector<float>>& output)
{
    const auto room = numSamples * static_cast<size_t> (multiple) + outputSlack;
    size_t consumed = 0;

    while (true)
    {
        const auto start = output[0].size();

        for (auto& channel : output)
            channel.resize (start + room);

        std::vector<const float*> in;
        std::vector<float*> out;

        for (int channel = 0; channel < channels; ++channel)
        {
            in.push_back (input[channel] + consumed);
            out.push_back (output[static_cast<size_t> (channel)].data() + start);
        }

        size_t used = 0, made = 0;
        const auto error = soxr_process (resampler, in.data(), numSamples - consumed, &used, out.data(), room, &made);

        if (error != nullptr)
            throw ToolError (juce::String ("resampling failed: ") + soxr_strerror (error), ToolError::badFile);

        for (auto& channel : output)
            channel.resize (start + made);

        consumed += used;

        // Done when all the input is taken and the output did not fill its room.
        if (consumed == numSamples && made < room)
            return;
    }
}

void OversampledRender::runProcessor (size_t numSamples)
{
    auto& samples = highRate;

    for (size_t start = 0; start < numSamples; start += static_cast<size_t> (highRateBlockSize))
    {
        const auto length = static_cast<int> (std::min (static_cast<size_t> (highRateBlockSize), numSamples - start));

        for (int channel = 0; channel < channels; ++channel)
            chunk.copyFrom (channel, 0, samples[static_cast<size_t> (channel)].data() + start, length);

        juce::AudioBuffer<float> block (chunk.getArrayOfWritePointers(), channels, 0, length);
        processor.processBlock (block, midi);

        for (int channel = 0; channel < channels; ++channel)
            std::copy_n (chunk.getReadPointer (channel), length, samples[static_cast<size_t> (channel)].data() + start);
    }
}

void OversampledRender::process (juce::AudioBuffer<float>& block)
{
    const auto numSamples = static_cast<size_t> (block.getNumSamples());

    for (auto& channel : highRate)
        channel.clear();

    resample (up.get(), block.getArrayOfReadPointers(), numSamples, highRate);
    const auto made = highRate[0].size();
    runProcessor (made);

    // The processor's own delay is cut at its own rate, where it is whole samples.
    const auto cut = std::min (made, static_cast<size_t> (highRateToCut));
    highRateToCut -= static_cast<int> (cut);

    std::vector<const float*> processed;

    for (const auto& channel : highRate)
        processed.push_back (channel.data() + cut);

    resample (down.get(), processed.data(), made - cut, baseRate);

    if (baseRate[0].size() - baseRateRead < numSamples)
        throw ToolError ("the high-quality render's resamplers fell behind its delay", ToolError::badFile);

    for (int channel = 0; channel < block.getNumChannels(); ++channel)
        block.copyFrom (channel, 0, baseRate[static_cast<size_t> (channel)].data() + baseRateRead, static_cast<int> (numSamples));

    baseRateRead += numSamples;

    // What has been handed out goes once it is most of the buffer, so the buffer stays small.
    if (baseRateRead > baseRate[0].size() / 2)
    {
        for (auto& channel : baseRate)
            channel.erase (channel.begin(), channel.begin() + static_cast<std::ptrdiff_t> (baseRateRead));

        baseRateRead = 0;
    }
}
