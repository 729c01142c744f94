#pragma once

// The framework's own plug-in entry points, renamed for their translation units by the build
// (packaging/HostGuards.cmake), so that the guards can export the names hosts look for and
// stand in front of them.

#if VELMOR_GUARDS_VST3
 #include <pluginterfaces/base/ipluginbase.h>

extern "C" Steinberg::IPluginFactory* PLUGIN_API velmorFrameworkGetPluginFactory();
#endif

#if VELMOR_GUARDS_LV2
 #include <lv2/core/lv2.h>
 #include <lv2/ui/ui.h>

extern "C" const LV2_Descriptor* velmorFrameworkLv2Descriptor (uint32_t index);
extern "C" const LV2UI_Descriptor* velmorFrameworkLv2UiDescriptor (uint32_t index);
#endif
