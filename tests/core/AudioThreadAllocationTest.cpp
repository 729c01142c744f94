// Counts every heap allocation made while processBlock runs: the audio thread must make none.

#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "dsp/SaturationMode.h"
#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#ifdef _WIN32
 #include <malloc.h>
#endif

namespace
{
// Only the thread that counts is counted: the framework's own threads (its timer thread posts
// messages) allocate whenever they like.
thread_local bool counting = false;
// Shared by all tests here, so each resets it before the stretch it measures.
std::atomic<int> allocations { 0 };

// Counts before it allocates, so a failed attempt counts too. A size of zero becomes one byte,
// because operator new must return a non-null pointer on success.
void* allocate (std::size_t size)
{
    if (counting)
        allocations.fetch_add (1, std::memory_order_relaxed);

    if (auto* memory = std::malloc (size == 0 ? 1 : size))
        return memory;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (counting)
        allocations.fetch_add (1, std::memory_order_relaxed);

    const auto align = static_cast<std::size_t> (alignment);
#ifdef _WIN32
    // Windows has no aligned_alloc: its aligned blocks come from _aligned_malloc, freed by _aligned_free.
    if (auto* memory = _aligned_malloc (size == 0 ? 1 : size, align))
#else
    if (auto* memory = std::aligned_alloc (align, (size + align - 1) / align * align))
#endif
        return memory;

    throw std::bad_alloc();
}

void freeAligned (void* memory) noexcept
{
#ifdef _WIN32
    _aligned_free (memory);
#else
    std::free (memory);
#endif
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { freeAligned (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { freeAligned (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { freeAligned (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { freeAligned (memory); }

// Guards the other tests: if the replaced operators were not in use, their zero totals would prove
// nothing.
TEST (AudioThreadAllocationTest, countingSeesAnAllocation)
{
    counting = true;
    allocations = 0;
    auto* probe = new int (7);
    // Counting stops before the expectation, since the test framework may allocate for itself.
    counting = false;
    delete probe;

    EXPECT_EQ (allocations.load(), 1);
}

TEST (AudioThreadAllocationTest, processBlockNeverAllocates)
{
    constexpr int maximumBlockSize = 512;
    // No size exceeds the prepared maximum. The list has seven entries and a mode lasts 40 blocks,
    // so every mode meets each size at least five times.
    const int blockSizes[] { 512, 1, 64, 333, 17, 512, 128 };

    TindleSaturatorAudioProcessor processor;
    processor.prepareToPlay (48000.0, maximumBlockSize);

    // Parameter values for every block are made up front: only processBlock runs while counting.
    struct Change
    {
        juce::RangedAudioParameter* parameter;
        float normalised;
    };
    std::vector<std::vector<Change>> changes;
    const juce::StringArray ids { "saturation", "oddEvenMix", "lowPassFreq", "hiPassFreq", "mix", "tone", "width", "analog", "output" };
    // The fixed seed makes a failing run repeatable.
    juce::Random random (7);
    constexpr int blocksPerMode = 40;
    constexpr auto lastMode = static_cast<float> (numSaturationModes - 1);
    for (int block = 0; block < numSaturationModes * blocksPerMode; ++block)
    {
        std::vector<Change> blockChanges;
        // The mode index is scaled to the range 0 to 1: with five modes, block 85 gives 85 / 40 =
        // 2, and 2 / 4 = 0.5.
        blockChanges.push_back ({ processor.apvts.getParameter (ParamIDs::saturationMode), static_cast<float> (block / blocksPerMode) / lastMode });
        // Fully wet for a stretch of each mode, long enough to settle: the dry path's filter only
        // keeps its input there and catches up when the mix moves again.
        const auto fullyWet = block % blocksPerMode >= 10 && block % blocksPerMode < 25;
        for (const auto& id : ids)
            blockChanges.push_back ({ processor.apvts.getParameter (id), id == "mix" && fullyWet ? 1.0f : random.nextFloat() });
        changes.push_back (std::move (blockChanges));
    }

    juce::AudioBuffer<float> buffer (2, maximumBlockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (256);

    int total = 0;
    for (size_t block = 0; block < changes.size(); ++block)
    {
        const auto numSamples = blockSizes[block % std::size (blockSizes)];
        // The view refers to the big buffer's samples instead of owning any, and it is built
        // before counting starts.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, numSamples);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numSamples; ++i)
                view.setSample (channel, i, 0.7f * (2.0f * random.nextFloat() - 1.0f));

        // The counted stretch takes in the parameter changes and their listeners as well as
        // processBlock.
        allocations = 0;
        counting = true;

        // Automation as a host's audio thread delivers it, just before the block.
        for (const auto& change : changes[block])
        {
            change.parameter->setValue (change.normalised);
            change.parameter->sendValueChangedMessageToListeners (change.normalised);
        }

        processor.processBlock (view, midi);
        counting = false;
        // Summed over the blocks because the counter is reset each time; the expectation waits
        // until the loop is over.
        total += allocations.load();
    }

    EXPECT_EQ (total, 0);
}

TEST (AudioThreadAllocationTest, automationNeverAllocatesForListenersAddedLater)
{
    // As an editor does: listeners come after the processor is built, also on parameters that no
    // part of the engine listens to.
    struct Listener : juce::AudioProcessorValueTreeState::Listener
    {
        // Only increments an atomic, so the listener adds no allocation of its own to the count.
        void parameterChanged (const juce::String&, float) override { ++calls; }
        std::atomic<int> calls { 0 };
    } listener;

    TindleSaturatorAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);

    std::vector<juce::RangedAudioParameter*> parameters;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            parameters.push_back (ranged);

    // Registration may allocate, so it is finished before counting begins.
    for (auto* parameter : parameters)
        processor.apvts.addParameterListener (parameter->paramID, &listener);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    int total = 0;

    // Two different values, so a parameter that already rests at one of them is still changed by
    // the other and its listeners are called.
    for (const auto value : { 0.25f, 0.75f })
    {
        allocations = 0;
        counting = true;

        for (auto* parameter : parameters)
        {
            parameter->setValue (value);
            parameter->sendValueChangedMessageToListeners (value);
        }

        processor.processBlock (buffer, midi);
        counting = false;
        total += allocations.load();
    }

    for (auto* parameter : parameters)
        processor.apvts.removeParameterListener (parameter->paramID, &listener);

    // Shows that the notifications did arrive; otherwise the zero total could come from listeners
    // that were never called.
    EXPECT_GT (listener.calls.load(), 0);
    EXPECT_EQ (total, 0);
}
