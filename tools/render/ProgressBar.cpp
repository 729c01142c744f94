/*
 * Redraws one line on standard error by returning to its start, and blanks it when the work ends
 * or the object is destroyed.
 */
#include "ProgressBar.h"

#include <cstdio>
#include <unistd.h>

namespace
{
// Work shorter than this finishes before a bar would help.
constexpr juce::uint32 delayBeforeDrawingMs = 500;
constexpr int barWidth = 40;
} // namespace

ProgressBar::ProgressBar (bool wanted)
    : enabled (wanted && isatty (STDERR_FILENO) != 0),
      startTime (juce::Time::getMillisecondCounter())
{
}

ProgressBar::~ProgressBar()
{
    finish();
}

void ProgressBar::update (double fraction, int filesDone, int filesTotal)
{
    // Unsigned subtraction stays right when the millisecond counter wraps.
    if (! enabled || juce::Time::getMillisecondCounter() - startTime < delayBeforeDrawingMs)
        return;

    const auto clamped = juce::jlimit (0.0, 1.0, fraction);
    const auto filled = juce::roundToInt (clamped * barWidth);
    const auto line = "\r[" + juce::String::repeatedString ("#", filled) + juce::String::repeatedString ("-", barWidth - filled)
                      + "] " + juce::String (juce::roundToInt (clamped * 100.0)).paddedLeft (' ', 3) + "%  "
                      + juce::String (filesDone) + "/" + juce::String (filesTotal) + " files";

    std::fputs (line.toRawUTF8(), stderr);
    // The line has no newline, so it is pushed out explicitly.
    std::fflush (stderr);
    drawn = true;
}

void ProgressBar::finish()
{
    // Lets the destructor follow an explicit call without blanking again.
    if (! drawn)
        return;

    // The 70 blanks cover the 55 fixed columns and leave 15 for the file counts.
    std::fputs (("\r" + juce::String::repeatedString (" ", barWidth + 30) + "\r").toRawUTF8(), stderr);
    std::fflush (stderr);
    drawn = false;
}
