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
inline bool isValidUtf8 (std::string_view text) noexcept
{
    for (std::size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char> (text[i]);

        if (lead == 0)
            return true;

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The continuation bytes the first byte announces (C0, C1 and F5 to FF begin none).
        const std::size_t extra = lead >= 0xc2 && lead <= 0xdf ? 1
                                : lead >= 0xe0 && lead <= 0xef ? 2
                                : lead >= 0xf0 && lead <= 0xf4 ? 3
                                                               : 0;
        if (extra == 0)
            return false;

        std::uint32_t codePoint = lead & (0x7fu >> (extra + 1));

        if (i + extra >= text.size())
            return false;

        for (std::size_t k = 1; k <= extra; ++k)
        {
            const auto continuation = static_cast<unsigned char> (text[i + k]);

            if ((continuation & 0xc0u) != 0x80u)
                return false;

            codePoint = (codePoint << 6) | (continuation & 0x3fu);
        }

        const auto overlong = (extra == 2 && codePoint < 0x800u) || (extra == 3 && codePoint < 0x10000u);
        const auto surrogate = codePoint >= 0xd800u && codePoint <= 0xdfffu;

        if (overlong || surrogate || codePoint > 0x10ffffu)
            return false;

        i += extra + 1;
    }

    return true;
}
