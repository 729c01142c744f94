#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** Parameters of a hosted plug-in moved at the start of every block, as a host's automation
    moves them: each one alternates between the value it was set to and one a little way off
    (a twentieth of its range, towards the middle), so that a plug-in's smoothing never settles
    while the settings stay near the settled ones a run is compared with.
*/
class ParameterSweep
{
public:
    /** Every parameter a host may automate that takes values between its ends: not a switch,
        not a choice, not the bypass. */
    static std::vector<juce::AudioProcessorParameter*> everyContinuousParameter (juce::AudioProcessor& plugin);

    /** Starts from the parameters' current values. */
    explicit ParameterSweep (std::vector<juce::AudioProcessorParameter*> parametersToMove);

    /** Moves every parameter to its other value, for the next block. */
    void nextBlock();

    bool isEmpty() const noexcept { return moving.empty(); }

private:
    struct Moving
    {
        juce::AudioProcessorParameter* parameter;
        float settled, away;
    };

    std::vector<Moving> moving;
    bool atAway = false;
};
