#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Runs a component's update on the message thread.

    Parameter listeners are called on whichever thread changed the parameter: under host
    automation that is the audio thread, where components must not be touched. A request made
    on the message thread runs the update at once; one made elsewhere posts a single
    asynchronous call, so a burst of changes costs one update. A pending call is cancelled when
    this object is destroyed, so nothing runs after its owner is gone. The owner must stop the
    requests (remove its listeners) before it is destroyed.
*/
class CoalescedUpdate : private juce::AsyncUpdater
{
public:
    explicit CoalescedUpdate (std::function<void()> updateToRun);
    ~CoalescedUpdate() override;

    void request();

private:
    void handleAsyncUpdate() override;

    std::function<void()> update;
};
