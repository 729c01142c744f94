// The description files of the built LV2 bundle, which LV2 hosts read before loading anything.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
const juce::File bundle { VELMOR_LV2_BUNDLE };
const juce::String uriReference = juce::String ("<") + VELMOR_LV2_URI + ">";

// The text of the plug-in's own description block: from its URI to the next blank line.
juce::String pluginBlock (const juce::String& turtle)
{
    const auto start = turtle.indexOf (uriReference + "\n");
    if (start < 0)
        return {};

    const auto end = turtle.indexOf (start, "\n\n");
    return end < 0 ? turtle.substring (start) : turtle.substring (start, end);
}
} // namespace

TEST (Lv2BundleTest, manifestNamesThePluginByItsUriAndBinary)
{
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
    const auto block = pluginBlock (manifest);
    ASSERT_TRUE (block.isNotEmpty()) << manifest;
    EXPECT_TRUE (block.contains ("a lv2:Plugin")) << block;

    const auto binary = block.fromFirstOccurrenceOf ("lv2:binary <", false, false).upToFirstOccurrenceOf (">", false, false);
    EXPECT_TRUE (bundle.getChildFile (binary).existsAsFile()) << binary;
}

TEST (Lv2BundleTest, descriptionCarriesNameVersionAndParametersInOrder)
{
    const auto description = bundle.getChildFile ("dsp.ttl").loadFileAsString();
    const auto block = pluginBlock (description);
    ASSERT_TRUE (block.isNotEmpty()) << description;

    EXPECT_TRUE (block.contains ("doap:name \"VELMOR\"")) << block;
    EXPECT_TRUE (block.contains ("doap:revision \"1.0.0\"")) << block;
    EXPECT_TRUE (block.contains ("foaf:name \"VELMOR\"")) << block;
    EXPECT_FALSE (block.contains ("lv2:InstrumentPlugin")) << block;

    const auto writable = block.fromFirstOccurrenceOf ("patch:writable", false, false).upToFirstOccurrenceOf (";", false, false);
    auto names = juce::StringArray::fromTokens (writable, ", \t\n", {});
    names.removeEmptyStrings();

    const juce::StringArray expected { "plug:saturation", "plug:oddEvenMix", "plug:saturationMode", "plug:lowPassFreq",
                                       "plug:hiPassFreq", "plug:mix", "plug:moreControl", "plug:tone",
                                       "plug:width", "plug:analog", "plug:output" };
    EXPECT_EQ (names.joinIntoString (" "), expected.joinIntoString (" "));
}
