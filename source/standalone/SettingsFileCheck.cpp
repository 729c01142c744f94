#include "standalone/SettingsFileCheck.h"

#include "core/ValidUtf8.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <string_view>

namespace
{
// Far larger than any settings file the program writes (a few kilobytes), and small enough to
// read at once: anything larger is set aside before a byte of it is read.
constexpr juce::int64 largestSettingsFile = 1024 * 1024;

// The framework's XML reader recurses once per nested element (each begins with '<'). A
// settings file holds a few dozen elements; this many nested ones stay far from the stack's end.
constexpr std::ptrdiff_t maximumElements = 1024;

// Entity references the reader resolves without a document type: the predefined five and
// numeric character references (a handful of digits, so only the next few characters count).
bool isPlainEntityReference (std::string_view reference)
{
    for (const std::string_view predefined : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
        if (reference.substr (0, predefined.size()) == predefined)
            return true;

    const auto hexadecimal = reference.substr (0, 3) == "&#x";
    if (! hexadecimal && reference.substr (0, 2) != "&#")
        return false;

    const auto digitsStart = hexadecimal ? 3u : 2u;
    const auto end = reference.substr (0, 16).find (';', digitsStart);
    if (end == std::string_view::npos || end == digitsStart)
        return false;

    const auto digits = reference.substr (digitsStart, end - digitsStart);
    return std::all_of (digits.begin(), digits.end(), [hexadecimal] (char c)
    {
        const auto character = static_cast<unsigned char> (c);
        return hexadecimal ? std::isxdigit (character) != 0 : std::isdigit (character) != 0;
    });
}

// Why the framework's XML reader cannot read this text safely, or an empty string when it can.
// It reads past the end of text that is not UTF-8, recurses once per nested element, expands
// entities defined in a document type declaration without a bound, and never returns from a
// processing instruction followed by text inside an element.
juce::String findUnsafeXml (std::string_view xml)
{
    if (! isValidUtf8 (xml))
        return "it is not UTF-8 text";

    if (std::count (xml.begin(), xml.end(), '<') > maximumElements)
        return "it holds more than " + juce::String (maximumElements) + " elements";

    for (auto at = xml.find ("<!"); at != std::string_view::npos; at = xml.find ("<!", at + 2))
        if (xml.substr (at, 4) != "<!--" && xml.substr (at, 9) != "<![CDATA[")
            return "it declares a document type";

    for (auto at = xml.find ('&'); at != std::string_view::npos; at = xml.find ('&', at + 1))
        if (! isPlainEntityReference (xml.substr (at)))
            return "it refers to an entity";

    auto rest = xml.substr (std::min (xml.size(), xml.find_first_not_of (" \t\r\n")));

    if (rest.substr (0, 2) == "<?")
        rest = rest.substr (std::min (rest.size(), rest.find ("?>")));

    if (rest.find ("<?") != std::string_view::npos)
        return "it holds a processing instruction";

    return {};
}

juce::String findDamage (const juce::PropertiesFile::Options& options)
{
    const auto file = options.getDefaultFile();

    // A device or a pipe (through a link, say) never ends, or never begins.
    std::error_code error;

    if (! std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error))
        return "it is not a regular file";

    if (file.getSize() > largestSettingsFile)
        return "it is larger than any settings file the program writes";

    juce::FileInputStream stream (file);
    juce::MemoryBlock content;

    if (stream.failedToOpen())
        return "it cannot be read";

    // Read with a bound all the same: the file may have grown since it was measured.
    stream.readIntoMemoryBlock (content, largestSettingsFile + 1);

    if (static_cast<juce::int64> (content.getSize()) > largestSettingsFile)
        return "it is larger than any settings file the program writes";

    const std::string_view text (static_cast<const char*> (content.getData()), content.getSize());

    // The framework reads its binary formats without its XML reader.
    const auto isBinary = text.substr (0, 4) == "PROP" || text.substr (0, 4) == "CPRP";

    if (! isBinary)
        if (const auto damage = findUnsafeXml (text); damage.isNotEmpty())
            return damage;

    auto readOnly = options;
    readOnly.doNotSave = true;
    juce::PropertiesFile properties (readOnly);

    if (! properties.isValidFile())
        return "it is not a settings file";

    const auto& values = properties.getAllProperties();

    // The framework reads a value as XML where it begins like XML: the audio set-up when it
    // starts, every value when it saves.
    for (int i = 0; i < values.size(); ++i)
    {
        const auto value = values.getAllValues()[i];
        const std::string_view valueText (value.toRawUTF8(), value.getNumBytesAsUTF8());

        if (! value.trimStart().startsWithChar ('<'))
            continue;

        if (const auto damage = findUnsafeXml (valueText); damage.isNotEmpty())
            return "its value \"" + values.getAllKeys()[i] + "\" is damaged: " + damage;
    }

    return {};
}
} // namespace

bool setAsideIfDamaged (const juce::PropertiesFile::Options& options)
{
    const auto file = options.getDefaultFile();

    if (! file.exists())
        return true;

    const auto damage = findDamage (options);

    if (damage.isEmpty())
        return true;

    const auto setAside = file.getParentDirectory().getNonexistentChildFile (file.getFileName() + ".damaged", {}, false);
    const auto moved = file.moveFileTo (setAside);

    std::cerr << options.applicationName << ": the settings file " << file.getFullPathName() << " cannot be used ("
              << damage << "); "
              << (moved ? "it is set aside as " + setAside.getFullPathName() + " and" : juce::String ("it cannot be set aside, so"))
              << " the program starts with its default settings." << std::endl;

    return moved || ! file.exists();
}
