// velmor-icon: draws the standalone program's icon from the editor at the given sizes, as
// <folder>/<size>x<size>/apps/velmor.png, the layout of an icon theme.

#include "EditorSnapshot.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "Usage: velmor-icon <folder> <size>...\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));

    for (int i = 2; i < argc; ++i)
    {
        const auto size = juce::String (argv[i]).getIntValue();
        if (size <= 0)
        {
            std::cerr << "velmor-icon: not a size: " << argv[i] << "\n";
            return 2;
        }

        const auto file = folder.getChildFile (juce::String (size) + "x" + juce::String (size))
                              .getChildFile ("apps")
                              .getChildFile ("velmor.png");
        const auto icon = renderEditorIcon (SnapshotSettings(), size);

        if (! icon.isValid() || ! file.getParentDirectory().createDirectory() || ! writePng (icon, file))
        {
            std::cerr << "velmor-icon: cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }

    return 0;
}
