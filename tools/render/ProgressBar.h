#pragma once

#include <juce_core/juce_core.h>

/** One self-rewriting line on a terminal: a bar, the percentage and the files done.
    Draws nothing until the work has run for a moment, so short renders stay silent.
*/
class ProgressBar
{
public:
    /** Draws on standard error, and only when that is a terminal and drawing is wanted. */
    explicit ProgressBar (bool wanted);
    ~ProgressBar();

    void update (double fraction, int filesDone, int filesTotal);

    /** Clears the line. */
    void finish();

private:
    const bool enabled;
    const juce::uint32 startTime;
    bool drawn = false;
};
