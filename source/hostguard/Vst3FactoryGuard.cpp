#include "hostguard/Vst3FactoryGuard.h"

#include "hostguard/Vst3ComponentGuard.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <cstring>

using namespace Steinberg;

namespace
{
template <typename Interface>
Interface* queried (FUnknown* object)
{
    void* result = nullptr;
    return object->queryInterface (Interface::iid, &result) == kResultOk ? static_cast<Interface*> (result) : nullptr;
}
} // namespace

Vst3FactoryGuard::Vst3FactoryGuard (IPluginFactory* frameworkFactory)
    : factory (frameworkFactory),
      factory2 (queried<IPluginFactory2> (frameworkFactory)),
      factory3 (queried<IPluginFactory3> (frameworkFactory))
{
}

Vst3FactoryGuard::~Vst3FactoryGuard()
{
    if (factory3 != nullptr)
        factory3->release();

    if (factory2 != nullptr)
        factory2->release();

    factory->release();
}

tresult PLUGIN_API Vst3FactoryGuard::queryInterface (const TUID queriedIid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;

    const auto is = [&queriedIid] (const FUID& candidate) { return FUnknownPrivate::iidEqual (queriedIid, candidate); };

    if (is (FUnknown::iid) || is (IPluginFactory::iid)
        || (is (IPluginFactory2::iid) && factory2 != nullptr)
        || (is (IPluginFactory3::iid) && factory3 != nullptr))
    {
        addRef();
        *obj = static_cast<IPluginFactory3*> (this);
        return kResultOk;
    }

    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API Vst3FactoryGuard::addRef()
{
    return ++references;
}

uint32 PLUGIN_API Vst3FactoryGuard::release()
{
    const auto remaining = --references;

    if (remaining == 0)
        delete this;

    return remaining;
}

tresult PLUGIN_API Vst3FactoryGuard::getFactoryInfo (PFactoryInfo* info) { return factory->getFactoryInfo (info); }
int32 PLUGIN_API Vst3FactoryGuard::countClasses()                         { return factory->countClasses(); }

// The framework's factory reads its class table at any index it is given.
bool Vst3FactoryGuard::isClassIndex (int32 index)
{
    return index >= 0 && index < factory->countClasses();
}

tresult PLUGIN_API Vst3FactoryGuard::getClassInfo (int32 index, PClassInfo* info)
{
    if (info == nullptr || ! isClassIndex (index))
        return kInvalidArgument;

    return factory->getClassInfo (index, info);
}

tresult PLUGIN_API Vst3FactoryGuard::getClassInfo2 (int32 index, PClassInfo2* info)
{
    if (info == nullptr || ! isClassIndex (index))
        return kInvalidArgument;

    return factory2 != nullptr ? factory2->getClassInfo2 (index, info) : kNotImplemented;
}

tresult PLUGIN_API Vst3FactoryGuard::getClassInfoUnicode (int32 index, PClassInfoW* info)
{
    if (info == nullptr || ! isClassIndex (index))
        return kInvalidArgument;

    return factory3 != nullptr ? factory3->getClassInfoUnicode (index, info) : kNotImplemented;
}

tresult PLUGIN_API Vst3FactoryGuard::setHostContext (FUnknown* context)
{
    return factory3 != nullptr ? factory3->setHostContext (context) : kNotImplemented;
}

tresult PLUGIN_API Vst3FactoryGuard::createInstance (FIDString cid, FIDString requestedIid, void** obj)
{
    if (cid == nullptr || requestedIid == nullptr || obj == nullptr)
        return kInvalidArgument;

    *obj = nullptr;

    if (! isAudioComponentClass (cid))
        return factory->createInstance (cid, requestedIid, obj);

    void* created = nullptr;
    const auto result = factory->createInstance (cid, Vst::IComponent::iid, &created);

    if (result != kResultOk || created == nullptr)
        return result;

    auto* frameworkComponent = static_cast<Vst::IComponent*> (created);
    auto* guard = Vst3ComponentGuard::create (frameworkComponent);
    frameworkComponent->release();

    if (guard == nullptr)
        return kResultFalse;

    const auto queryResult = guard->queryInterface (requestedIid, obj);
    guard->release();
    return queryResult;
}

bool Vst3FactoryGuard::isAudioComponentClass (FIDString cid)
{
    for (int32 index = 0, count = factory->countClasses(); index < count; ++index)
    {
        PClassInfo info {};

        if (factory->getClassInfo (index, &info) == kResultOk
            && std::memcmp (info.cid, cid, sizeof (TUID)) == 0
            && std::strncmp (info.category, kVstAudioEffectClass, PClassInfo::kCategorySize) == 0)
            return true;
    }

    return false;
}
