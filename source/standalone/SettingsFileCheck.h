#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Checks the standalone program's settings file before the framework reads it.

    A file that the framework's XML reader cannot read safely (it would crash or hang on it) or
    cannot read at all is damaged: it is renamed to "<name>.damaged" (numbered when that name is
    taken) and named on stderr, so that the program starts with its default settings and the
    file stays where the user can look at it. Every stored value is checked too, because the
    framework reads values that look like XML (the audio set-up) as XML. A file larger than any
    the program writes, or one that is not a regular file (a link to a device, say), is set
    aside so before any of it is read.

    Returns false when a damaged file is still in place because it could not be renamed: the
    settings must then not be read from it.
*/
bool setAsideIfDamaged (const juce::PropertiesFile::Options& options);
