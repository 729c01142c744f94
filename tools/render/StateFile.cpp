#include "StateFile.h"

#include "NativeText.h"
#include "ToolError.h"

#include "core/StateReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// Far beyond any state the plug-in writes, and small enough to read into memory at once.
constexpr juce::int64 largestState = 16 * 1024 * 1024;
} // namespace

juce::MemoryBlock StateFile::load (const juce::File& file)
{
    const auto cannotRead = [&file] (const juce::String& reason)
    {
        return ToolError ("cannot read state file " + file.getFullPathName() + ": " + reason, ToolError::badFile);
    };

    if (file.isDirectory())
        throw cannotRead ("it is a folder");

    if (! file.exists())
        throw cannotRead ("no such file");

    juce::FileInputStream stream (file);

    if (stream.failedToOpen())
        throw cannotRead (stream.getStatus().getErrorMessage().toLowerCase());

    if (stream.getTotalLength() > largestState)
        throw cannotRead ("too large to be a saved plug-in state");

    juce::MemoryBlock state;
    stream.readIntoMemoryBlock (state, largestState + 1);

    if (static_cast<juce::int64> (state.getSize()) > largestState)
        throw cannotRead ("too large to be a saved plug-in state");

    // The plug-in's own check, which it applies silently: here the user hears why.
    const auto result = StateReader::read (state.getData(), static_cast<int> (state.getSize()));

    if (result.refusal.isEmpty())
        return state;

    auto reason = "it " + result.refusal;

    // A foreign root is refused only once the reader has parsed the block, so it is safe to read its name.
    if (result.refusal.contains ("another plug-in"))
        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize())))
            reason << " (\"" << xml->getTagName() << "\"), not VELMOR's";

    throw ToolError ("cannot use state file " + file.getFullPathName() + ": " + reason, ToolError::badFile);
}

std::unique_ptr<OutputFile> StateFile::write (const juce::MemoryBlock& state, const juce::File& file)
{
    if (file.isDirectory())
        throw ToolError ("cannot write state file " + file.getFullPathName() + ": it is a folder", ToolError::badFile);

    if (! file.getParentDirectory().isDirectory())
        throw ToolError ("cannot write state file " + file.getFullPathName() + ": the folder "
                             + file.getParentDirectory().getFullPathName() + " does not exist",
                         ToolError::badFile);

    auto output = std::make_unique<OutputFile> (NativeText::toBytes (file.getFullPathName()));
    output->write (state);
    output->finish();
    return output;
}

void StateFile::save (const juce::MemoryBlock& state, const juce::File& file)
{
    write (state, file)->commit();
}
