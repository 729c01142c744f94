#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace testing_support
{
/** A processor state block that a broken host, a damaged project or a traded preset could hand
    over, with the plug-in's framing (8-byte header, then the text). */
struct HostileStateBlock
{
    const char* what;
    juce::MemoryBlock block;
};

/** The framework's state block around any bytes, the announced length counting a final zero. */
inline juce::MemoryBlock stateBlockAround (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (text.size() + 1));
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** Blocks that crashed, hung or froze the framework's XML reader, each around a root that would
    set "saturation" to 0.9 and "width" to 0.1 were it read: every one must change nothing. */
inline std::vector<HostileStateBlock> hostileStateBlocks()
{
    const std::string params = R"(<PARAM id="saturation" value="0.9"/><PARAM id="width" value="0.1"/>)";
    const auto root = [&params] (const std::string& inside) { return "<VELMOR>" + params + inside + "</VELMOR>"; };

    std::string manyAttributes = R"(<VELMOR><PARAM id="saturation" value="0.9")";
    for (int i = 0; i < 200000; ++i)
        manyAttributes += " a" + std::to_string (i) + "=\"\"";
    manyAttributes += R"(/><PARAM id="width" value="0.1"/></VELMOR>)";

    std::string laughs = "<!DOCTYPE VELMOR [<!ENTITY a0 \"ha\">";
    for (int i = 1; i < 30; ++i)
        laughs += "<!ENTITY a" + std::to_string (i) + " \"&a" + std::to_string (i - 1) + ";&a" + std::to_string (i - 1) + ";\">";
    laughs += "]>";

    std::string nested;
    for (int i = 0; i < 100000; ++i)
        nested += "<n>";

    return {
        { "self-referencing entity in a document type",
          stateBlockAround (R"(<!DOCTYPE VELMOR [<!ENTITY % p "<!ENTITY a '&#x26;a;'>"> %p;]>)" + root ("&a;")) },
        { "entities that double thirty times", stateBlockAround (laughs + root ("&a29;")) },
        { "external entity", stateBlockAround (R"(<!DOCTYPE VELMOR [<!ENTITY x SYSTEM "/dev/zero">]>)" + root ("&x;")) },
        { "undeclared entity", stateBlockAround (root ("&x;")) },
        { "nesting 100000 deep", stateBlockAround (root (nested)) },
        { "processing instruction followed by text", stateBlockAround ("<?xml version=\"1.0\"?>" + root ("<?x?>text")) },
        { "comment holding 300 '<'", stateBlockAround (root ("<!--" + std::string (300, '<') + "-->")) },
        { "bytes that are not UTF-8", stateBlockAround (root (std::string (60, '\xff'))) },
        { "200000 attributes on one PARAM", stateBlockAround (manyAttributes) },
    };
}
} // namespace testing_support
