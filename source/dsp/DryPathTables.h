#pragma once

#include <cstddef>

/** The dry path's filter as its kernels run it, in tables of one width: the outputs computed
    together, one per lane. The filter's impulse response h is given directly up to lag
    tailLag + width - 2; from lag tailLag on, a lane's output also takes the tail, the response of
    the filter's slowest poles, as running sums of the input (one per pole) that each step
    carries on. Lane j of a step takes the tail from lag tailLag + j on, so its taps stop there.
    The other poles have decayed below float rounding by lag tailLag and are left to the taps.
*/
struct DryPathTables
{
    static constexpr std::size_t tailPoles = 8;
    static constexpr std::size_t tailLag = 24;
    // The inputs before a block that a step of the widest kernel (sixteen lanes) reads.
    static constexpr std::size_t history = tailLag + 16 - 2;

    const float* taps;      // tailLag + width - 1 rows, one per lag, of width lanes
    const double* fromTail;  // tailPoles rows of width lanes: each pole's share of each output
    const double* intoTail;  // width rows of tailPoles lanes: each input's share of each running sum
    const double* tailDecay; // tailPoles lanes: each pole to the power width
};
