/*
 * Turns preset text into finished presets in two passes. The first splits the lines into drafts
 * that remember their line numbers; the second applies each draft to a processor of its own and
 * keeps the state and parameter values that result. The first fault in either pass throws through
 * Reader::fail, so a caller gets the whole list or none of it. Reader holds nothing but the
 * source's name for messages, and the drafts are handed from method to method.
 */
#include "PresetSource.h"

#include "ParameterAssignments.h"
#include "ToolError.h"

#include "core/TindleSaturatorAudioProcessor.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Names become file names and labels in every host: plain printable characters only.
const juce::String nameCharacters { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -&'()+," };
constexpr int maximumNameLength = 40;

struct Setting
{
    juce::String id;
    juce::String text;
    int line = 0;
};

struct Draft
{
    juce::String name;
    juce::String purpose;
    std::vector<Setting> settings;
    int line = 0;
};

class Reader
{
public:
    explicit Reader (const juce::String& name) : sourceName (name) {}

    // A line of 0 stands for the whole file.
    [[noreturn]] void fail (int line, const juce::String& message) const
    {
        const auto place = line > 0 ? sourceName + ":" + juce::String (line) : sourceName;
        throw PresetSource::Error ((place + ": " + message).toStdString());
    }

    std::vector<Draft> read (const juce::String& text) const
    {
        std::vector<Draft> drafts;
        const auto lines = juce::StringArray::fromLines (text);

        for (int index = 0; index < lines.size(); ++index)
        {
            const auto content = lines[index].trim();

            // A name line opens a new draft, and the settings after it go to the last one.
            // readName sees the drafts before the new one is added, so a name is never compared
            // with itself.
            if (content.startsWithChar ('['))
                drafts.push_back (readName (content, index + 1, drafts));
            else if (content.isNotEmpty() && ! content.startsWithChar ('#'))
                readSetting (content, index + 1, drafts);
        }

        if (drafts.empty())
            fail (0, "no presets: each begins with its [Name]");

        // Tested once the text is read to its end, since the purpose may stand anywhere among a
        // preset's settings.
        for (const auto& draft : drafts)
            if (draft.purpose.isEmpty())
                fail (draft.line, "\"" + draft.name + "\" has no purpose = line");

        return drafts;
    }

    PresetSource::Preset build (const Draft& draft) const
    {
        // A new processor for each preset keeps one preset's settings out of the next, and
        // parameters that the draft leaves out keep their initial values.
        TindleSaturatorAudioProcessor processor;

        for (const auto& setting : draft.settings)
        {
            const auto assignment = setting.id + "=" + setting.text;

            try
            {
                // Parsed one at a time, so that a fault can be reported with the line of its own
                // setting.
                ParameterAssignments::parse ({ assignment }, processor.apvts).applyTo (processor.apvts);
            }
            catch (const ToolError& error)
            {
                fail (setting.line, "\"" + draft.name + "\": " + error.what());
            }

            // Must follow applyTo, because it compares the written value with the one the
            // parameter now holds.
            checkOnStep (processor, setting, draft);
        }

        PresetSource::Preset preset { draft.name, draft.purpose, {}, {} };
        processor.getStateInformation (preset.state);

        // Parameters that are not ranged have no range to convert by and are passed over.
        for (auto* parameter : processor.getParameters())
            if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
                preset.values.push_back ({ ranged->getParameterID(),
                                           ranged->convertFrom0to1 (ranged->getValue()),
                                           ranged->getValue() });

        return preset;
    }

private:
    Draft readName (const juce::String& content, int line, const std::vector<Draft>& earlier) const
    {
        if (! content.endsWithChar (']'))
            fail (line, "a preset name needs its closing ]: " + content);

        return { checkedName (content.substring (1, content.length() - 1).trim(), line, earlier), {}, {}, line };
    }

    // A purpose = ... or an ID = VALUE line, for the preset named last.
    void readSetting (const juce::String& content, int line, std::vector<Draft>& drafts) const
    {
        if (! content.containsChar ('='))
            fail (line, "expected [Name], purpose = ... or ID = VALUE, not \"" + content + "\"");

        if (drafts.empty())
            fail (line, "\"" + content + "\" comes before the first [Name]");

        auto& draft = drafts.back();
        // Splits at the first equals sign, so "a = b=c" gives the key "a" and the value "b=c".
        const auto key = content.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto value = content.fromFirstOccurrenceOf ("=", false, false).trim();

        if (key == "purpose")
        {
            if (draft.purpose.isNotEmpty())
                fail (line, "\"" + draft.name + "\" has a second purpose");
            if (value.isEmpty())
                fail (line, "\"" + draft.name + "\" has an empty purpose");

            draft.purpose = value;
            return;
        }

        // IDs are compared with regard to case, and a repeat is refused even when both values
        // agree.
        for (const auto& earlier : draft.settings)
            if (earlier.id == key)
                fail (line, "\"" + draft.name + "\" sets " + key + " twice (first on line " + juce::String (earlier.line) + ")");

        draft.settings.push_back ({ key, value, line });
    }

    juce::String checkedName (const juce::String& name, int line, const std::vector<Draft>& earlier) const
    {
        if (name.isEmpty())
            fail (line, "a preset needs a name between [ and ]");
        if (! name.containsOnly (nameCharacters) || name.length() > maximumNameLength)
            fail (line, "the name \"" + name + "\" must be at most " + juce::String (maximumNameLength)
                            + " letters, digits, spaces and - & ' ( ) + ,");

        // Case is ignored because names that differ in case alone would be one file on some file
        // systems.
        for (const auto& draft : earlier)
            if (draft.name.equalsIgnoreCase (name))
                fail (line, "a second preset named \"" + name + "\" (first on line " + juce::String (draft.line) + ")");

        return name;
    }

    // A value between two of the parameter's steps would be moved silently to one of them.
    void checkOnStep (const TindleSaturatorAudioProcessor& processor, const Setting& setting, const Draft& draft) const
    {
        const auto* parameter = processor.apvts.getParameter (setting.id);
        const auto& range = parameter->getNormalisableRange();
        const auto text = setting.text.toStdString();
        char* end = nullptr;
        const auto given = std::strtod (text.c_str(), &end);

        // Leaves continuous parameters alone, as well as choices, switches and text that is not a
        // bare number: for "12 dB", strtod stops before the unit and end falls short of the text's
        // end.
        if (range.interval <= 0.0f || end != text.c_str() + text.size()
            || dynamic_cast<const juce::AudioParameterFloat*> (parameter) == nullptr)
            return;

        const auto held = static_cast<double> (parameter->convertFrom0to1 (parameter->getValue()));

        // A hundredth of a step allows for float rounding. With steps of 0.1, a written 0.3 is
        // held within about 0.00000002 and passes, while 0.25 moves by about 0.05, well over the
        // 0.001 allowed.
        if (std::abs (held - given) > 0.01 * range.interval)
            fail (setting.line, "\"" + draft.name + "\": " + setting.id + " = " + setting.text
                                    + " lies between the parameter's steps of " + juce::String (range.interval)
                                    + " (the nearest is " + juce::String (held) + ")");
    }

    juce::String sourceName;
};
} // namespace

std::vector<PresetSource::Preset> PresetSource::read (const juce::File& source)
{
    // A missing file would otherwise load as empty text and be reported as having no presets.
    if (! source.existsAsFile())
        throw Error ((source.getFullPathName() + ": no such file").toStdString());

    return parse (source.loadFileAsString(), source.getFullPathName());
}

std::vector<PresetSource::Preset> PresetSource::parse (const juce::String& text, const juce::String& sourceName)
{
    const Reader reader (sourceName);
    std::vector<Preset> presets;

    // The whole text is read before the first build, so a malformed line near the end is reported
    // ahead of a bad value near the start.
    for (const auto& draft : reader.read (text))
        presets.push_back (reader.build (draft));

    return presets;
}
