#pragma once

#include <lv2/ui/ui.h>

/** The plug-in's UI descriptor: the framework's, whose instantiate finds the framework's
    plug-in instance behind the Lv2PluginGuard handle that the host passes for instance access.
*/
class Lv2UiGuard
{
public:
    /** Built once around the framework's UI descriptor; nullptr when there is none. */
    static const LV2UI_Descriptor* descriptor (const LV2UI_Descriptor* frameworkDescriptor);

private:
    static LV2UI_Handle instantiate (const LV2UI_Descriptor*, const char* pluginUri, const char* bundlePath,
                                     LV2UI_Write_Function writeFunction, LV2UI_Controller controller,
                                     LV2UI_Widget* widget, const LV2_Feature* const* features);
};
