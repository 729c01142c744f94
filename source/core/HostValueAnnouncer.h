#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** Tells an LV2 host the current value of every parameter.

    The framework's LV2 client passes a value to its host only when the value changes, on the
    host's next run of the plug-in; a host would otherwise show defaults that never changed, and
    values a restored state left alone, as 0. An announcement is made at once and, because a host
    may run the plug-in once before it reads its output (Ardour does, to measure latency), once more
    on the message thread after the host has run it again. Other plug-in formats are left alone:
    their hosts ask for values themselves. */
class HostValueAnnouncer : private juce::Timer
{
public:
    explicit HostValueAnnouncer (juce::AudioProcessor& processor);

    /** After the host prepared the plug-in or restored its state. */
    void announce();

    /** On the audio thread, once per block; a plain load unless an announcement waits for a block. */
    void blockProcessed() noexcept
    {
        if (awaitingBlock.load (std::memory_order_relaxed))
            awaitingBlock.store (false, std::memory_order_relaxed);
    }

private:
    void timerCallback() override;
    void announceNow();

    juce::AudioProcessor& processor;
    std::atomic<bool> awaitingBlock { false };

    JUCE_DECLARE_NON_COPYABLE (HostValueAnnouncer)
};
