#pragma once

#include <xsimd/xsimd.hpp>

/** The two-lane halves of four-lane batches, for any instruction set: the oversampler's lanes
    hold left and right of one branch in each half. This header includes nothing of the framework,
    so that the passes built with other instruction sets can include it. */

/** Lanes 0 and 1 of a, then lanes 0 and 1 of b. */
template <typename Lanes>
Lanes lowerHalves (const Lanes& a, const Lanes& b) noexcept
{
    using LanePairs = xsimd::batch<double, typename Lanes::arch_type>;
    return xsimd::bitwise_cast<Lanes> (xsimd::zip_lo (xsimd::bitwise_cast<LanePairs> (a), xsimd::bitwise_cast<LanePairs> (b)));
}

/** Lanes 2 and 3 of a, then lanes 2 and 3 of b. */
template <typename Lanes>
Lanes upperHalves (const Lanes& a, const Lanes& b) noexcept
{
    using LanePairs = xsimd::batch<double, typename Lanes::arch_type>;
    return xsimd::bitwise_cast<Lanes> (xsimd::zip_hi (xsimd::bitwise_cast<LanePairs> (a), xsimd::bitwise_cast<LanePairs> (b)));
}
