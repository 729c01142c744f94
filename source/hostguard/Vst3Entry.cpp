// The VST3 module's factory entry point: the framework's factory behind the guard.
#include "hostguard/FrameworkEntryPoints.h"
#include "hostguard/Vst3FactoryGuard.h"

extern "C" SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    auto* frameworkFactory = velmorFrameworkGetPluginFactory();

    if (frameworkFactory == nullptr)
        return nullptr;

    return new Vst3FactoryGuard (frameworkFactory);
}
