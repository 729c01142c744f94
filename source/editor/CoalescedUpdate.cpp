/*
 * Runs the update directly when called on the message thread and otherwise leaves it to the JUCE
 * async callback.
 */
#include "editor/CoalescedUpdate.h"

CoalescedUpdate::CoalescedUpdate (std::function<void()> updateToRun)
    : update (std::move (updateToRun))
{
}

CoalescedUpdate::~CoalescedUpdate()
{
    cancelPendingUpdate();
}

void CoalescedUpdate::request()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // Drops a call still pending from another thread, since the direct update already covers
        // it.
        cancelPendingUpdate();
        update();
        return;
    }

    triggerAsyncUpdate();
}

void CoalescedUpdate::handleAsyncUpdate()
{
    update();
}
