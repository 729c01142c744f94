#include "PluginSettings.h"

#include "ParameterSweep.h"

#include <cmath>
#include <cstdlib>

namespace
{
// The whole text has to be a number: "0.5" is accepted, while "0.5 dB" leaves characters unread
// and goes to the plug-in as text. On failure `value` is left untouched.
bool parseNormalised (const juce::String& text, float& value)
{
    const auto trimmed = text.trim().toStdString();
    char* end = nullptr;
    const auto number = std::strtod (trimmed.c_str(), &end);

    // The range test is negated so that NaN, which fails both comparisons, is refused as well.
    if (trimmed.empty() || end != trimmed.c_str() + trimmed.size() || ! (number >= 0.0 && number <= 1.0))
        return false;

    value = static_cast<float> (number);
    return true;
}

// The first number in a text such as "-6.0 dB", or NaN when there is none.
double leadingNumber (const juce::String& text)
{
    const auto start = text.indexOfAnyOf ("-+0123456789.");

    if (start < 0)
        return std::nan ("");

    const auto rest = text.substring (start).toStdString();
    char* end = nullptr;
    const auto number = std::strtod (rest.c_str(), &end);
    return end == rest.c_str() ? std::nan ("") : number;
}

// Whether the plug-in's own text for a value says what the user asked for.
bool textMatches (const juce::String& asked, const juce::String& shown)
{
    const auto a = asked.trim(), s = shown.trim();

    if (a.equalsIgnoreCase (s) || s.startsWithIgnoreCase (a))
        return true;

    // Asking for "-6" allows a difference of 0.03, so "-6.02 dB" matches and "-6.1 dB" does not.
    const auto askedNumber = leadingNumber (a), shownNumber = leadingNumber (s);

    // Plug-ins round what they show; half a percent (or a thousandth near zero) is the same setting.
    return std::isfinite (askedNumber) && std::isfinite (shownNumber)
           && std::abs (askedNumber - shownNumber) <= std::max (1.0e-3, 5.0e-3 * std::abs (askedNumber));
}

// The first match in the plug-in's parameter order wins, with the name tried before the ID on each
// parameter. Callers trim the name they pass.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
    {
        if (parameter->getName (1024).trim().equalsIgnoreCase (name))
            return parameter;

        if (const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (hosted->getParameterID().equalsIgnoreCase (name))
                return parameter;
    }

    return nullptr;
}

juce::String parameterNames (juce::AudioPluginInstance& plugin)
{
    juce::StringArray names;

    for (auto* parameter : plugin.getParameters())
        names.add ("\"" + parameter->getName (1024).trim() + "\"");

    return names.isEmpty() ? juce::String ("(none)") : names.joinIntoString (", ");
}
} // namespace

juce::String PluginSettings::apply (juce::AudioPluginInstance& plugin, const juce::StringArray& assignments)
{
    for (const auto& assignment : assignments)
    {
        // Splitting at the first "=" lets the value contain others: "Mode=A=B" sets "Mode" to
        // "A=B".
        const auto name = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto text = assignment.fromFirstOccurrenceOf ("=", false, false).trim();
        auto* parameter = findParameter (plugin, name);

        if (parameter == nullptr)
            return plugin.getName() + " has no parameter \"" + name + "\": its parameters are " + parameterNames (plugin);

        auto value = 0.0f;

        if (! parseNormalised (text, value))
        {
            // The clamped value is the one rendered and later set, so the comparison judges what
            // the plug-in will really receive.
            value = juce::jlimit (0.0f, 1.0f, parameter->getValueForText (text));
            const auto shown = parameter->getText (value, 1024);

            if (! textMatches (text, shown))
                return plugin.getName() + " did not take \"" + text + "\" for " + name + " (it shows \"" + shown
                       + "\"): give a normalised value from 0 to 1";
        }

        parameter->setValueNotifyingHost (value);
    }

    return {};
}

juce::String PluginSettings::findMoving (juce::AudioPluginInstance& plugin, const juce::StringArray& names, std::vector<int>& indices)
{
    for (const auto& name : names)
    {
        if (name.trim().equalsIgnoreCase ("all"))
        {
            for (const auto* parameter : ParameterSweep::everyContinuousParameter (plugin))
                indices.push_back (parameter->getParameterIndex());

            continue;
        }

        const auto* parameter = findParameter (plugin, name.trim());

        if (parameter == nullptr)
            return plugin.getName() + " has no parameter \"" + name.trim() + "\": its parameters are " + parameterNames (plugin);

        indices.push_back (parameter->getParameterIndex());
    }

    return {};
}

juce::StringPairArray PluginSettings::describe (juce::AudioPluginInstance& plugin, const juce::StringArray& assignments)
{
    juce::StringPairArray described;

    // Unknown names are left out. Two settings of one parameter, such as "Mix=0.2" and "Mix=0.8",
    // both show its final value.
    for (const auto& assignment : assignments)
        if (auto* parameter = findParameter (plugin, assignment.upToFirstOccurrenceOf ("=", false, false).trim()))
            described.set (assignment, parameter->getCurrentValueAsText());

    return described;
}
