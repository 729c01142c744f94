#include "StateFile.h"

#include "RenderError.h"

#include "core/TindleSaturatorAudioProcessor.h"

juce::MemoryBlock StateFile::load (const juce::File& file)
{
    if (! file.existsAsFile())
        throw RenderError ("cannot read state file " + file.getFullPathName() + ": no such file", RenderError::badFile);

    juce::MemoryBlock state;

    if (! file.loadFileAsData (state))
        throw RenderError ("cannot read state file " + file.getFullPathName(), RenderError::badFile);

    // The same test the processor applies, which it does silently: here the user hears why.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));

    if (xml == nullptr)
        throw RenderError (file.getFullPathName() + " is not a saved plug-in state", RenderError::badFile);

    if (! xml->getTagName().equalsIgnoreCase (TindleSaturatorAudioProcessor::stateType.toString()))
        throw RenderError (file.getFullPathName() + " holds the state of another plug-in (\"" + xml->getTagName()
                               + "\"), not VELMOR's",
                           RenderError::badFile);

    return state;
}

void StateFile::save (const juce::MemoryBlock& state, const juce::File& file)
{
    juce::TemporaryFile temporary (file);

    if (! temporary.getFile().replaceWithData (state.getData(), state.getSize())
        || ! temporary.overwriteTargetFileWithTemporary())
        throw RenderError ("cannot write state file " + file.getFullPathName(), RenderError::badFile);
}
