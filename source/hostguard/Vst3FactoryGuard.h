#pragma once

#include <pluginterfaces/base/ipluginbase.h>

#include <atomic>

/** The VST3 module's factory as hosts see it: the framework's factory, whose audio components
    come out behind a Vst3ComponentGuard. Class information (for class indices the factory has)
    and every other class (the edit controller, the framework's compatibility class) pass
    through as they are.
*/
class Vst3FactoryGuard final : public Steinberg::IPluginFactory3
{
public:
    /** Takes over one reference to the framework's factory; the guard starts with one of its own. */
    explicit Vst3FactoryGuard (Steinberg::IPluginFactory* frameworkFactory);

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queriedIid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    Steinberg::tresult PLUGIN_API getFactoryInfo (Steinberg::PFactoryInfo* info) override;
    Steinberg::int32 PLUGIN_API countClasses() override;
    Steinberg::tresult PLUGIN_API getClassInfo (Steinberg::int32 index, Steinberg::PClassInfo* info) override;
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::FIDString cid, Steinberg::FIDString requestedIid, void** obj) override;
    Steinberg::tresult PLUGIN_API getClassInfo2 (Steinberg::int32 index, Steinberg::PClassInfo2* info) override;
    Steinberg::tresult PLUGIN_API getClassInfoUnicode (Steinberg::int32 index, Steinberg::PClassInfoW* info) override;
    Steinberg::tresult PLUGIN_API setHostContext (Steinberg::FUnknown* context) override;

private:
    ~Vst3FactoryGuard();

    bool isClassIndex (Steinberg::int32 index);
    bool isAudioComponentClass (Steinberg::FIDString cid);

    std::atomic<Steinberg::uint32> references { 1 };
    Steinberg::IPluginFactory* const factory;
    Steinberg::IPluginFactory2* const factory2;
    Steinberg::IPluginFactory3* const factory3;
};
