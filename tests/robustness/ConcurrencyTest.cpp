// A host saving and restoring the state on one thread while its audio thread plays and automates.
#include "robustness/RobustnessHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;
// About forty seconds of audio: long enough for many save and restore rounds to overlap it.
constexpr int numBlocks = 15000;

TEST (ConcurrencyTest, savingAndRestoringWhileAutomatedAudioPlaysStaysConsistent)
{
    TindleSaturatorAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);

    juce::MemoryBlock savedState;
    robustness::setColouredSound (processor);
    processor.getStateInformation (savedState);

    std::atomic<bool> audioDone { false };
    std::atomic<int> restores { 0 };
    bool outputFinite = true;

    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto& parameters = processor.getParameters();

        for (int block = 0; block < numBlocks; ++block)
        {
            // Host automation: one parameter moves at the start of every block, as a host applies it.
            auto* parameter = parameters[block % parameters.size()];
            parameter->setValueNotifyingHost (static_cast<float> ((block * 37) % 101) / 100.0f);

            const auto signal = robustness::makeStereoSignal (blockSize, sampleRate);
            buffer.makeCopyOf (signal, true);
            processor.processBlock (buffer, midi);
            outputFinite = outputFinite && robustness::allFinite (buffer);
        }

        audioDone = true;
    });

    // Until the audio has played its blocks, and at least a few times even on a fast machine.
    while (! audioDone || restores < 20)
    {
        juce::MemoryBlock current;
        processor.getStateInformation (current);
        EXPECT_GT (current.getSize(), 8u);

        const auto& restoreFrom = (restores % 2 == 0) ? savedState : current;
        processor.setStateInformation (restoreFrom.getData(), static_cast<int> (restoreFrom.getSize()));
        ++restores;
    }

    audioThread.join();

    EXPECT_TRUE (outputFinite);
    for (auto* parameter : processor.getParameters())
    {
        EXPECT_GE (parameter->getValue(), 0.0f);
        EXPECT_LE (parameter->getValue(), 1.0f);
    }
}
} // namespace
