#include "dsp/ParameterRamp.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace stm
{
namespace
{
// Below this many values, looking for a series costs about as much as stepping.
constexpr size_t shortestSeries = 8;
// Where the next values are no series, this many are stepped before looking again.
constexpr size_t valuesBetweenLooks = 4;

constexpr std::uint32_t signAndExponentBits = 0xff800000u;
constexpr std::uint32_t exponentBits = 0x7f800000u;
constexpr std::uint32_t mantissaBits = 0x007fffffu;

std::uint32_t bitsOf (float value) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

float floatOf (std::uint32_t bits) noexcept
{
    float value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}
} // namespace

void ParameterRamp::takeNextValues (float* values, size_t numValues) noexcept
{
    size_t taken = 0;

    while (taken < numValues && isSmoothing())
    {
        const auto series = takeSeries (values + taken, numValues - taken);
        taken += series;

        if (series == 0)
            for (const auto end = std::min (numValues, taken + valuesBetweenLooks); taken < end; ++taken)
                values[taken] = getNextValue();
    }

    std::fill (values + taken, values + numValues, target);
}

size_t ParameterRamp::takeSeries (float* values, size_t maxValues) noexcept
{
    // The ramp's last value is its target itself, not a sum.
    const auto numSums = std::min (maxValues, static_cast<size_t> (countdown - 1));

    if (numSums < shortestSeries)
        return 0;

    juce::SmoothedValue<float> probe (*this);
    const auto start = currentValue;
    const auto first = probe.getNextValue();
    const auto second = probe.getNextValue();

    // The binade of the first sum: the floats of one sign and exponent, spaced evenly by one
    // unit, whose mantissas count those units.
    const auto binade = bitsOf (first) & signAndExponentBits;
    const auto exponent = binade & exponentBits;
    const auto inBinade = [binade] (float value) noexcept { return (bitsOf (value) & signAndExponentBits) == binade; };

    if (exponent == 0 || exponent == exponentBits || ! inBinade (start) || ! inBinade (second))
        return 0;

    const auto unitsOf = [] (float value) noexcept { return static_cast<std::int64_t> (bitsOf (value) & mantissaBits); };

    // On one grid, value + step rounds to value plus the step's nearest multiple of the unit.
    // Only a step that lies halfway between two multiples rounds by the parity of the value, to
    // an even one; from an even value the increment is then the same every time. Two equal
    // increments in a row show that the start is such a value, or that the step is not halfway.
    const auto unitsPerStep = unitsOf (second) - unitsOf (first);

    if (unitsOf (first) - unitsOf (start) != unitsPerStep)
        return 0;

    auto numValues = numSums;

    if (unitsPerStep != 0)
    {
        // How far the magnitude can move: up to the binade's highest float, or down to the float
        // above its lowest. A sum that rounds to one of those was itself no more than half a unit
        // away, inside the binade, so it was rounded on its grid; one that rounds to the lowest
        // may have come from below, where the grid is finer.
        const auto room = unitsPerStep > 0 ? static_cast<std::int64_t> (mantissaBits) - unitsOf (start) : unitsOf (start) - 1;
        numValues = std::min (numValues, static_cast<size_t> (room / std::abs (unitsPerStep)));
    }

    // Inside one binade, neighbouring floats have neighbouring bit patterns: the series is a
    // series of whole numbers there, exact by construction.
    const auto bitsPerStep = static_cast<std::uint32_t> (unitsPerStep);
    auto bits = bitsOf (start);

    for (size_t i = 0; i < numValues; ++i)
    {
        bits += bitsPerStep;
        values[i] = floatOf (bits);
    }

    currentValue = values[numValues - 1];
    countdown -= static_cast<int> (numValues);
    return numValues;
}
} // namespace stm
