#pragma once

#include <pluginterfaces/vst/ivstcomponent.h>

#include <vector>

/** The first audio component a VST3 factory offers, created and initialised (without a host
    context), and terminated and released with this object. */
class Vst3AudioComponent
{
public:
    explicit Vst3AudioComponent (Steinberg::IPluginFactory* factory);
    ~Vst3AudioComponent();

    Vst3AudioComponent (const Vst3AudioComponent&) = delete;
    Vst3AudioComponent& operator= (const Vst3AudioComponent&) = delete;

    /** The component, or nullptr when the factory made none that initialised. */
    Steinberg::Vst::IComponent* get() const { return component; }

    /** Hands the component a state through setState; true if it took it. */
    bool restore (std::vector<char> state);

    /** The component's state from getState; false if it gave none. */
    bool save (std::vector<char>& state);

private:
    Steinberg::Vst::IComponent* component = nullptr;
};
