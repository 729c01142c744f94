#include "hostguard/Lv2FallbackUridMap.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

const LV2_URID_Map& Lv2FallbackUridMap::feature()
{
    static const LV2_URID_Map fallback { nullptr, map };
    return fallback;
}

LV2_URID Lv2FallbackUridMap::map (LV2_URID_Map_Handle, const char* uri)
{
    if (uri == nullptr)
        return 0;

    static std::mutex lock;
    static std::vector<std::string> uris;
    const std::lock_guard<std::mutex> held (lock);

    const auto found = std::find (uris.begin(), uris.end(), uri);

    if (found != uris.end())
        return static_cast<LV2_URID> (found - uris.begin() + 1);

    uris.emplace_back (uri);
    return static_cast<LV2_URID> (uris.size());
}
