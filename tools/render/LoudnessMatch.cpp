#include "LoudnessMatch.h"

#include "LoudnessMeter.h"
#include "SignalLevels.h"

#include <cmath>

LoudnessMatch LoudnessMatch::find (const SignalLevels& input, const SignalLevels& rendered, float givenDb)
{
    LoudnessMatch match;
    match.inputLufs = input.integratedLufs();
    match.outputDb = givenDb;
    match.outputLufs = rendered.integratedLufs();
    match.outputTruePeak = rendered.truePeak();

    if (! std::isfinite (match.inputLufs) || ! std::isfinite (match.outputLufs))
    {
        match.neededDb = givenDb;
        return match;
    }

    match.neededDb = givenDb + (match.inputLufs - match.outputLufs);
    match.limited = match.neededDb < lowestTrimDb || match.neededDb > highestTrimDb;
    match.outputDb = juce::jlimit (lowestTrimDb, highestTrimDb, static_cast<float> (std::round (match.neededDb / trimStepDb)) * trimStepDb);

    const auto change = static_cast<double> (match.outputDb - givenDb);
    match.outputLufs += change;
    match.outputTruePeak *= std::pow (10.0, change / 20.0);
    return match;
}

void LoudnessMatch::measured (const SignalLevels& matched)
{
    outputLufs = matched.integratedLufs();
    outputTruePeak = matched.truePeak();
}

bool LoudnessMatch::found() const noexcept
{
    return std::isfinite (inputLufs) && std::isfinite (outputLufs);
}

juce::String LoudnessMatch::describe() const
{
    if (! found())
        return "output trim " + juce::String (outputDb, 2) + " dB, as set: silence has no loudness to match";

    return "output trim " + juce::String (outputDb, 2) + " dB, matching the input's " + LoudnessMeter::toLufsText (inputLufs)
           + " (output " + LoudnessMeter::toLufsText (outputLufs) + ")";
}

juce::String LoudnessMatch::warning() const
{
    juce::StringArray problems;

    if (! found())
        problems.add ("the input or its render is silent, so its loudness cannot be matched: rendered with \"output\" at "
                      + juce::String (outputDb, 2) + " dB");
    else if (outOfRange())
        problems.add ("matching the input's loudness needs \"output\" at " + juce::String (neededDb, 2)
                      + " dB, beyond its range of " + juce::String (lowestTrimDb, 0) + " to " + juce::String (highestTrimDb, 0)
                      + " dB: rendered at " + juce::String (outputDb, 2) + " dB, " + juce::String (std::abs (inputLufs - outputLufs), 1)
                      + " LU " + (outputLufs < inputLufs ? "quieter" : "louder") + " than the input");

    if (outputTruePeak > 1.0)
        problems.add ("matched to the input's loudness, the output's true peak is " + LoudnessMeter::toTruePeakText (outputTruePeak)
                      + ", above 0 dBTP: it clips in fixed-point files and on playback (lower the drive or the glue)");

    return problems.joinIntoString ("; ");
}
