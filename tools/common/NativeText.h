#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>

/** The bytes of file names and arguments as the system hands them over, carried in the
    framework's text without loss.

    A name on Linux is any bytes; the framework's text is Unicode. Well-formed UTF-8 reads as
    itself, and each byte that is not part of it is kept as one of the characters U+DC80 to
    U+DCFF (lone surrogates, which no well-formed UTF-8 holds), so that the text turns back into
    the very bytes it came from.
*/
class NativeText
{
public:
    static juce::String fromBytes (std::string_view bytes);
    static std::string toBytes (const juce::String& text);
};
