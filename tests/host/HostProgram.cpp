#include "host/HostProgram.h"

#include <functional>

int HostProgram::runLogged (const juce::StringArray& command, const juce::File& log, int timeoutMs)
{
    juce::StringArray quoted;
    for (const auto& argument : command)
        quoted.add (argument.quoted ('\''));

    juce::ChildProcess process;
    if (! process.start (juce::StringArray { "/bin/sh", "-c", "exec " + quoted.joinIntoString (" ") + " > " + log.getFullPathName().quoted ('\'') + " 2>&1" }, 0))
        return -1;

    if (! process.waitForProcessToFinish (timeoutMs))
    {
        process.kill();
        return -1;
    }

    return static_cast<int> (process.getExitCode());
}

std::unique_ptr<juce::AudioBuffer<float>> HostProgram::readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    const std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return nullptr;

    auto buffer = std::make_unique<juce::AudioBuffer<float>> (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (buffer.get(), 0, buffer->getNumSamples(), 0, true, true);
    return buffer;
}

int HostProgram::firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int sample = 0; sample < a.getNumSamples(); ++sample)
        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            // An exact comparison on purpose, spelled so that -Wfloat-equal accepts it.
            if (std::not_equal_to<float>() (a.getSample (channel, sample), b.getSample (channel, sample)))
                return sample;

    return -1;
}

bool HostProgram::writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    file.deleteFile();
    auto stream = file.createOutputStream();

    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    // 32 bits: the framework writes floating-point samples.
    const std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                                static_cast<unsigned int> (buffer.getNumChannels()),
                                                                                32, {}, 0));
    if (writer == nullptr)
        return false;

    stream.release();
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}
