#include "standalone/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <cstdlib>
#include <iterator>

#if JUCE_LINUX || JUCE_BSD
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace
{
#if JUCE_LINUX || JUCE_BSD
constexpr int handledSignals[] = { SIGINT, SIGTERM };

// The pipe's writing end, for the handler; -1 while no QuitSignals exists.
volatile std::sig_atomic_t writingEnd = -1;
struct sigaction previousActions[std::size (handledSignals)];

void writeSignal (int signalNumber)
{
    const auto end = writingEnd;

    if (end >= 0)
    {
        const auto byte = static_cast<unsigned char> (signalNumber);
        [[maybe_unused]] const auto written = write (end, &byte, 1);
    }
}
#endif
} // namespace

QuitSignals::QuitSignals (std::function<void (int)> callback)
    : onSignal (std::move (callback))
{
#if JUCE_LINUX || JUCE_BSD
    jassert (writingEnd < 0);

    if (pipe2 (pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    juce::LinuxEventLoop::registerFdCallback (pipeEnds[0], [this] (int fd)
    {
        unsigned char byte = 0;

        while (read (fd, &byte, 1) == 1)
            if (onSignal != nullptr)
                onSignal (byte);
    });

    writingEnd = pipeEnds[1];

    struct sigaction action {};
    action.sa_handler = writeSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;

    for (std::size_t index = 0; index < std::size (handledSignals); ++index)
        sigaction (handledSignals[index], &action, &previousActions[index]);
#endif
}

QuitSignals::~QuitSignals()
{
#if JUCE_LINUX || JUCE_BSD
    if (pipeEnds[0] < 0)
        return;

    for (std::size_t index = 0; index < std::size (handledSignals); ++index)
        sigaction (handledSignals[index], &previousActions[index], nullptr);

    writingEnd = -1;
    juce::LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);
    close (pipeEnds[0]);
    close (pipeEnds[1]);
#endif
}

void QuitSignals::endBy (int signalNumber)
{
    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
    std::_Exit (128 + signalNumber);
}
