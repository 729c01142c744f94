#pragma once

#include "BenchOptions.h"

/** The side of the benchmark host that touches a plug-in: run in a process of its own for each
    plug-in, so that a plug-in that crashes or hangs takes only that process with it.

    It loads the one plug-in of its options, applies the settings and prepares it, then answers
    the host's requests, one line each way: the commands come in on one descriptor and the
    answers go out on another, so that whatever the plug-in prints cannot be mistaken for them.
*/
class PluginWorker
{
public:
    /** The option that starts the program as a worker, followed by the plug-in's options. */
    static constexpr const char* option = "--plugin-worker";

    /** The descriptors the host hands a worker its requests on, and reads its answers from. */
    static constexpr int requestDescriptor = 3;
    static constexpr int answerDescriptor = 4;

    /** Serves until the host says "quit" or goes away; returns the exit code. */
    static int serve (const BenchOptions& options);
};
