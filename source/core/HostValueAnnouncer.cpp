#include "core/HostValueAnnouncer.h"

namespace
{
// How often the second announcement looks for a new block from the host.
constexpr int pollIntervalMs = 50;
} // namespace

HostValueAnnouncer::HostValueAnnouncer (juce::AudioProcessor& processorToAnnounce)
    : processor (processorToAnnounce)
{
}

void HostValueAnnouncer::announce()
{
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_LV2)
        return;

    announceNow();
    awaitingBlock.store (true, std::memory_order_relaxed);
    startTimer (pollIntervalMs);
}

void HostValueAnnouncer::timerCallback()
{
    if (awaitingBlock.load (std::memory_order_relaxed))
        return;

    stopTimer();
    announceNow();
}

void HostValueAnnouncer::announceNow()
{
    // The framework's LV2 client listens to the processor's parameter callbacks; an unchanged
    // value sent through them reaches the host like a change, and the parameter keeps its value.
    for (auto* parameter : processor.getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}
