#include "PluginUnderTest.h"

#include <chrono>
#include <cmath>

namespace
{
// -6 dBFS peak: loud enough to drive a saturator, with headroom for its gain.
constexpr float noisePeak = 0.5f;
constexpr double noiseSeconds = 1.0;
constexpr int noiseSeed = 0x4e4f4953;

// Stereo in and out where the plug-in takes it; otherwise its own main layout.
void chooseLayout (juce::AudioPluginInstance& plugin)
{
    plugin.enableAllBuses();

    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());

    if (plugin.getBusCount (true) == 1 && plugin.getBusCount (false) == 1)
        plugin.setBusesLayout (stereo);
}
} // namespace

PluginUnderTest::PluginUnderTest (std::unique_ptr<juce::AudioPluginInstance> pluginToMeasure, double rate, int samplesPerBlock)
    : sampleRate (rate), blockSize (samplesPerBlock)
{
    chooseLayout (*pluginToMeasure);

    inputChannels = pluginToMeasure->getTotalNumInputChannels();
    outputChannels = pluginToMeasure->getTotalNumOutputChannels();

    noise.setSize (2, static_cast<int> (noiseSeconds * sampleRate));
    juce::Random random (noiseSeed);

    for (int channel = 0; channel < noise.getNumChannels(); ++channel)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (channel, i, noisePeak * (2.0f * random.nextFloat() - 1.0f));

    block.setSize (juce::jmax (inputChannels, outputChannels, 1), blockSize);

    prepare (*pluginToMeasure);
    instances.push_back ({ std::move (pluginToMeasure), ParameterSweep ({}) });
}

PluginUnderTest::~PluginUnderTest()
{
    for (auto& instance : instances)
        instance.plugin->releaseResources();
}

juce::AudioPluginInstance& PluginUnderTest::addInstance (std::unique_ptr<juce::AudioPluginInstance> plugin)
{
    chooseLayout (*plugin);
    prepare (*plugin);
    instances.push_back ({ std::move (plugin), ParameterSweep ({}) });
    return *instances.back().plugin;
}

void PluginUnderTest::prepare (juce::AudioPluginInstance& plugin)
{
    plugin.setNonRealtime (false);
    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);
}

void PluginUnderTest::moveEveryBlock (const std::vector<int>& parameterIndices)
{
    for (auto& instance : instances)
    {
        const auto& parameters = instance.plugin->getParameters();
        std::vector<juce::AudioProcessorParameter*> moving;

        for (const auto index : parameterIndices)
            moving.push_back (parameters[index]);

        instance.sweep = ParameterSweep (std::move (moving));
    }
}

double PluginUnderTest::process (double seconds)
{
    return processInstances (seconds, instances.size());
}

double PluginUnderTest::processFirstAlone (double seconds)
{
    return processInstances (seconds, 1);
}

void PluginUnderTest::fillBlock()
{
    // Noise is copied in outside the timed call; wrapping round the buffer keeps it endless.
    block.clear();

    for (int channel = 0; channel < juce::jmin (inputChannels, 2); ++channel)
    {
        for (int copied = 0; copied < blockSize;)
        {
            const auto readPosition = (noisePosition + copied) % noise.getNumSamples();
            const auto chunk = juce::jmin (blockSize - copied, noise.getNumSamples() - readPosition);
            block.copyFrom (channel, copied, noise, channel, readPosition, chunk);
            copied += chunk;
        }
    }

    midi.clear();
}

void PluginUnderTest::checkOutput()
{
    for (int channel = 0; channel < outputChannels; ++channel)
    {
        const auto* samples = block.getReadPointer (channel);

        for (int i = 0; i < blockSize; ++i)
        {
            allFinite = allFinite && std::isfinite (samples[i]);
            outputPeak = std::max (outputPeak, std::abs (samples[i]));
        }
    }
}

double PluginUnderTest::processInstances (double seconds, size_t count)
{
    using Clock = std::chrono::steady_clock;

    const auto totalSamples = static_cast<juce::int64> (seconds * sampleRate);
    Clock::duration inside {};

    for (juce::int64 done = 0; done < totalSamples; done += blockSize)
    {
        // Every instance hears the same block of noise, as tracks of one recording would.
        for (size_t index = 0; index < count; ++index)
        {
            auto& instance = instances[index];
            fillBlock();
            instance.sweep.nextBlock();

            const auto start = Clock::now();
            instance.plugin->processBlock (block, midi);
            inside += Clock::now() - start;

            checkOutput();
        }

        noisePosition = (noisePosition + blockSize) % noise.getNumSamples();
    }

    const auto blocks = (totalSamples + blockSize - 1) / blockSize;
    const auto audioSeconds = static_cast<double> (blocks * blockSize * static_cast<juce::int64> (count)) / sampleRate;
    const auto spentSeconds = std::chrono::duration<double> (inside).count();
    return spentSeconds > 0.0 ? audioSeconds / spentSeconds : 0.0;
}
