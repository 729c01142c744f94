#include "NativeText.h"

#include <cwchar>

namespace
{
constexpr juce::juce_wchar firstKeptByte = 0xdc00;

bool isKeptByte (juce::juce_wchar character)
{
    return character >= firstKeptByte && character <= firstKeptByte + 0xff;
}

// Appends a character as UTF-8, the way the system spells names.
void appendUtf8 (std::string& bytes, juce::juce_wchar character)
{
    char encoded[8] {};
    const auto length = juce::CharPointer_UTF8 (encoded).getBytesRequiredFor (character);
    juce::CharPointer_UTF8 (encoded).write (character);
    bytes.append (encoded, length);
}
} // namespace

juce::String NativeText::fromBytes (std::string_view bytes)
{
    juce::String text;
    text.preallocateBytes (bytes.size() * 3);

    // The C library's UTF-8 decoder, so that what counts as well-formed is the system's.
    const auto utf8 = newlocale (LC_CTYPE_MASK, "C.UTF-8", nullptr);
    const auto previous = uselocale (utf8);
    std::mbstate_t state {};

    for (size_t at = 0; at < bytes.size();)
    {
        wchar_t character = 0;
        const auto used = std::mbrtowc (&character, bytes.data() + at, bytes.size() - at, &state);

        if (used == static_cast<size_t> (-1) || used == static_cast<size_t> (-2) || used == 0
            || (character >= 0xd800 && character <= 0xdfff))
        {
            text += juce::String::charToString (firstKeptByte + static_cast<unsigned char> (bytes[at]));
            state = {};
            ++at;
            continue;
        }

        text += juce::String::charToString (static_cast<juce::juce_wchar> (character));
        at += used;
    }

    uselocale (previous);
    freelocale (utf8);
    return text;
}

std::string NativeText::toBytes (const juce::String& text)
{
    std::string bytes;
    bytes.reserve (static_cast<size_t> (text.getNumBytesAsUTF8()));

    for (auto character = text.getCharPointer(); ! character.isEmpty();)
    {
        const auto next = character.getAndAdvance();

        if (isKeptByte (next))
            bytes.push_back (static_cast<char> (next - firstKeptByte));
        else
            appendUtf8 (bytes, next);
    }

    return bytes;
}
