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

namespace
{
// The description block of one parameter in dsp.ttl: from "plug:<id>" to the next blank line.
juce::String parameterBlock (const juce::String& id)
{
    const auto description = bundle.getChildFile ("dsp.ttl").loadFileAsString();
    const auto start = description.indexOf ("plug:" + id + "\n");
    if (start < 0)
        return {};

    return description.substring (start, description.indexOf (start, "\n\n"));
}

// The scale points of a parameter as "label=value" in their order.
juce::StringArray scalePoints (const juce::String& block)
{
    juce::StringArray points;
    auto rest = block.fromFirstOccurrenceOf ("lv2:scalePoint", false, false);

    while (rest.contains ("rdfs:label \""))
    {
        rest = rest.fromFirstOccurrenceOf ("rdfs:label \"", false, false);
        const auto label = rest.upToFirstOccurrenceOf ("\"", false, false);
        rest = rest.fromFirstOccurrenceOf ("rdf:value ", false, false);
        points.add (label + "=" + rest.upToFirstOccurrenceOf (" ", false, false));
    }

    return points;
}
} // namespace

// A host offers the labels of a parameter's scale points and sends the value beside the chosen
// label, in the parameter's own range.
TEST (Lv2BundleTest, scalePointsCarryTheRealValuesOfTheirLabels)
{
    struct Case
    {
        const char* id;
        const char* range;
        const char* points;
    };

    const Case cases[] = {
        { "saturationMode", "lv2:minimum 0 ;\n\tlv2:maximum 4", "SOFT=0 HARD=1 WARM=2 TUBE=3 BLOOM=4" },
        { "moreControl", "lv2:minimum 0 ;\n\tlv2:maximum 1", "Off=0 On=1" },
    };

    for (const auto& c : cases)
    {
        const auto block = parameterBlock (c.id);
        ASSERT_TRUE (block.isNotEmpty()) << c.id;
        EXPECT_TRUE (block.contains (c.range)) << block;
        EXPECT_EQ (scalePoints (block).joinIntoString (" "), juce::String (c.points)) << block;
    }
}

TEST (Lv2BundleTest, pluginIsADistortionEffectWithoutEmptyAddresses)
{
    const auto block = pluginBlock (bundle.getChildFile ("dsp.ttl").loadFileAsString());
    ASSERT_TRUE (block.isNotEmpty());

    const auto classes = block.fromFirstOccurrenceOf ("\ta ", false, false).upToFirstOccurrenceOf (";", false, false);
    EXPECT_TRUE (classes.contains ("lv2:DistortionPlugin")) << block;
    EXPECT_FALSE (block.contains ("<>")) << block;
}

// The processor has one program without a name; a preset for it would restore nothing.
TEST (Lv2BundleTest, manifestListsNoPresetForTheNamelessProgram)
{
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
    EXPECT_FALSE (manifest.contains (juce::String (VELMOR_LV2_URI) + ":Program")) << manifest;
    EXPECT_FALSE (manifest.contains ("rdfs:label \"\"")) << manifest;
}
