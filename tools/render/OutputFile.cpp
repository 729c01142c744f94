#include "OutputFile.h"

#include "NativeText.h"
#include "ToolError.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// Large enough that writing costs one system call per block of audio, not one per sample.
constexpr size_t bufferSize = 1 << 16;

// Every temporary that exists, so that an interrupt can remove them all. Never destroyed:
// an interrupt may arrive while the program is ending.
struct Temporaries
{
    std::mutex lock;
    std::vector<std::string> paths;
};

Temporaries& temporaries()
{
    static auto* registry = new Temporaries();
    return *registry;
}

void forget (Temporaries& registry, const std::filesystem::path& file)
{
    registry.paths.erase (std::remove (registry.paths.begin(), registry.paths.end(), file.native()), registry.paths.end());
}

juce::String nameOf (const std::filesystem::path& file)
{
    return NativeText::fromBytes (file.native());
}

juce::String systemError (int error)
{
    return juce::String (std::strerror (error)).toLowerCase();
}
} // namespace

OutputFile::OutputFile (const std::filesystem::path& targetFile) : target (targetFile), buffer (bufferSize)
{
    auto& registry = temporaries();

    // Created under the lock, so that an interrupt never misses a temporary that exists.
    const std::lock_guard<std::mutex> guard (registry.lock);
    auto error = 0;

    do
    {
        temporary = siblingName ("_temp");
        descriptor = ::open (temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        error = descriptor < 0 ? errno : 0;
    } while (error == EEXIST);

    if (descriptor < 0)
        throw ToolError ("cannot write " + nameOf (target) + ": " + systemError (error), ToolError::badFile);

    registry.paths.push_back (temporary.native());
}

std::filesystem::path OutputFile::siblingName (const char* purpose) const
{
    const auto suffix = juce::String::toHexString (juce::Random::getSystemRandom().nextInt()).toStdString();
    auto name = target.stem().native() + purpose + suffix + target.extension().native();
    return target.has_parent_path() ? target.parent_path() / name : std::filesystem::path (name);
}

OutputFile::~OutputFile()
{
    if (! committed)
        closeAndRemove();
}

void OutputFile::write (const juce::MemoryBlock& bytes)
{
    if (! writeBytes (bytes.getData(), bytes.getSize()))
        throw ToolError ("cannot write " + nameOf (target) + ": " + failure, ToolError::badFile);
}

bool OutputFile::writeBytes (const void* data, size_t numBytes)
{
    if (failure.isNotEmpty() || descriptor < 0)
        return false;

    if (bufferedBytes + numBytes > bufferSize && ! writeBuffered())
        return false;

    if (numBytes <= bufferSize)
    {
        std::memcpy (buffer + bufferedBytes, data, numBytes);
        bufferedBytes += numBytes;
        position += static_cast<juce::int64> (numBytes);
        length = std::max (length, position);
        return true;
    }

    // Too long to buffer: straight to the file, through the same checked path.
    if (! writeAll (static_cast<const char*> (data), numBytes))
        return false;

    position += static_cast<juce::int64> (numBytes);
    length = std::max (length, position);
    return true;
}

bool OutputFile::writeBuffered()
{
    const auto written = writeAll (buffer, bufferedBytes);
    bufferedBytes = 0;
    return written;
}

bool OutputFile::writeAll (const char* bytes, size_t numBytes)
{
    // A write may take only part of what it is given (a full disk does that): go on until all
    // of it is written or the system says why not.
    for (size_t done = 0; done < numBytes;)
    {
        const auto written = ::write (descriptor, bytes + done, numBytes - done);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
        {
            noteFailure (written < 0 ? systemError (errno) : juce::String ("the disk took no more data"));
            return false;
        }

        done += static_cast<size_t> (written);
    }

    return true;
}

bool OutputFile::seek (juce::int64 newPosition)
{
    if (failure.isNotEmpty() || descriptor < 0 || ! writeBuffered())
        return false;

    if (::lseek (descriptor, static_cast<off_t> (newPosition), SEEK_SET) != static_cast<off_t> (newPosition))
    {
        noteFailure (systemError (errno));
        return false;
    }

    position = newPosition;
    return true;
}

void OutputFile::noteFailure (const juce::String& what)
{
    if (failure.isEmpty())
        failure = what;
}

void OutputFile::finish()
{
    if (descriptor >= 0)
    {
        if (failure.isEmpty() && writeBuffered() && ::fsync (descriptor) != 0)
            noteFailure (systemError (errno));

        if (::close (descriptor) != 0)
            noteFailure (systemError (errno));

        descriptor = -1;
    }

    if (failure.isNotEmpty())
        throw ToolError ("cannot write " + nameOf (target) + ": " + failure, ToolError::badFile);
}

void OutputFile::commit()
{
    commitAll ({ this });
}

void OutputFile::commitAll (const std::vector<OutputFile*>& files)
{
    auto& registry = temporaries();
    const std::lock_guard<std::mutex> guard (registry.lock);

    for (size_t index = 0; index < files.size(); ++index)
    {
        jassert (files[index]->descriptor < 0 && files[index]->failure.isEmpty());
        const auto why = files[index]->moveIntoPlace();

        if (why.isEmpty())
            continue;

        for (auto undone = index; undone-- > 0;)
            files[undone]->undoMove();

        throw ToolError ("cannot move the finished file into place at " + nameOf (files[index]->target) + ": " + why,
                         ToolError::badFile);
    }

    for (auto* file : files)
    {
        file->dropReplaced();
        forget (registry, file->temporary);
    }
}

juce::String OutputFile::moveIntoPlace()
{
    struct stat existing {};

    if (::lstat (target.c_str(), &existing) != 0)
        return ::rename (temporary.c_str(), target.c_str()) == 0 ? juce::String() : systemError (errno);

    // In a folder with the sticky bit only a file's owner (or the folder's) may replace it:
    // said before anything moves, rather than found out halfway.
    struct stat folder {};
    const auto parent = target.has_parent_path() ? target.parent_path() : std::filesystem::path (".");

    if (::stat (parent.c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 && ::geteuid() != 0
        && existing.st_uid != ::geteuid() && folder.st_uid != ::geteuid())
        return systemError (EPERM) + " (it belongs to another user, in a folder where only a file's owner may replace it)";

    // The file it replaces stays, under the temporary's name, until every output is in place,
    // to come back should a later one fail: the two are swapped in one step where the file
    // system can, and otherwise it is moved aside first.
    if (::renameat2 (AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0)
    {
        replaced = temporary;
        return {};
    }

    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return systemError (errno);

    replaced = siblingName ("_replaced");

    if (::rename (target.c_str(), replaced.c_str()) != 0)
    {
        const auto why = systemError (errno);
        replaced.clear();
        return why;
    }

    if (::rename (temporary.c_str(), target.c_str()) != 0)
    {
        const auto why = systemError (errno);
        ::rename (replaced.c_str(), target.c_str());
        replaced.clear();
        return why;
    }

    return {};
}

void OutputFile::undoMove()
{
    if (replaced == temporary)
        ::renameat2 (AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
    else if (::rename (target.c_str(), temporary.c_str()) == 0 && ! replaced.empty())
        ::rename (replaced.c_str(), target.c_str());

    replaced.clear();
}

void OutputFile::dropReplaced()
{
    if (! replaced.empty())
        ::unlink (replaced.c_str());

    replaced.clear();
    committed = true;
}

void OutputFile::closeAndRemove()
{
    auto& registry = temporaries();
    const std::lock_guard<std::mutex> guard (registry.lock);

    if (descriptor >= 0)
        ::close (descriptor);

    descriptor = -1;
    ::unlink (temporary.c_str());
    forget (registry, temporary);
}

void OutputFile::removeTemporariesOnInterrupt()
{
    sigset_t signals;
    sigemptyset (&signals);
    sigaddset (&signals, SIGINT);
    sigaddset (&signals, SIGTERM);

    // Blocked here and so in every thread started later: only the waiting thread receives
    // them, and it may take the lock that a signal handler could not.
    pthread_sigmask (SIG_BLOCK, &signals, nullptr);

    std::thread ([signals]
                 {
                     auto received = 0;

                     if (sigwait (&signals, &received) != 0)
                         return;

                     // Held until the end, so that no temporary is created after the sweep.
                     temporaries().lock.lock();

                     for (const auto& path : temporaries().paths)
                         ::unlink (path.c_str());

                     // Ended by the signal itself, so that the caller sees how the program ended.
                     std::signal (received, SIG_DFL);
                     pthread_sigmask (SIG_UNBLOCK, &signals, nullptr);
                     ::raise (received);
                 })
        .detach();
}
