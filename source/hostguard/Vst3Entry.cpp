// The VST3 module's factory entry point: the framework's factory behind the guard.
#include "hostguard/FrameworkEntryPoints.h"
#include "hostguard/Vst3FactoryGuard.h"
#include "hostguard/X11AtomPreparer.h"

extern "C" SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    // Before the framework's factory makes anything that opens a window.
    X11AtomPreparer::prepare();

    auto* frameworkFactory = velmorFrameworkGetPluginFactory();

    if (frameworkFactory == nullptr)
        return nullptr;

    return new Vst3FactoryGuard (frameworkFactory);
}
