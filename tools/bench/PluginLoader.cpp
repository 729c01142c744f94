#include "PluginLoader.h"

namespace
{
bool looksLikeUri (const juce::String& location)
{
    return location.contains ("://") || location.startsWithIgnoreCase ("urn:");
}
} // namespace

PluginLoader::PluginLoader (const juce::String& lv2Path)
{
    formats.addFormat (new juce::VST3PluginFormat());
    auto* lv2 = new juce::LV2PluginFormat();
    formats.addFormat (lv2);

    // The usual folders are loaded already; these add to them.
    if (lv2Path.isNotEmpty())
        lv2->searchPathsForPlugins (juce::FileSearchPath (lv2Path.replaceCharacter (':', ';')), false, false);
}

juce::AudioPluginFormat* PluginLoader::formatFor (const juce::String& location, juce::String& error)
{
    const auto wanted = looksLikeUri (location) ? juce::String ("LV2") : juce::String ("VST3");

    if (wanted == "VST3")
    {
        // getChildFile returns an absolute path as it is, so both relative and absolute locations
        // work.
        const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (location);

        if (! bundle.exists())
        {
            error = "no plug-in at " + location;
            return nullptr;
        }

        if (! bundle.hasFileExtension (".vst3"))
        {
            error = location + " is not a .vst3 bundle (give an LV2 plug-in by its URI)";
            return nullptr;
        }
    }

    // The formats are searched by name, so one that is not registered gives an error instead of a
    // null pointer in use.
    for (auto* format : formats.getFormats())
        if (format->getName() == wanted)
            return format;

    error = "this build cannot host " + wanted + " plug-ins";
    return nullptr;
}

std::unique_ptr<juce::AudioPluginInstance> PluginLoader::load (const juce::String& location, double sampleRate,
                                                               int blockSize, juce::String& error)
{
    auto* format = formatFor (location, error);

    if (format == nullptr)
        return nullptr;

    // The formats need a full path for a file, while a URI must stay exactly as given.
    const auto identifier = looksLikeUri (location)
                                ? location
                                : juce::File::getCurrentWorkingDirectory().getChildFile (location).getFullPathName();

    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, identifier);

    if (found.isEmpty())
    {
        error = "no " + format->getName() + " plug-in found at " + location;
        return nullptr;
    }

    juce::String reason;
    // When a bundle holds several plug-ins, the first one found is loaded.
    auto instance = formats.createPluginInstance (*found.getFirst(), sampleRate, blockSize, reason);

    if (instance == nullptr)
        error = "cannot load " + location + ": " + (reason.isEmpty() ? juce::String ("the plug-in refused") : reason);

    return instance;
}
