#pragma once

#include <cmath>
#include <string>
#include <vector>

/** What the misbehaving-host tests ask of a stereo output: every sample finite and both channels
    audible. Empty when that holds, else what does not. */
template <typename Sample>
std::string allFiniteAndAudible (const std::vector<std::vector<Sample>>& output)
{
    for (size_t channel = 0; channel < 2; ++channel)
    {
        double energy = 0.0;

        for (auto sample : output[channel])
        {
            if (! std::isfinite (sample))
                return "a non-finite sample on channel " + std::to_string (channel);

            energy += (double) sample * sample;
        }

        if (! (energy > 0.0))
            return "channel " + std::to_string (channel) + " is silent";
    }

    return {};
}
