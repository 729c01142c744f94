// velmor-snapshot: renders the editor offscreen to PNG or JPEG, for the documentation and for reviews.

#include "EditorSnapshot.h"
#include "SnapshotCommandLine.h"
#include "ToolError.h"
#include "ToolMain.h"

#include "dsp/SaturationMode.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
void write (const SnapshotSettings& settings, const juce::File& file)
{
    if (! writeImage (renderEditorSnapshot (settings), file))
        throw ToolError ("cannot write " + file.getFullPathName(), ToolError::badFile);

    std::cout << file.getFullPathName() << "\n";
}

void writeAll (const SnapshotSettings& settings, const juce::File& folder)
{
    // Succeeds too when the folder is already there.
    if (! folder.createDirectory())
        throw ToolError ("cannot create " + folder.getFullPathName(), ToolError::badFile);

    for (const auto theme : { false, true })
    {
        // snapshotFileName keeps its own list of names, so a mode added to the table needs one
        // there as well; StringArray gives an empty string for an index past its end.
        for (int mode = 0; mode < numSaturationModes; ++mode)
        {
            // A fresh copy for each picture: mode and theme are replaced, while saturation,
            // odd/even blend and layout stay as the user gave them.
            auto picture = settings;
            picture.mode = mode;
            picture.lightTheme = theme;
            write (picture, folder.getChildFile (snapshotFileName (mode, theme)));
        }
    }
}

int runSnapshot (const juce::StringArray& arguments)
{
    juce::String error;
    const auto command = parseSnapshotCommandLine (arguments, error);

    if (! command.has_value())
        throw ToolError (error, ToolError::badCommandLine);

    if (command->showHelp)
    {
        std::cout << snapshotUsage();
        return 0;
    }

    // Created only after the command line is accepted and help is dealt with, so those paths never
    // start the GUI. It has to live until the last picture is written.
    const juce::ScopedJuceInitialiser_GUI framework;
    const auto workingDirectory = juce::File::getCurrentWorkingDirectory();

    // The parser lets exactly one of the two targets through, so an empty allDirectory means
    // outputFile is set. getChildFile takes an absolute path as it is.
    if (command->allDirectory.isEmpty())
        write (command->settings, workingDirectory.getChildFile (command->outputFile));
    else
        writeAll (command->settings, workingDirectory.getChildFile (command->allDirectory));

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    return ToolMain ("velmor-snapshot", argc, argv).run (runSnapshot, snapshotUsage());
}
