#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

/** True when a text, up to its end or its first NUL, is well-formed UTF-8: each sequence has the
    length its first byte announces, continuation bytes only after it, no overlong form, no
    surrogate and nothing above U+10FFFF.

    The framework's XML reader reads past the end of a text that is not. The framework's own
    check (juce::CharPointer_UTF8::isValidString) lets continuation bytes of any value through
    from JUCE 8 on, so a text such as "\xc3(" passes it there; this check is the same on every
    version.
*/
namespace valid_utf8_detail
{
// The continuation bytes a first byte announces: 0 for ASCII, -1 for a byte that begins no
// sequence (a continuation byte, C0, C1, F5 to FF).
inline int continuationsAfter (unsigned char lead) noexcept
{
    if (lead < 0x80)
        return 0;

    if (lead >= 0xc2 && lead <= 0xdf)
        return 1;

    if (lead >= 0xe0 && lead <= 0xef)
        return 2;

    return lead >= 0xf0 && lead <= 0xf4 ? 3 : -1;
}

// Whether the sequence of extra continuation bytes after text[start] is whole and names a
// character: no overlong form, no surrogate, nothing above U+10FFFF.
inline bool isWholeCharacter (std::string_view text, std::size_t start, std::size_t extra) noexcept
{
    if (start + extra >= text.size())
        return false;

    std::uint32_t codePoint = static_cast<unsigned char> (text[start]) & (0x7fu >> (extra + 1));

    for (std::size_t k = 1; k <= extra; ++k)
    {
        const auto continuation = static_cast<unsigned char> (text[start + k]);

        if ((continuation & 0xc0u) != 0x80u)
            return false;

        codePoint = (codePoint << 6) | (continuation & 0x3fu);
    }

    const auto overlong = (extra == 2 && codePoint < 0x800u) || (extra == 3 && codePoint < 0x10000u);
    const auto surrogate = codePoint >= 0xd800u && codePoint <= 0xdfffu;
    return ! overlong && ! surrogate && codePoint <= 0x10ffffu;
}
} // namespace valid_utf8_detail

inline bool isValidUtf8 (std::string_view text) noexcept
{
    for (std::size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char> (text[i]);

        if (lead == 0)
            return true;

        const auto extra = valid_utf8_detail::continuationsAfter (lead);

        if (extra < 0 || (extra > 0 && ! valid_utf8_detail::isWholeCharacter (text, i, static_cast<std::size_t> (extra))))
            return false;

        i += static_cast<std::size_t> (extra) + 1;
    }

    return true;
}
