/*
 * Feeds a plug-in repeatable noise block by block and adds up the time spent inside its processing
 * calls. Construction settles the bus layout, sizes the buffers from it and prepares the plug-in;
 * destruction releases its resources. Successive process calls continue through the noise where
 * the last one stopped, and the peak and finiteness results accumulate without being reset.
 */
#include "PluginUnderTest.h"

#include <chrono>
#include <cmath>

namespace
{
// -6 dBFS peak: loud enough to drive a saturator, with headroom for its gain.
constexpr float noisePeak = 0.5f;
constexpr double noiseSeconds = 1.0;
// A fixed seed gives each instance the same noise at a given sample rate, which keeps results
// comparable.
constexpr int noiseSeed = 0x4e4f4953;
} // namespace

PluginUnderTest::PluginUnderTest (std::unique_ptr<juce::AudioPluginInstance> pluginToMeasure, double rate, int samplesPerBlock)
    : plugin (std::move (pluginToMeasure)), sampleRate (rate), blockSize (samplesPerBlock)
{
    // The layout decides the channel counts, so it has to be settled before they are read.
    chooseLayout();

    inputChannels = plugin->getTotalNumInputChannels();
    outputChannels = plugin->getTotalNumOutputChannels();

    noise.setSize (2, static_cast<int> (noiseSeconds * sampleRate));
    juce::Random random (noiseSeed);

    // Maps random values from 0 up to 1 onto -0.5 up to 0.5: 0.75 becomes 0.25.
    for (int channel = 0; channel < noise.getNumChannels(); ++channel)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (channel, i, noisePeak * (2.0f * random.nextFloat() - 1.0f));

    // The plug-in reads and writes the same buffer, so the larger channel count decides: 2 in and
    // 6 out need 6.
    block.setSize (juce::jmax (inputChannels, outputChannels, 1), blockSize);

    plugin->setNonRealtime (false);
    plugin->setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin->prepareToPlay (sampleRate, blockSize);
}

PluginUnderTest::~PluginUnderTest()
{
    plugin->releaseResources();
}

void PluginUnderTest::chooseLayout()
{
    // Stereo in and out where the plug-in takes it; otherwise its own main layout.
    plugin->enableAllBuses();

    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());

    if (plugin->getBusCount (true) == 1 && plugin->getBusCount (false) == 1)
        plugin->setBusesLayout (stereo);
}

double PluginUnderTest::process (double seconds)
{
    using Clock = std::chrono::steady_clock;

    const auto totalSamples = static_cast<juce::int64> (seconds * sampleRate);
    Clock::duration inside {};

    for (juce::int64 done = 0; done < totalSamples; done += blockSize)
    {
        // Noise is copied in outside the timed call; wrapping round the buffer keeps it endless.
        block.clear();

        // The noise has two channels; further inputs stay silent from the clear above.
        for (int channel = 0; channel < juce::jmin (inputChannels, 2); ++channel)
        {
            for (int copied = 0; copied < blockSize;)
            {
                // With 48000 noise samples, position 47900 and a block of 512, the first chunk is
                // 100 samples and the second takes 412 from the start.
                const auto readPosition = (noisePosition + copied) % noise.getNumSamples();
                const auto chunk = juce::jmin (blockSize - copied, noise.getNumSamples() - readPosition);
                block.copyFrom (channel, copied, noise, channel, readPosition, chunk);
                copied += chunk;
            }
        }

        noisePosition = (noisePosition + blockSize) % noise.getNumSamples();
        // Removes events the plug-in may have left in the buffer during the previous block.
        midi.clear();

        const auto start = Clock::now();
        plugin->processBlock (block, midi);
        inside += Clock::now() - start;

        for (int channel = 0; channel < outputChannels; ++channel)
        {
            const auto* samples = block.getReadPointer (channel);

            for (int i = 0; i < blockSize; ++i)
            {
                allFinite = allFinite && std::isfinite (samples[i]);
                // A NaN leaves the peak unchanged, because std::max keeps its first argument when
                // the comparison is false; `allFinite` records it instead.
                outputPeak = std::max (outputPeak, std::abs (samples[i]));
            }
        }
    }

    // Counts the audio actually processed: one second at 48000 Hz in blocks of 512 is 94 blocks,
    // or 48128 samples.
    const auto blocks = (totalSamples + blockSize - 1) / blockSize;
    const auto audioSeconds = static_cast<double> (blocks * blockSize) / sampleRate;
    const auto spentSeconds = std::chrono::duration<double> (inside).count();
    // Zero stands for no measurable time, as when no block was run.
    return spentSeconds > 0.0 ? audioSeconds / spentSeconds : 0.0;
}
