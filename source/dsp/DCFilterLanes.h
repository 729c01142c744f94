#pragma once

/** The DC blocker of one or two channels as plain values, for a pass that runs it inside its own
    loop, built on its own with another instruction set (this header includes no framework
    headers): the first-order section's coefficients and one state per channel.
*/
struct DCFilterLanes
{
    float b0, b1, a1;
    float* states;
};
