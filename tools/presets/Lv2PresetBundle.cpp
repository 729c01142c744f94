/*
 * Adds presets to a built LV2 bundle as generated Turtle text: one file holds descriptions and
 * state, and a block at the end of the manifest points hosts to it. Both take their URIs from the
 * same function, which keeps the entries matched. Clashing URIs and a missing manifest are caught
 * before anything is written.
 */
#include "Lv2PresetBundle.h"

#include <set>
#include <stdexcept>

namespace
{
const juce::String pluginUri { JucePlugin_LV2URI };

// The framework's LV2 client saves and restores the processor's state under this property.
const juce::String stateProperty = pluginUri + ":StateString";

// The manifest's presets start at this line; writing again replaces everything from it on.
const juce::String manifestMarker { "# Factory presets, described in " };

const juce::String prefixes { "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                              "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                              "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                              "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                              "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n" };

// Backslashes are doubled first; in the other order, the one added before a quote would be doubled
// too, and the quote would end the string early.
juce::String quoted (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

void writeFile (const juce::File& file, const juce::String& text)
{
    // The flags select UTF-8 without a byte order mark, and line ends are "\n" on every platform.
    if (! file.replaceWithText (text, false, false, "\n"))
        throw std::runtime_error (("cannot write " + file.getFullPathName()).toStdString());
}

juce::String presetsFile (const std::vector<PresetSource::Preset>& presets)
{
    juce::String text = prefixes + "\n";

    // Hosts and validators look up every property a preset's state uses.
    text << "<" << stateProperty << ">\n"
         << "\ta rdf:Property ;\n"
         << "\trdfs:label \"plug-in state\" ;\n"
         << "\trdfs:comment \"The processor's saved state, as the plug-in writes it for its host.\" .\n";

    for (const auto& preset : presets)
        text << "\n<" << Lv2PresetBundle::presetUri (preset) << ">\n"
             << "\ta pset:Preset ;\n"
             << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
             << "\trdfs:label " << quoted (preset.name) << " ;\n"
             << "\trdfs:comment " << quoted (preset.purpose) << " ;\n"
             << "\tstate:state [\n"
             << "\t\t<" << stateProperty << "> " << quoted (preset.state.toBase64Encoding()) << "\n"
             << "\t] .\n";

    return text;
}

// The entries name only the type, the plug-in and the file to read next; label and state stay in
// the presets file. The prefixes are repeated so that the block does not depend on what the
// manifest above declares.
juce::String manifestEntries (const std::vector<PresetSource::Preset>& presets)
{
    juce::String text = manifestMarker + Lv2PresetBundle::presetFileName + "\n" + prefixes;

    for (const auto& preset : presets)
        text << "\n<" << Lv2PresetBundle::presetUri (preset) << ">\n"
             << "\ta pset:Preset ;\n"
             << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
             << "\trdfs:seeAlso <" << Lv2PresetBundle::presetFileName << "> .\n";

    return text;
}
} // namespace

// "Warm - Tape (Soft)" first gives "warm---tape-soft", then "warm-tape-soft" once runs of dashes
// are collapsed. Other punctuation is dropped. The URI depends on the name alone, so renaming a
// preset changes it.
juce::String Lv2PresetBundle::presetUri (const PresetSource::Preset& preset)
{
    juce::String slug;

    for (const auto character : preset.name.toLowerCase())
    {
        if (juce::CharacterFunctions::isLetterOrDigit (character))
            slug << juce::String::charToString (character);
        else if (character == ' ' || character == '-')
            slug << "-";
    }

    // One replacement pass can leave a pair behind, as "---" becomes "--", hence the loop.
    while (slug.contains ("--"))
        slug = slug.replace ("--", "-");

    return pluginUri + ":preset:" + slug.trimCharactersAtStart ("-").trimCharactersAtEnd ("-");
}

void Lv2PresetBundle::write (const std::vector<PresetSource::Preset>& presets, const juce::File& bundle)
{
    // "A-B" and "a b" both end in "a-b", and hosts could not tell the two presets apart.
    std::set<juce::String> uris;

    for (const auto& preset : presets)
        if (! uris.insert (presetUri (preset)).second)
            throw std::runtime_error (("two presets share the LV2 URI " + presetUri (preset)
                                       + ": their names differ only in punctuation or case").toStdString());

    const auto manifest = bundle.getChildFile ("manifest.ttl");

    if (! manifest.existsAsFile())
        throw std::runtime_error ((bundle.getFullPathName() + " is not an LV2 bundle: it has no manifest.ttl").toStdString());

    auto text = manifest.loadFileAsString();
    const auto earlier = text.indexOf (manifestMarker);

    // Everything after the marker goes too, including lines added there by hand.
    if (earlier >= 0)
        text = text.substring (0, earlier);

    // Leaves one blank line before the block: text ending in a single line break gets one more,
    // text without one gets two. A repeated run finds the blank line already there, so the gap
    // does not grow.
    if (text.isNotEmpty() && ! text.endsWith ("\n\n"))
        text << (text.endsWithChar ('\n') ? "\n" : "\n\n");

    // The presets file goes first, so a failure here leaves the manifest unchanged and not
    // pointing to a file that was never written.
    writeFile (bundle.getChildFile (presetFileName), presetsFile (presets));
    writeFile (manifest, text + manifestEntries (presets));
}
