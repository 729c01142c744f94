#include "core/StateReader.h"

#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "core/ValidUtf8.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

namespace
{
// The first word of a block the framework writes with copyXmlToBinary ("VC2!").
constexpr juce::uint32 stateMagic = 0x21324356;
constexpr int headerSize = 8;

// A state is under a kilobyte. The bound keeps every check and the parse of a block in a
// few milliseconds, whatever the host hands over.
constexpr std::size_t maximumTextSize = 64 * 1024;

// The framework's XML reader recurses once per nested element (each begins with '<'). Our
// state holds a dozen elements; a block with far more is refused before the reader sees it.
constexpr std::ptrdiff_t maximumStateElements = 256;

const juce::Identifier paramType { "PARAM" }, idProperty { "id" }, valueProperty { "value" };

bool isKnownParameter (const juce::String& id)
{
    static const juce::StringArray known { ParamIDs::saturation, ParamIDs::oddEvenMix, ParamIDs::saturationMode,
                                           ParamIDs::lowPassFreq, ParamIDs::hiPassFreq, ParamIDs::mix,
                                           ParamIDs::moreControl, ParamIDs::tone, ParamIDs::width,
                                           ParamIDs::analog, ParamIDs::output };
    return known.contains (id);
}

// The framework's XML reader never returns from a processing instruction followed by text
// inside an element. A state holds one only as its leading XML declaration.
bool hasProcessingInstructionAfterDeclaration (std::string_view document)
{
    const auto first = document.find_first_not_of (" \t\r\n");
    auto rest = document.substr (first == std::string_view::npos ? document.size() : first);

    if (rest.substr (0, 2) == "<?")
    {
        const auto declarationEnd = rest.find ("?>");
        rest = declarationEnd == std::string_view::npos ? std::string_view() : rest.substr (declarationEnd + 2);
    }

    return rest.find ("<?") != std::string_view::npos;
}

// The framework's XML reader expands the entities a document type declares, recursively and
// without a bound, so one self-referencing entity overflows the stack. A state needs no
// document type: any "<!" other than a comment or a character-data section is refused.
bool declaresDocumentType (std::string_view document)
{
    for (auto at = document.find ("<!"); at != std::string_view::npos; at = document.find ("<!", at + 2))
    {
        const auto rest = document.substr (at);
        if (rest.substr (0, 4) != "<!--" && rest.substr (0, 9) != "<![CDATA[")
            return true;
    }

    return false;
}

bool isValidCharacterCode (juce::int64 code)
{
    return code > 0 && code <= 0x10ffff && ! (code >= 0xd800 && code <= 0xdfff);
}

// Whether a reference is one of the five the language predefines, or a numeric character
// reference to a real character; the reader would look anything else up in a document type.
bool isPredefinedReference (std::string_view reference)
{
    for (const std::string_view predefined : { "lt", "gt", "amp", "quot", "apos" })
        if (reference == predefined)
            return true;

    if (reference.size() < 2 || reference.front() != '#')
        return false;

    const auto hex = reference[1] == 'x';
    const auto digits = reference.substr (hex ? 2 : 1);

    // Eight hex or twelve decimal digits are as many as the reader takes.
    if (digits.empty() || digits.size() > (hex ? 8u : 12u))
        return false;

    juce::int64 code = 0;
    for (const auto c : digits)
    {
        const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (c))
                               : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0)
            return false;
        code = code * (hex ? 16 : 10) + digit;
    }

    return isValidCharacterCode (code);
}

bool usesUndeclaredEntities (std::string_view document)
{
    for (auto at = document.find ('&'); at != std::string_view::npos; at = document.find ('&', at + 1))
    {
        const auto end = document.find (';', at + 1);
        if (end == std::string_view::npos || ! isPredefinedReference (document.substr (at + 1, end - at - 1)))
            return true;
    }

    return false;
}

// The whole text must be a number; the framework would read "abc" as 0 and "nan" as NaN.
std::optional<double> readFiniteNumber (const juce::String& text)
{
    const auto start = text.getCharPointer().findEndOfWhitespace();
    auto end = start;
    const auto value = juce::CharacterFunctions::readDoubleValue (end);

    if (end == start || ! end.findEndOfWhitespace().isEmpty() || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

juce::ValueTree stateFrom (const juce::XmlElement& root)
{
    juce::ValueTree state (TindleSaturatorAudioProcessor::stateType);

    for (const auto* child : root.getChildIterator())
    {
        if (! child->hasTagName (paramType.toString()))
            continue;

        const auto id = child->getStringAttribute (idProperty);
        const auto value = readFiniteNumber (child->getStringAttribute (valueProperty));

        // The parameter state follows the first child with a parameter's id; later ones would only be saved again.
        if (isKnownParameter (id) && value.has_value() && ! state.getChildWithProperty (idProperty, id).isValid())
            state.appendChild (juce::ValueTree (paramType, { { idProperty, id }, { valueProperty, *value } }), nullptr);
    }

    return state;
}

StateReader::Result refused (const char* reason)
{
    return { {}, reason };
}
} // namespace

StateReader::Result StateReader::read (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerSize)
        return refused ("is too short");

    const auto* bytes = static_cast<const char*> (data);
    const auto magic = juce::ByteOrder::littleEndianInt (bytes);
    const auto announcedLength = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (magic != stateMagic || announcedLength <= 0)
        return refused ("is not a saved plug-in state");

    // The text ends at its announced length, the end of the block or its first zero byte; past
    // the largest text a state may have, nothing more is looked at.
    const auto* text = bytes + headerSize;
    const auto available = static_cast<std::size_t> (juce::jmin (sizeInBytes - headerSize, announcedLength));
    const auto searched = juce::jmin (available, maximumTextSize + 1);
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, searched));
    const std::string_view document (text, zero != nullptr ? static_cast<std::size_t> (zero - text) : searched);

    if (document.size() > maximumTextSize)
        return refused ("is too large");

    // The framework's XML reader reads past the end of text that is not valid UTF-8.
    if (! isValidUtf8 (document))
        return refused ("is not valid UTF-8");

    if (std::count (document.begin(), document.end(), '<') > maximumStateElements)
        return refused ("holds too many elements");

    if (declaresDocumentType (document))
        return refused ("declares a document type");

    if (usesUndeclaredEntities (document))
        return refused ("uses an undeclared entity");

    if (hasProcessingInstructionAfterDeclaration (document))
        return refused ("holds a processing instruction");

    const auto xml = juce::parseXML (juce::String::fromUTF8 (document.data(), static_cast<int> (document.size())));

    if (xml == nullptr)
        return refused ("is not well-formed XML");

    if (! xml->getTagName().equalsIgnoreCase (TindleSaturatorAudioProcessor::stateType.toString()))
        return refused ("holds the state of another plug-in");

    return { stateFrom (*xml), {} };
}
