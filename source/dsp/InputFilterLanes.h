#pragma once

/** The input filter pair of one or two channels as plain arrays, for a pass that runs the filters
    inside its own loop, built on its own with another instruction set (this header includes no
    framework headers). Four lanes per coefficient: for a channel pair the high-pass's in lanes 0
    and 1 and the low-pass's in lanes 2 and 3; for a single channel the high-pass's in lane 0 and
    the low-pass's in lane 1. The states hold s1 then s2 of each channel.
*/
struct InputFilterLanes
{
    const float* g;
    const float* h;
    const float* damping;
    float* highPassStates;
    float* lowPassStates;
    bool isPair;
};
