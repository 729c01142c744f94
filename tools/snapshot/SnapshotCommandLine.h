#pragma once

#include "EditorSnapshot.h"

#include <optional>

/** What velmor-snapshot was asked to do. */
struct SnapshotCommand
{
    SnapshotSettings settings;
    juce::String outputFile;    // one picture with the settings above
    juce::String allDirectory;  // or every mode in both themes into this folder
    bool showHelp = false;
};

/** Reads the arguments (without the program name). On a mistake returns nothing and sets the
    message for the user. */
std::optional<SnapshotCommand> parseSnapshotCommandLine (const juce::StringArray& arguments, juce::String& error);

juce::String snapshotUsage();
