#pragma once

namespace stm
{
/** True when a and b are the same value: for comparisons that are exact on purpose (a value that
    lets work be skipped only where skipping changes nothing, samples that must match bit for
    bit). -Wfloat-equal, one of JUCE 8's recommended warnings, flags every == between
    floating-point values; this one says it is meant. */
template <typename Value>
constexpr bool exactlyEqual (Value a, Value b) noexcept
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"
    return a == b;
#pragma GCC diagnostic pop
}
} // namespace stm
