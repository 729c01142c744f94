#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** A file written under a temporary name beside its target, which takes the target's name
    only once every byte, the last flush and the rename have succeeded. Until then the target
    is untouched, and the temporary is removed on failure, on destruction, and when the program
    is ended by SIGINT or SIGTERM.
*/
class OutputFile
{
public:
    /** Creates the temporary; throws a ToolError when it cannot. */
    explicit OutputFile (const juce::File& target);
    ~OutputFile();

    /** A stream into the temporary for a writer to own; the file itself stays with this object. */
    std::unique_ptr<juce::OutputStream> createStream();

    /** Writes the bytes; throws a ToolError when they do not all reach the file. */
    void write (const juce::MemoryBlock& bytes);

    /** Writes out what is buffered, flushes it to the disk and closes the temporary; throws a
        ToolError naming the first write that failed, however long ago.
    */
    void finish();

    /** Moves the finished temporary over the target; throws a ToolError. */
    void commit();

    const juce::File& getTarget() const noexcept { return target; }

    /** From now on SIGINT and SIGTERM remove every temporary before the program ends. Call
        first in main: it blocks those signals in every thread started later.
    */
    static void removeTemporariesOnInterrupt();

private:
    class Stream;

    bool writeBytes (const void* data, size_t numBytes);
    bool writeBuffered();
    bool writeAll (const char* bytes, size_t numBytes);
    bool seek (juce::int64 position);
    void noteFailure (const juce::String& what);
    void closeAndRemove();

    const juce::File target;
    juce::File temporary;
    int descriptor = -1;
    juce::HeapBlock<char> buffer;
    size_t bufferedBytes = 0;
    juce::int64 position = 0;
    juce::String failure;
    bool committed = false;

    JUCE_DECLARE_NON_COPYABLE (OutputFile)
};
