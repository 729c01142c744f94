#include "Vst3Module.h"

#ifdef _WIN32
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

namespace
{
#ifdef _WIN32
constexpr auto binaryPathInBundle = "/Contents/x86_64-win/VELMOR.vst3";
constexpr auto entryName = "InitDll";
constexpr auto exitName = "ExitDll";
using EntryFunction = bool (PLUGIN_API*)();

void* openLibrary (const std::string& path) { return reinterpret_cast<void*> (LoadLibraryA (path.c_str())); }
void* findFunction (void* library, const char* name) { return reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (library), name)); }
void closeLibrary (void* library) { FreeLibrary (static_cast<HMODULE> (library)); }
bool enter (void* function, void*) { return reinterpret_cast<EntryFunction> (function)(); }
#else
constexpr auto binaryPathInBundle = "/Contents/x86_64-linux/VELMOR.so";
constexpr auto entryName = "ModuleEntry";
constexpr auto exitName = "ModuleExit";
using EntryFunction = bool (PLUGIN_API*) (void*);

void* openLibrary (const std::string& path) { return dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL); }
void* findFunction (void* library, const char* name) { return dlsym (library, name); }
void closeLibrary (void* library) { dlclose (library); }
bool enter (void* function, void* library) { return reinterpret_cast<EntryFunction> (function) (library); }
#endif

using ExitFunction = bool (PLUGIN_API*)();
using FactoryFunction = Steinberg::IPluginFactory* (PLUGIN_API*)();
} // namespace

std::string Vst3Module::binaryInBundle (const std::string& bundlePath)
{
    return bundlePath + binaryPathInBundle;
}

Vst3Module::Vst3Module (const std::string& path)
{
    library = openLibrary (path);
    if (library == nullptr)
    {
        failure = "cannot load " + path;
        return;
    }

    auto* entry = findFunction (library, entryName);
    auto* getFactory = findFunction (library, "GetPluginFactory");
    if (entry == nullptr || getFactory == nullptr)
    {
        failure = std::string (path) + " lacks " + entryName + " or GetPluginFactory";
        return;
    }

    entered = enter (entry, library);
    if (! entered)
    {
        failure = std::string (entryName) + " failed";
        return;
    }

    factory = reinterpret_cast<FactoryFunction> (getFactory)();
    if (factory == nullptr)
        failure = "GetPluginFactory returned no factory";
}

Vst3Module::~Vst3Module()
{
    if (factory != nullptr)
        factory->release();

    if (entered)
        if (auto* exit = findFunction (library, exitName))
            reinterpret_cast<ExitFunction> (exit)();

    if (library != nullptr)
        closeLibrary (library);
}
