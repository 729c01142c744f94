#pragma once

#include <cstddef>
#include <functional>
#include <string>

/** Runs one case of a misbehaving host in a child process of its own, so that a crash ends
    the child and not the test program, under a limit on the child's address space: the
    space the child holds when the case starts, plus a fixed allowance.

    Windows has no fork: there the case runs in the test program itself, which ctest starts
    once for every case, so a crash fails that case alone, and no limit is set (a case that
    must stay bounded checks residentBytes itself).

    The case returns an empty string when all its checks held, else what went wrong.
*/
class BoundedChild
{
public:
    struct Outcome
    {
        bool finished = false; // the child returned from the case, without a signal
        int signal = 0;        // the signal that ended it otherwise
        std::string failure;   // what the case reported
    };

    // Far above what a prepared effect needs, far below what an unbounded block size takes.
    static constexpr size_t allowanceBytes = size_t { 256 } << 20;

    // Long enough for any case on a loaded machine.
    static constexpr unsigned timeoutSeconds = 60;

    /** Runs the case in a child and waits for it. setUp runs first, without the limit (it may
        load the plug-in and start its threads); then the limit is set and check runs. */
    static Outcome run (const std::function<void()>& setUp, const std::function<std::string()>& check);

    /** The child's address space now, in bytes. */
    static size_t addressSpaceBytes();

    /** The child's resident memory now, in bytes. */
    static size_t residentBytes();
};

/** A readable description of an outcome for a test's failure message. */
std::string describe (const BoundedChild::Outcome& outcome);
