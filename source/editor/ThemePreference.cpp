#include "editor/ThemePreference.h"

#include "editor/TindleLookAndFeel.h"

#include <juce_events/juce_events.h>

namespace
{
const juce::String themeKey { "theme" };

juce::File configurationFolder()
{
#if JUCE_LINUX || JUCE_BSD
    // As the XDG base directories have it: a relative or empty XDG_CONFIG_HOME is ignored.
    const auto configured = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});

    if (juce::File::isAbsolutePath (configured))
        return juce::File (configured).getChildFile ("velmor");

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/velmor");
#else
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("VELMOR");
#endif
}
} // namespace

juce::File ThemePreference::file()
{
    return configurationFolder().getChildFile ("preferences");
}

bool ThemePreference::storedLightTheme()
{
    juce::StringArray lines;
    file().readLines (lines);

    for (const auto& line : lines)
        if (line.upToFirstOccurrenceOf ("=", false, false).trim() == themeKey)
            return line.fromFirstOccurrenceOf ("=", false, false).trim() == "light";

    return false;
}

bool ThemePreference::store (bool light)
{
    const auto target = file();
    return target.getParentDirectory().createDirectory()
           && target.replaceWithText (themeKey + "=" + (light ? "light" : "dark") + "\n", false, false, "\n");
}

void ThemePreference::applyStoredOnce()
{
    // The theme is the message thread's; a host may make a processor on another thread.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync ([] { applyStoredOnce(); });
        return;
    }

    static bool applied = false;

    if (applied)
        return;

    applied = true;
    lightTheme = storedLightTheme();
}
