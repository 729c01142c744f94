#pragma once

#include <juce_core/juce_core.h>

#include <map>

/** A folder the preset generator writes its files into, which may hold other files too: the
    per-user VST3 preset folder is where hosts save their users' own presets.

    The generator only ever replaces or removes a file it wrote itself and that is unchanged
    since. It keeps a record of those files in the folder (".velmor-presets": each file's size,
    modification time, inode and name as it left them); any other file is never touched.
*/
class PresetFolder
{
public:
    static constexpr const char* recordName = ".velmor-presets";

    explicit PresetFolder (const juce::File& folder);

    /** Writes these files (name and contents), replacing this generator's own earlier ones,
        and removes those of its own no longer among them. Throws a std::runtime_error before
        anything is written when a file of one of these names is not the generator's own
        unchanged file (nor already these very bytes).
    */
    void update (const std::map<juce::String, juce::MemoryBlock>& files);

private:
    struct Stamp
    {
        juce::int64 size = 0, modifiedNanoseconds = 0, inode = 0;
        bool operator== (const Stamp& other) const noexcept;
    };

    static bool stampOf (const juce::File& file, Stamp& stamp);
    std::map<juce::String, Stamp> readRecord() const;
    void writeRecord (const std::map<juce::String, Stamp>& record) const;
    bool isOwnUnchanged (const juce::String& name, const std::map<juce::String, Stamp>& record) const;

    const juce::File folder;
};
