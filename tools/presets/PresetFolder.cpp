#include "PresetFolder.h"

#include <stdexcept>
#include <sys/stat.h>

namespace
{
[[noreturn]] void fail (const juce::String& message)
{
    throw std::runtime_error (message.toStdString());
}
} // namespace

bool PresetFolder::Stamp::operator== (const Stamp& other) const noexcept
{
    return size == other.size && modifiedNanoseconds == other.modifiedNanoseconds && inode == other.inode;
}

PresetFolder::PresetFolder (const juce::File& folderToWrite) : folder (folderToWrite)
{
}

bool PresetFolder::stampOf (const juce::File& file, Stamp& stamp)
{
    struct stat status {};

    if (::lstat (file.getFullPathName().toRawUTF8(), &status) != 0 || ! S_ISREG (status.st_mode))
        return false;

    stamp = { status.st_size, static_cast<juce::int64> (status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
              static_cast<juce::int64> (status.st_ino) };
    return true;
}

std::map<juce::String, PresetFolder::Stamp> PresetFolder::readRecord() const
{
    std::map<juce::String, Stamp> record;
    juce::StringArray lines;
    folder.getChildFile (recordName).readLines (lines);

    // "<size> <modified, ns> <inode> <name>": the name last, as it may hold spaces.
    for (const auto& line : lines)
    {
        const auto fields = juce::StringArray::fromTokens (line.upToFirstOccurrenceOf ("\t", false, false), " ", {});
        const auto name = line.fromFirstOccurrenceOf ("\t", false, false);

        if (fields.size() == 3 && name.isNotEmpty())
            record[name] = { fields[0].getLargeIntValue(), fields[1].getLargeIntValue(), fields[2].getLargeIntValue() };
    }

    return record;
}

void PresetFolder::writeRecord (const std::map<juce::String, Stamp>& record) const
{
    juce::String text;

    for (const auto& [name, stamp] : record)
        text << stamp.size << " " << stamp.modifiedNanoseconds << " " << stamp.inode << "\t" << name << "\n";

    const auto file = folder.getChildFile (recordName);

    if (! (record.empty() ? file.deleteFile() : file.replaceWithText (text, false, false, "\n")))
        fail ("cannot write " + file.getFullPathName());
}

bool PresetFolder::isOwnUnchanged (const juce::String& name, const std::map<juce::String, Stamp>& record) const
{
    const auto recorded = record.find (name);
    Stamp now;
    return recorded != record.end() && stampOf (folder.getChildFile (name), now) && now == recorded->second;
}

void PresetFolder::update (const std::map<juce::String, juce::MemoryBlock>& files)
{
    if (! folder.createDirectory())
        fail ("cannot create the folder " + folder.getFullPathName());

    const auto record = readRecord();

    // Every refusal comes before the first write, so that a refused run changes nothing.
    for (const auto& [name, contents] : files)
    {
        const auto file = folder.getChildFile (name);
        juce::MemoryBlock existing;

        if (file.exists() && ! isOwnUnchanged (name, record) && ! (file.loadFileAsData (existing) && existing == contents))
            fail (file.getFullPathName() + " is not a file velmor-presets wrote (or it was changed since): "
                  "it is left as it is; move it away to write the preset of that name");
    }

    std::map<juce::String, Stamp> written;

    // Its own earlier files that are no longer presets go, unless someone changed them since.
    for (const auto& entry : record)
        if (files.count (entry.first) == 0 && isOwnUnchanged (entry.first, record))
            folder.getChildFile (entry.first).deleteFile();

    for (const auto& [name, contents] : files)
    {
        const auto file = folder.getChildFile (name);
        const auto isOwn = isOwnUnchanged (name, record);
        juce::MemoryBlock existing;

        // A file that already holds these bytes is left alone: it keeps its time, and a file
        // that is not this generator's own stays someone else's.
        if (file.exists() && file.loadFileAsData (existing) && existing == contents)
        {
            if (! isOwn)
                continue;
        }
        else if (! file.replaceWithData (contents.getData(), contents.getSize()))
        {
            fail ("cannot write " + file.getFullPathName());
        }

        Stamp stamp;

        if (stampOf (file, stamp))
            written[name] = stamp;
    }

    writeRecord (written);
}
