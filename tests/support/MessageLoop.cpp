#include "support/MessageLoop.h"

#include <juce_events/juce_events.h>

// The framework lets an exception thrown by a message leave its dispatch loop unless it is
// built to catch them; the loop is left that way here.
static_assert (! JUCE_CATCH_UNHANDLED_EXCEPTIONS, "the message loop must let exceptions through");

namespace testing_support
{
namespace
{
struct LeaveTheLoop
{
};

// The framework's dispatch loop otherwise stops only for good (when the application quits); it
// holds no lock while a message runs, so a message may leave it by an exception.
void runDispatchLoopUntilLeft()
{
    try
    {
        juce::MessageManager::getInstance()->runDispatchLoop();
    }
    catch (const LeaveTheLoop&)
    {
    }
}
} // namespace

void dispatchPendingMessages()
{
    // Messages are delivered in the order they were posted: once this marker has run, so has
    // everything posted before it.
    juce::MessageManager::callAsync ([] { throw LeaveTheLoop {}; });
    runDispatchLoopUntilLeft();
}

void runMessageLoopFor (int milliseconds)
{
    juce::Timer::callAfterDelay (milliseconds, [] { throw LeaveTheLoop {}; });
    runDispatchLoopUntilLeft();
}
} // namespace testing_support
