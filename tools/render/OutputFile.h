#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <vector>

/** A file written under a temporary name beside its target, which takes the target's name
    only once every byte, the last flush and the rename have succeeded. Until then the target
    is untouched, and the temporary is removed on failure, on destruction, and when the program
    is ended by SIGINT or SIGTERM.
*/
class OutputFile
{
public:
    /** Creates the temporary; throws a ToolError when it cannot. */
    explicit OutputFile (const std::filesystem::path& target);
    ~OutputFile();

    /** Writes the bytes; throws a ToolError when they do not all reach the file. */
    void write (const juce::MemoryBlock& bytes);

    /** For a writer that writes and seeks on its own: false once anything failed (see the
        reason finish gives).
    */
    bool writeBytes (const void* data, size_t numBytes);
    bool seek (juce::int64 newPosition);
    juce::int64 getPosition() const noexcept { return position; }
    juce::int64 getLength() const noexcept { return length; }

    /** Writes out what is buffered, flushes it to the disk and closes the temporary; throws a
        ToolError naming the first write that failed, however long ago.
    */
    void finish();

    /** Moves the finished temporary over the target; throws a ToolError. */
    void commit();

    /** Moves every finished temporary over its target, or none: when one cannot be moved, the
        ones already moved are put back as they were (a replaced file returns). Throws a
        ToolError naming the file that could not be moved and why.
    */
    static void commitAll (const std::vector<OutputFile*>& files);

    const std::filesystem::path& getTarget() const noexcept { return target; }

    /** From now on SIGINT and SIGTERM remove every temporary before the program ends. Call
        first in main: it blocks those signals in every thread started later.
    */
    static void removeTemporariesOnInterrupt();

private:
    bool writeBuffered();
    bool writeAll (const char* bytes, size_t numBytes);
    void noteFailure (const juce::String& what);
    void closeAndRemove();
    std::filesystem::path siblingName (const char* purpose) const;

    // The steps of a move that can be undone; the registry's lock is held across them.
    juce::String moveIntoPlace();
    void undoMove();
    void dropReplaced();

    const std::filesystem::path target;
    std::filesystem::path temporary, replaced;
    int descriptor = -1;
    juce::HeapBlock<char> buffer;
    size_t bufferedBytes = 0;
    juce::int64 position = 0, length = 0;
    juce::String failure;
    bool committed = false;

    JUCE_DECLARE_NON_COPYABLE (OutputFile)
};
