#include "Vst3AudioComponent.h"

#include "Vst3MemoryStream.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <string>

using namespace Steinberg;

Vst3AudioComponent::Vst3AudioComponent (IPluginFactory* factory)
{
    PClassInfo info {};
    for (int32 index = 0; index < factory->countClasses() && component == nullptr; ++index)
        if (factory->getClassInfo (index, &info) == kResultOk && std::string (info.category) == kVstAudioEffectClass)
            factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));

    if (component != nullptr && component->initialize (nullptr) != kResultOk)
    {
        component->release();
        component = nullptr;
    }
}

Vst3AudioComponent::~Vst3AudioComponent()
{
    if (component != nullptr)
    {
        component->terminate();
        component->release();
    }
}

bool Vst3AudioComponent::restore (std::vector<char> state)
{
    Vst3MemoryStream stream (std::move (state));
    return component->setState (&stream) == kResultOk;
}

bool Vst3AudioComponent::save (std::vector<char>& state)
{
    Vst3MemoryStream stream;
    if (component->getState (&stream) != kResultOk)
        return false;
    state = stream.getBytes();
    return true;
}
