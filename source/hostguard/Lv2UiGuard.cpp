#include "hostguard/Lv2UiGuard.h"

#include "hostguard/Lv2PluginGuard.h"

#include <lv2/instance-access/instance-access.h>

#include <cstring>
#include <vector>

namespace
{
const LV2UI_Descriptor* frameworkUiDescriptor = nullptr;
} // namespace

const LV2UI_Descriptor* Lv2UiGuard::descriptor (const LV2UI_Descriptor* framework)
{
    if (framework == nullptr)
        return nullptr;

    frameworkUiDescriptor = framework;
    static const LV2UI_Descriptor guarded { framework->URI, instantiate, framework->cleanup,
                                            framework->port_event, framework->extension_data };
    return &guarded;
}

LV2UI_Handle Lv2UiGuard::instantiate (const LV2UI_Descriptor*, const char* pluginUri, const char* bundlePath,
                                      LV2UI_Write_Function writeFunction, LV2UI_Controller controller,
                                      LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    // The UI's features as the host gave them, with the framework's instance for the guard's.
    std::vector<LV2_Feature> rewritten;
    std::vector<const LV2_Feature*> list;

    if (features != nullptr)
        for (auto* const* feature = features; *feature != nullptr; ++feature)
            rewritten.push_back (**feature);

    for (auto& feature : rewritten)
    {
        if (feature.URI != nullptr && std::strcmp (feature.URI, LV2_INSTANCE_ACCESS_URI) == 0)
            feature.data = Lv2PluginGuard::frameworkInstanceOf (feature.data);

        list.push_back (&feature);
    }

    list.push_back (nullptr);

    return frameworkUiDescriptor->instantiate (frameworkUiDescriptor, pluginUri, bundlePath, writeFunction,
                                               controller, widget, list.data());
}
