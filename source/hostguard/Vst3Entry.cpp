// The VST3 module's factory entry point: the framework's factory behind the guard.
#include "hostguard/FrameworkEntryPoints.h"
#include "hostguard/Vst3FactoryGuard.h"

#if VELMOR_PREPARES_X11
 #include "hostguard/X11AtomPreparer.h"
#endif

extern "C" SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
   #if VELMOR_PREPARES_X11
    // Before the framework's factory makes anything that opens a window.
    X11AtomPreparer::prepare();
   #endif

    auto* frameworkFactory = velmorFrameworkGetPluginFactory();

    if (frameworkFactory == nullptr)
        return nullptr;

    return new Vst3FactoryGuard (frameworkFactory);
}
