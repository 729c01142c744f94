#pragma once

#include <juce_core/juce_core.h>

/** The theme last chosen in any VELMOR window, kept for the user between runs in a small file
    of its own ("theme=light" or "theme=dark"), apart from the plug-in's state: on Linux
    velmor/preferences in the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config),
    elsewhere VELMOR/preferences in the user's application data folder. Message thread only,
    but for applyStoredOnce.
*/
class ThemePreference
{
public:
    static juce::File file();

    /** The stored theme: true for light; dark when there is no file or it says nothing usable. */
    static bool storedLightTheme();

    /** Stores the theme, replacing the file as a whole. Returns false when it cannot be written. */
    static bool store (bool light);

    /** The first time in a process, sets the process-wide theme to the stored one: at once on the
        message thread, from any other thread as soon as the message thread gets to it. */
    static void applyStoredOnce();
};
