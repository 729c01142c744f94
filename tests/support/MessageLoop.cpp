#include "support/MessageLoop.h"

#include <juce_events/juce_events.h>

#ifdef _WIN32
 #include <windows.h>
#endif

namespace testing_support
{
namespace
{
#ifdef _WIN32
// The framework's messages arrive as window messages of its hidden message window. An exception
// cannot leave a window procedure on Windows, so the loop below runs until a flag is set.
bool loopLeft = false;

void leaveTheLoop() { loopLeft = true; }

void runDispatchLoopUntilLeft()
{
    loopLeft = false;
    MSG message;
    while (! loopLeft && GetMessageW (&message, nullptr, 0, 0) > 0)
    {
        TranslateMessage (&message);
        DispatchMessageW (&message);
    }
}
#else
// The framework lets an exception thrown by a message leave its dispatch loop unless it is
// built to catch them; the loop is left that way here.
static_assert (! JUCE_CATCH_UNHANDLED_EXCEPTIONS, "the message loop must let exceptions through");

struct LeaveTheLoop
{
};

void leaveTheLoop() { throw LeaveTheLoop {}; }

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
#endif
} // namespace

void dispatchPendingMessages()
{
    // Messages are delivered in the order they were posted: once this marker has run, so has
    // everything posted before it.
    juce::MessageManager::callAsync (leaveTheLoop);
    runDispatchLoopUntilLeft();
}

void runMessageLoopFor (int milliseconds)
{
    juce::Timer::callAfterDelay (milliseconds, leaveTheLoop);
    runDispatchLoopUntilLeft();
}
} // namespace testing_support
