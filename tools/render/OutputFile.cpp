#include "OutputFile.h"

#include "ToolError.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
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

void forget (Temporaries& registry, const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    registry.paths.erase (std::remove (registry.paths.begin(), registry.paths.end(), path), registry.paths.end());
}

juce::String systemError (int error)
{
    return juce::String (std::strerror (error)).toLowerCase();
}
} // namespace

class OutputFile::Stream : public juce::OutputStream
{
public:
    explicit Stream (OutputFile& fileToWrite) : file (fileToWrite) {}

    void flush() override {}
    bool setPosition (juce::int64 newPosition) override { return file.seek (newPosition); }
    juce::int64 getPosition() override { return file.position; }
    bool write (const void* data, size_t numBytes) override { return file.writeBytes (data, numBytes); }

private:
    OutputFile& file;
};

OutputFile::OutputFile (const juce::File& targetFile) : target (targetFile), buffer (bufferSize)
{
    auto& registry = temporaries();

    // Created under the lock, so that an interrupt never misses a temporary that exists.
    const std::lock_guard<std::mutex> guard (registry.lock);
    auto error = 0;

    do
    {
        const auto suffix = juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
        temporary = target.getSiblingFile (target.getFileNameWithoutExtension() + "_temp" + suffix + target.getFileExtension());
        descriptor = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        error = descriptor < 0 ? errno : 0;
    } while (error == EEXIST);

    if (descriptor < 0)
        throw ToolError ("cannot write " + target.getFullPathName() + ": " + systemError (error), ToolError::badFile);

    registry.paths.push_back (temporary.getFullPathName().toStdString());
}

OutputFile::~OutputFile()
{
    if (! committed)
        closeAndRemove();
}

std::unique_ptr<juce::OutputStream> OutputFile::createStream()
{
    return std::make_unique<Stream> (*this);
}

void OutputFile::write (const juce::MemoryBlock& bytes)
{
    if (! writeBytes (bytes.getData(), bytes.getSize()))
        throw ToolError ("cannot write " + target.getFullPathName() + ": " + failure, ToolError::badFile);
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
        return true;
    }

    // Too long to buffer: straight to the file, through the same checked path.
    if (! writeAll (static_cast<const char*> (data), numBytes))
        return false;

    position += static_cast<juce::int64> (numBytes);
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
        throw ToolError ("cannot write " + target.getFullPathName() + ": " + failure, ToolError::badFile);
}

void OutputFile::commit()
{
    jassert (descriptor < 0 && failure.isEmpty());

    auto& registry = temporaries();
    const std::lock_guard<std::mutex> guard (registry.lock);

    if (::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        throw ToolError ("cannot move the finished file into place at " + target.getFullPathName() + ": "
                             + systemError (errno),
                         ToolError::badFile);

    forget (registry, temporary);
    committed = true;
}

void OutputFile::closeAndRemove()
{
    auto& registry = temporaries();
    const std::lock_guard<std::mutex> guard (registry.lock);

    if (descriptor >= 0)
        ::close (descriptor);

    descriptor = -1;
    ::unlink (temporary.getFullPathName().toRawUTF8());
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
