#pragma once

#include <functional>

/** Hands SIGINT and SIGTERM to the message thread: while one of these exists, either signal
    calls its function there, with the signal's number, instead of ending the program at once.
    The handler only writes the number into a pipe that the message loop watches, the one thing
    a signal handler may safely do. One at a time per process; elsewhere than Linux it does
    nothing. When it is destroyed the signals' previous handling returns.
*/
class QuitSignals
{
public:
    explicit QuitSignals (std::function<void (int signalNumber)> onSignal);
    ~QuitSignals();

    QuitSignals (const QuitSignals&) = delete;
    QuitSignals& operator= (const QuitSignals&) = delete;

    /** Ends the process as the signal's default action does, for a quit that began with it. */
    [[noreturn]] static void endBy (int signalNumber);

private:
    std::function<void (int)> onSignal;
    int pipeEnds[2] = { -1, -1 };
};
