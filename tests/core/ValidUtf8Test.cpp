/*
 * Runs isValidUtf8 over a table of well-formed and malformed byte sequences and compares each
 * verdict with the expected one.
 */
#include "core/ValidUtf8.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct Case
{
    const char* name;
    std::string text;
    bool valid;
};

// The entries with a NUL pass an explicit length, because a std::string made from a bare literal
// would stop at the NUL. The 0xff after "ok" and its NUL would be invalid by itself, yet the entry
// is valid since the text ends before it.
const Case cases[] = {
    { "ASCII", "<VELMOR/>", true },
    { "two, three and four bytes", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb8", true },
    { "the last code point", "\xf4\x8f\xbf\xbf", true },
    { "a NUL ends the text", std::string ("ok\0\xff", 4), true },
    { "a second byte that is no continuation", "\xc3(", false },
    { "a continuation byte alone", "\x80", false },
    { "a sequence cut short by the end", "\xe2\x82", false },
    { "a sequence cut short by a NUL", std::string ("\xc3\0", 2), false },
    { "an overlong two-byte form", "\xc0\xaf", false },
    { "an overlong three-byte form", "\xe0\x80\xaf", false },
    { "an overlong four-byte form", "\xf0\x8f\xbf\xbf", false },
    { "a surrogate", "\xed\xa0\x80", false },
    { "beyond the last code point", "\xf4\x90\x80\x80", false },
    { "a byte no sequence begins with", "\xff", false },
};
} // namespace

TEST (ValidUtf8Test, acceptsWellFormedTextOnly)
{
    for (const auto& c : cases)
        EXPECT_EQ (isValidUtf8 (c.text), c.valid) << c.name;
}
