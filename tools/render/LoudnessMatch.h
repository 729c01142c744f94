#pragma once

#include <juce_core/juce_core.h>

class SignalLevels;

/** The output trim that makes a render as loud as its input, by integrated loudness: the trim is
    the chain's last stage, a plain gain, so the render's loudness moves by as many decibels as
    the trim does. */
struct LoudnessMatch
{
    static constexpr float lowestTrimDb = -24.0f, highestTrimDb = 24.0f; // the "output" parameter's range
    static constexpr float trimStepDb = 0.01f;                            // and its step

    /** From the levels of a render at "output" givenDb. */
    static LoudnessMatch find (const SignalLevels& input, const SignalLevels& rendered, float givenDb);

    /** Takes the matched render's own levels, as measured. */
    void measured (const SignalLevels& matched);

    /** Whether the trim could be found: neither the input nor the render was silent. */
    bool found() const noexcept;

    /** Whether the trim it needed was beyond the parameter's range (and the range's end was used). */
    bool outOfRange() const noexcept { return limited; }

    /** The line for the report: the trim used and the loudness it gives. */
    juce::String describe() const;

    /** A line for standard error when the match falls short or the output's true peak passes
        0 dBTP; empty otherwise. */
    juce::String warning() const;

    double inputLufs = 0.0;
    double neededDb = 0.0;   // the trim that would match exactly
    float outputDb = 0.0f;   // the trim used: the needed one on the parameter's steps and within its range
    double outputLufs = 0.0; // the matched render's loudness
    double outputTruePeak = 0.0;
    bool limited = false;
};
