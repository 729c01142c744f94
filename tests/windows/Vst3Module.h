#pragma once

#include <pluginterfaces/base/ipluginbase.h>

#include <string>

/** A VST3 module loaded the way a host on this platform loads it: from the bundle's binary for
    this platform, with the platform's entry function before GetPluginFactory and its exit
    function when the module is let go (InitDll and ExitDll on Windows, ModuleEntry and
    ModuleExit on Linux). */
class Vst3Module
{
public:
    /** The module's binary for this platform inside a bundle. */
    static std::string binaryInBundle (const std::string& bundlePath);

    /** Loads the module from its binary; isLoaded() says whether it worked, error() why not. */
    explicit Vst3Module (const std::string& binaryPath);
    ~Vst3Module();

    Vst3Module (const Vst3Module&) = delete;
    Vst3Module& operator= (const Vst3Module&) = delete;

    bool isLoaded() const { return factory != nullptr; }
    const std::string& error() const { return failure; }

    /** The factory, owned by this object. */
    Steinberg::IPluginFactory* getFactory() const { return factory; }

private:
    void* library = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* factory = nullptr;
    std::string failure;
};
