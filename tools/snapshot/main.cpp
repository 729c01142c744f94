// velmor-snapshot: renders the editor offscreen to PNG, for the documentation and for reviews.

#include "EditorSnapshot.h"
#include "SnapshotCommandLine.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
bool write (const SnapshotSettings& settings, const juce::File& file)
{
    if (writePng (renderEditorSnapshot (settings), file))
    {
        std::cout << file.getFullPathName() << "\n";
        return true;
    }

    std::cerr << "velmor-snapshot: cannot write " << file.getFullPathName() << "\n";
    return false;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    juce::String error;
    const auto command = parseSnapshotCommandLine (arguments, error);

    if (! command.has_value())
    {
        std::cerr << "velmor-snapshot: " << error << "\n\n" << snapshotUsage();
        return 2;
    }

    if (command->showHelp)
    {
        std::cout << snapshotUsage();
        return 0;
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    const auto workingDirectory = juce::File::getCurrentWorkingDirectory();

    if (command->allDirectory.isEmpty())
        return write (command->settings, workingDirectory.getChildFile (command->outputFile)) ? 0 : 1;

    const auto folder = workingDirectory.getChildFile (command->allDirectory);
    if (! folder.createDirectory())
    {
        std::cerr << "velmor-snapshot: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    for (const auto theme : { false, true })
    {
        for (int mode = 0; mode < 5; ++mode)
        {
            auto settings = command->settings;
            settings.mode = mode;
            settings.lightTheme = theme;

            if (! write (settings, folder.getChildFile (snapshotFileName (mode, theme))))
                return 1;
        }
    }

    return 0;
}
