#pragma once

#include <juce_graphics/juce_graphics.h>

/** What the editor shows in a snapshot. */
struct SnapshotSettings
{
    int mode = 0;                 // 0 SOFT, 1 HARD, 2 WARM, 3 TUBE, 4 BLOOM
    bool lightTheme = false;
    float saturation = 0.5f;
    float oddEven = 0.5f;
    bool moreControl = true;      // the 400 x 545 layout; false for 400 x 400
};

/** Renders the real editor of a fresh processor offscreen. The process-wide theme is set for
    the rendering and restored afterwards. Message thread only. */
juce::Image renderEditorSnapshot (const SnapshotSettings& settings);

/** The program's icon: a square of the editor around its saturation knob, size x size pixels,
    or an invalid image when the editor has no knob. Message thread only. */
juce::Image renderEditorIcon (const SnapshotSettings& settings, int size);

/** Whether a file name asks for a format the snapshots are written in: .png, .jpg or .jpeg. */
bool isImageFileName (const juce::String& name);

/** Writes an image as PNG or JPEG, as the file's name asks, replacing the file. Returns false
    when it cannot be written or the name asks for another format. */
bool writeImage (const juce::Image& image, const juce::File& file);

/** The file name a snapshot gets among the documentation pictures: "velmor-warm-light.png". */
juce::String snapshotFileName (int mode, bool light);
