#pragma once

namespace testing_support
{
/** Runs the framework's message loop until everything posted so far, from any thread, has been
    delivered. */
void dispatchPendingMessages();

/** Runs the framework's message loop for about the given time, delivering what arrives. */
void runMessageLoopFor (int milliseconds);
} // namespace testing_support
