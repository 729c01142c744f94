#pragma once

#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <optional>

/** The maximum block length a host offers in its LV2 options, read as the number it holds.

    The framework's client takes an atom:Int only when it is 4 bytes wide; Audacity 3.2 sends
    it 8 bytes wide. This reads atom:Int of 4 or 8 bytes, atom:Long, and finite atom:Float and
    atom:Double values; anything else (or no such option) gives no value.
*/
class Lv2BlockLengthOption
{
public:
    static std::optional<int64_t> read (const LV2_Options_Option* options, const LV2_URID_Map& map);
};
