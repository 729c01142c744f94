// velmor-icon: draws the standalone program's icon from the editor at the given sizes, as
// <folder>/<size>x<size>/apps/velmor.png, the layout of an icon theme.

#include "EditorSnapshot.h"
#include "ToolError.h"
#include "ToolMain.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
void writeIcon (const juce::File& folder, const juce::String& sizeArgument)
{
    const auto size = sizeArgument.getIntValue();

    if (size <= 0)
        throw ToolError ("not a size: " + sizeArgument, ToolError::badCommandLine);

    const auto file = folder.getChildFile (juce::String (size) + "x" + juce::String (size))
                          .getChildFile ("apps")
                          .getChildFile ("velmor.png");
    const auto icon = renderEditorIcon (SnapshotSettings(), size);

    if (! icon.isValid() || ! file.getParentDirectory().createDirectory() || ! writeImage (icon, file))
        throw ToolError ("cannot write " + file.getFullPathName(), ToolError::badFile);
}

int writeIcons (const juce::StringArray& arguments)
{
    // Has to outlive the loop: it makes this the message thread, which renderEditorIcon needs.
    const juce::ScopedJuceInitialiser_GUI framework;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[0]);

    // Argument 0 is the folder. The first size that fails ends the run, and icons already written
    // stay.
    for (int i = 1; i < arguments.size(); ++i)
        writeIcon (folder, arguments[i]);

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "Usage: velmor-icon <folder> <size>...\n";
        return ToolError::badCommandLine;
    }

    return ToolMain ("velmor-icon", argc, argv).run (writeIcons);
}
