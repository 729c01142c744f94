#include "host/BoundedChild.h"

#include <exception>

#ifdef _WIN32
 #include <windows.h>
 #include <psapi.h>
#else
 #include <csignal>
 #include <cstdio>
 #include <cstring>
 #include <fstream>
 #include <sys/resource.h>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

#ifdef _WIN32
namespace
{
PROCESS_MEMORY_COUNTERS_EX memoryCounters()
{
    PROCESS_MEMORY_COUNTERS_EX counters {};
    counters.cb = sizeof (counters);
    GetProcessMemoryInfo (GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*> (&counters), sizeof (counters));
    return counters;
}
} // namespace

size_t BoundedChild::addressSpaceBytes() { return memoryCounters().PrivateUsage; }
size_t BoundedChild::residentBytes()     { return memoryCounters().WorkingSetSize; }

BoundedChild::Outcome BoundedChild::run (const std::function<void()>& setUp, const std::function<std::string()>& check)
{
    Outcome outcome;

    try
    {
        setUp();
        outcome.failure = check();
    }
    catch (const std::exception& error)
    {
        outcome.failure = std::string ("threw ") + error.what();
    }
    catch (...)
    {
        outcome.failure = "threw";
    }

    outcome.finished = true;
    return outcome;
}
#else
namespace
{
size_t statmField (int index)
{
    std::ifstream statm ("/proc/self/statm");
    size_t pages = 0;

    for (int i = 0; i <= index; ++i)
        statm >> pages;

    return pages * static_cast<size_t> (sysconf (_SC_PAGESIZE));
}

void writeAll (int fd, const std::string& text)
{
    for (size_t written = 0; written < text.size();)
    {
        const auto result = write (fd, text.data() + written, text.size() - written);

        if (result <= 0)
            return;

        written += static_cast<size_t> (result);
    }
}
} // namespace

size_t BoundedChild::addressSpaceBytes() { return statmField (0); }
size_t BoundedChild::residentBytes()     { return statmField (1); }

BoundedChild::Outcome BoundedChild::run (const std::function<void()>& setUp, const std::function<std::string()>& check)
{
    int pipeEnds[2];

    if (pipe (pipeEnds) != 0)
        return { false, 0, "no pipe" };

    std::fflush (nullptr);
    const auto child = fork();

    if (child < 0)
        return { false, 0, "no child" };

    if (child == 0)
    {
        close (pipeEnds[0]);

        try
        {
            setUp();
        }
        catch (...)
        {
            _exit (1);
        }


        const auto bound = static_cast<rlim_t> (addressSpaceBytes() + allowanceBytes);
        const rlimit limit { bound, bound };
        setrlimit (RLIMIT_AS, &limit);

        // A case that hangs ends by SIGALRM; one that throws reports it (an exception must
        // not carry the child on into the parent's next test).
        alarm (timeoutSeconds);
        std::string failure;

        try
        {
            failure = check();
        }
        catch (const std::exception& error)
        {
            failure = std::string ("threw ") + error.what();
        }
        catch (...)
        {
            failure = "threw";
        }

        writeAll (pipeEnds[1], failure);
        close (pipeEnds[1]);
        // The plug-in's threads and static objects are left as they are: the case is over.
        _exit (0);
    }

    close (pipeEnds[1]);
    Outcome outcome;
    char buffer[512];

    for (ssize_t got; (got = read (pipeEnds[0], buffer, sizeof (buffer))) > 0;)
        outcome.failure.append (buffer, static_cast<size_t> (got));

    close (pipeEnds[0]);

    int status = 0;
    waitpid (child, &status, 0);
    outcome.finished = WIFEXITED (status) && WEXITSTATUS (status) == 0;
    outcome.signal = WIFSIGNALED (status) ? WTERMSIG (status) : 0;
    return outcome;
}
#endif

std::string describe (const BoundedChild::Outcome& outcome)
{
   #ifndef _WIN32
    if (outcome.signal != 0)
        return std::string ("ended by signal ") + std::to_string (outcome.signal) + " (" + strsignal (outcome.signal) + ")";
   #endif

    if (! outcome.finished)
        return "did not finish";

    return outcome.failure;
}
