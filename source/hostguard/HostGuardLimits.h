#pragma once

#include <cmath>
#include <cstdint>

/** What the host guards let through to the framework's plug-in clients: the block sizes and
    sample rates the effect is prepared for, whatever a host announces.
*/
namespace HostGuardLimits
{
// The framework's VST3 client prepares this many samples until a host says otherwise; a host
// that announces no maximum (0 or less) gets the same.
constexpr int32_t defaultBlockSize = 1024;

// The longest block the effect is ever prepared for: a few megabytes of buffers. Longer blocks
// are processed in pieces of this length.
constexpr int32_t largestBlockSize = 65536;

// The sample rates the effect is built and tested for, from telephony to 384 kHz.
constexpr double lowestSampleRate = 8000.0;
constexpr double highestSampleRate = 384000.0;

/** The block size to prepare for when a host announces this maximum. */
constexpr int32_t preparedBlockSize (int64_t announced)
{
    if (announced <= 0)
        return defaultBlockSize;

    return announced > largestBlockSize ? largestBlockSize : static_cast<int32_t> (announced);
}

/** False for a rate the effect cannot run at: not finite, not above 0, or out of range. */
inline bool isSupportedSampleRate (double rate)
{
    return std::isfinite (rate) && rate >= lowestSampleRate && rate <= highestSampleRate;
}
} // namespace HostGuardLimits
