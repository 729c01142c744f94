#include "hostguard/Lv2BlockLengthOption.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>

#include <cmath>
#include <cstring>

namespace
{
template <typename Number>
Number numberAt (const void* value)
{
    Number number;
    std::memcpy (&number, value, sizeof (number));
    return number;
}

template <typename Real>
std::optional<int64_t> wholeNumberAt (const void* value)
{
    const auto real = numberAt<Real> (value);

    // Beyond this the effect would clamp anyway; the bound keeps the conversion defined.
    constexpr Real bound = 1.0e15;

    if (! std::isfinite (real) || std::abs (real) > bound)
        return std::nullopt;

    return static_cast<int64_t> (real);
}
} // namespace

std::optional<int64_t> Lv2BlockLengthOption::read (const LV2_Options_Option* options, const LV2_URID_Map& map)
{
    if (options == nullptr)
        return std::nullopt;

    const auto urid = [&map] (const char* uri) { return map.map (map.handle, uri); };
    const auto maxBlockLength = urid (LV2_BUF_SIZE__maxBlockLength);
    const auto atomInt = urid (LV2_ATOM__Int);
    const auto atomLong = urid (LV2_ATOM__Long);
    const auto atomFloat = urid (LV2_ATOM__Float);
    const auto atomDouble = urid (LV2_ATOM__Double);

    // The list ends at the first option without a value, as the framework and lilv read it.
    for (auto* option = options; option->value != nullptr; ++option)
    {
        if (option->key != maxBlockLength)
            continue;

        if (option->type == atomInt && option->size == sizeof (int32_t))
            return numberAt<int32_t> (option->value);

        if ((option->type == atomInt || option->type == atomLong) && option->size == sizeof (int64_t))
            return numberAt<int64_t> (option->value);

        if (option->type == atomFloat && option->size == sizeof (float))
            return wholeNumberAt<float> (option->value);

        if (option->type == atomDouble && option->size == sizeof (double))
            return wholeNumberAt<double> (option->value);
    }

    return std::nullopt;
}
