// The LV2 library's entry points: the framework's plug-in and UI behind the guards.
#include "hostguard/FrameworkEntryPoints.h"
#include "hostguard/Lv2PluginGuard.h"
#include "hostguard/Lv2UiGuard.h"
#include "hostguard/X11AtomPreparer.h"

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    return Lv2PluginGuard::descriptor (velmorFrameworkLv2Descriptor (index));
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    X11AtomPreparer::prepare();
    return Lv2UiGuard::descriptor (velmorFrameworkLv2UiDescriptor (index));
}
