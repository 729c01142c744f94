#include "IsolatedPlugin.h"

#include "PluginWorker.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program. The worker is given the host's environment
// unchanged.
extern char** environ;

namespace
{
// How long a worker asked to quit may take to release its plug-in before it is killed.
constexpr double quitSeconds = 5.0;

// How often a wait for an answer looks whether the worker has ended: a process the plug-in
// started may hold the answers open after the worker is gone.
constexpr int endCheckIntervalMs = 50;

// The workers that are running; every other child of the host is a process that a plug-in
// started and that outlived its worker.
std::set<pid_t>& runningWorkers()
{
    static std::set<pid_t> workers;
    return workers;
}

std::vector<pid_t> childrenOfThisProcess()
{
    std::vector<pid_t> children;
    const auto self = ::getpid();

    for (const auto& entry : std::filesystem::directory_iterator ("/proc", std::filesystem::directory_options::skip_permission_denied))
    {
        const auto name = entry.path().filename().string();

        if (name.find_first_not_of ("0123456789") != std::string::npos)
            continue;

        // The parent is the fourth field, after a name in parentheses that may hold anything.
        std::ifstream stat (entry.path() / "stat");
        std::string line;
        std::getline (stat, line);
        const auto afterName = line.rfind (')');

        if (afterName == std::string::npos)
            continue;

        std::istringstream fields (line.substr (afterName + 1));
        std::string state;
        pid_t parent = 0;
        fields >> state >> parent;

        if (parent == self)
            children.push_back (static_cast<pid_t> (std::stol (name)));
    }

    return children;
}

// Ends every process a plug-in started that is still there once its worker is gone: those in
// the worker's process group, and, as the host adopts the orphans of its workers' processes,
// every child of the host that is not a running worker.
void endProcessesLeftBy (pid_t worker)
{
    ::kill (-worker, SIGKILL);

    for (;;)
    {
        std::vector<pid_t> leftBehind;

        for (const auto child : childrenOfThisProcess())
            if (runningWorkers().count (child) == 0)
                leftBehind.push_back (child);

        if (leftBehind.empty())
            return;

        // Each one reaped may leave children of its own to the host: look again.
        for (const auto child : leftBehind)
        {
            ::kill (child, SIGKILL);
            ::waitpid (child, nullptr, 0);
        }
    }
}

juce::String describeSignal (int signal)
{
    // Null for a signal without a name, which is then reported by number alone; 11 becomes "signal
    // 11 (SIGSEGV)".
    const auto* abbreviation = sigabbrev_np (signal);
    return "signal " + juce::String (signal) + (abbreviation != nullptr ? " (SIG" + juce::String (abbreviation) + ")" : juce::String());
}

juce::StringArray workerArguments (const BenchOptions::Plugin& plugin, const BenchOptions& options)
{
    juce::StringArray arguments { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                  PluginWorker::option,
                                  "--rate", juce::String (options.sampleRate, 3),
                                  "--block", juce::String (options.blockSize),
                                  "--instances", juce::String (options.instances),
                                  plugin.location };

    if (options.lv2Path.isNotEmpty())
        arguments.addArray ({ "--lv2-path", options.lv2Path });

    for (const auto& assignment : plugin.assignments)
        arguments.addArray ({ "--set", assignment });

    for (const auto& name : plugin.moving)
        arguments.addArray ({ "--move", name });

    return arguments;
}
} // namespace

IsolatedPlugin::IsolatedPlugin (const BenchOptions::Plugin& plugin, const BenchOptions& options)
    : location (plugin.location), timeoutSeconds (options.timeoutSeconds), name (plugin.location)
{
    int requestPipe[2] = { -1, -1 }, answerPipe[2] = { -1, -1 };

    if (pipe2 (requestPipe, O_CLOEXEC) != 0 || pipe2 (answerPipe, O_CLOEXEC) != 0)
    {
        failure = location + ": cannot start a worker process: " + juce::String (std::strerror (errno));

        for (const auto descriptor : { requestPipe[0], requestPipe[1] })
            if (descriptor >= 0)
                ::close (descriptor);

        return;
    }

    // The worker's ends of the pipes on the descriptors it expects; what the plug-in prints
    // goes to standard error, away from the host's report.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, requestPipe[0], PluginWorker::requestDescriptor);
    posix_spawn_file_actions_adddup2 (&actions, answerPipe[1], PluginWorker::answerDescriptor);
    posix_spawn_file_actions_adddup2 (&actions, STDERR_FILENO, STDOUT_FILENO);

    const auto arguments = workerArguments (plugin, options);
    std::vector<std::string> storage;
    std::vector<char*> argv;

    for (const auto& argument : arguments)
        storage.push_back (argument.toStdString());

    for (auto& argument : storage)
        argv.push_back (argument.data());

    argv.push_back (nullptr);

    // Orphans of a worker's processes come to the host once the worker is gone, to be ended.
    prctl (PR_SET_CHILD_SUBREAPER, 1);

    // A process group of its own, which the processes the plug-in starts join.
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup (&attributes, 0);

    const auto spawned = posix_spawn (&worker, argv.front(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);

    ::close (requestPipe[0]);
    ::close (answerPipe[1]);
    requests = requestPipe[1];
    answers = answerPipe[0];

    if (spawned != 0)
    {
        worker = -1;
        failure = location + ": cannot start a worker process: " + juce::String (std::strerror (spawned));
        return;
    }

    runningWorkers().insert (worker);
}

IsolatedPlugin::~IsolatedPlugin()
{
    if (worker > 0 && requests >= 0)
    {
        // Closing the requests tells the worker to release its plug-in and end.
        ::close (requests);
        requests = -1;

        juce::StringArray ignored;
        // A worker that ends as asked closes its pipe, which readAnswer notices and follows by
        // collecting its exit status. One that hangs is killed there after the five seconds.
        readAnswer (ignored, quitSeconds, "ending");
    }

    // Does nothing if the worker has been collected already; it is for one that sent another
    // answer instead of ending.
    stopWorker();

    if (answers >= 0)
        ::close (answers);
}

bool IsolatedPlugin::waitUntilReady()
{
    juce::StringArray fields;

    while (! hasFailed() && readAnswer (fields, timeoutSeconds, "loading"))
    {
        if (fields[0] == "setting")
        {
            settings.set (fields[1], fields[2]);
        }
        else if (fields[0] == "moving")
        {
            moving.add (fields[1]);
        }
        else if (fields[0] == "ready")
        {
            name = fields[1];
            format = fields[2];
            inputChannels = fields[3].getIntValue();
            outputChannels = fields[4].getIntValue();
            instances = fields[5].getIntValue();
            residentKiBPerAddedInstance = fields[6].getDoubleValue();
            return true;
        }
        else
        {
            failure = fields[0] == "error" ? fields[1] : location + ": gave an answer the host does not know: " + fields[0];
        }
    }

    return false;
}

bool IsolatedPlugin::process (double seconds, double& realTimeFactor, double& aloneRealTimeFactor)
{
    if (hasFailed())
        return false;

    const auto request = "process " + juce::String (seconds, 6) + "\n";

    if (::write (requests, request.toRawUTF8(), request.getNumBytesAsUTF8()) < 0)
    {
        failBecauseWorkerEnded ("processing");
        return false;
    }

    juce::StringArray fields;

    // Every instance processes the request's audio, and the first once more on its own.
    const auto audioSeconds = seconds * (instances > 1 ? instances + 1 : 1);

    if (! readAnswer (fields, audioSeconds + timeoutSeconds, "processing"))
        return false;

    if (fields[0] != "done" || fields.size() < 6)
    {
        failure = name + " (" + location + "): gave an answer the host does not know: " + fields[0];
        return false;
    }

    realTimeFactor = fields[1].getDoubleValue();
    finite = fields[2] == "1";
    outputPeak = fields[3].getFloatValue();
    peakMemoryKiB = fields[4].getLargeIntValue();
    aloneRealTimeFactor = fields[5].getDoubleValue();
    return true;
}

bool IsolatedPlugin::readAnswer (juce::StringArray& fields, double limitSeconds, const char* doing)
{
    if (worker <= 0 || answers < 0)
        return false;

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 1000.0 * limitSeconds;

    for (;;)
    {
        const auto end = pending.find ('\n');

        if (end != std::string::npos)
        {
            fields = juce::StringArray::fromTokens (juce::String::fromUTF8 (pending.data(), static_cast<int> (end)), "\t", {});
            pending.erase (0, end + 1);
            return true;
        }

        const auto remaining = deadline - juce::Time::getMillisecondCounterHiRes();

        if (remaining <= 0.0)
        {
            stopWorker();
            failure = name + (name != location ? " (" + location + ")" : juce::String()) + ": no answer within "
                      + juce::String (limitSeconds, 1) + " s while " + doing + ", so it was stopped";
            return false;
        }

        pollfd waiting { answers, POLLIN, 0 };

        if (poll (&waiting, 1, std::min (endCheckIntervalMs, static_cast<int> (std::ceil (remaining)))) < 0 && errno != EINTR)
            return false;

        if (waiting.revents == 0)
        {
            int status = 0;

            if (::waitpid (worker, &status, WNOHANG) == worker)
            {
                workerEnded (status, doing);
                return false;
            }

            continue;
        }

        char buffer[4096];
        const auto received = ::read (answers, buffer, sizeof (buffer));

        if (received < 0 && errno == EINTR)
            continue;

        if (received <= 0)
        {
            failBecauseWorkerEnded (doing);
            return false;
        }

        pending.append (buffer, static_cast<size_t> (received));
    }
}

void IsolatedPlugin::failBecauseWorkerEnded (const char* doing)
{
    int status = 0;
    const auto ended = ::waitpid (worker, &status, 0) == worker;

    if (ended)
    {
        workerEnded (status, doing);
        return;
    }

    stopWorker();

    if (! hasFailed() && juce::String (doing) != "ending")
        failure = name + (name != location ? " (" + location + ")" : juce::String()) + ": its process ended while " + doing;
}

void IsolatedPlugin::workerEnded (int status, const char* doing)
{
    runningWorkers().erase (worker);
    endProcessesLeftBy (worker);
    worker = -1;

    if (hasFailed())
        return;

    const auto who = name + (name != location ? " (" + location + ")" : juce::String());

    if (WIFSIGNALED (status))
        failure = who + ": crashed with " + describeSignal (WTERMSIG (status)) + " while " + doing;
    else if (WEXITSTATUS (status) != 0)
        failure = who + ": its process ended with exit code " + juce::String (WEXITSTATUS (status)) + " while " + doing;
    else if (juce::String (doing) != "ending")
        failure = who + ": its process ended while " + doing;
}

void IsolatedPlugin::stopWorker()
{
    if (worker <= 0)
        return;

    int status = 0;

    if (::waitpid (worker, &status, WNOHANG) == 0)
    {
        ::kill (worker, SIGKILL);
        ::waitpid (worker, &status, 0);
    }

    runningWorkers().erase (worker);
    endProcessesLeftBy (worker);
    worker = -1;
}
