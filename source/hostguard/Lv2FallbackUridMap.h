#pragma once

#include <lv2/urid/urid.h>

/** A URI map for hosts that offer none (lv2proc), which the framework's LV2 client cannot
    start without. Such a host exchanges no events or state with the plug-in, so no URID of
    this map ever meets one of the host's. One map serves the whole process; it is called
    while instances are created, never while they run.
*/
class Lv2FallbackUridMap
{
public:
    static const LV2_URID_Map& feature();

private:
    static LV2_URID map (LV2_URID_Map_Handle, const char* uri);
};
