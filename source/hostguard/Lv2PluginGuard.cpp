#include "hostguard/Lv2PluginGuard.h"

#include "hostguard/HostGuardLimits.h"
#include "hostguard/Lv2BlockLengthOption.h"
#include "hostguard/Lv2FallbackUridMap.h"

#include <lv2/buf-size/buf-size.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cstring>

namespace
{
const LV2_Descriptor* frameworkDescriptor = nullptr;

// Room for the framework's event output of one piece: every parameter once and more, as the
// framework sizes its own port.
constexpr size_t scratchOutputBytes = 32768;

const LV2_Feature* findFeature (const LV2_Feature* const* features, const char* uri)
{
    if (features == nullptr)
        return nullptr;

    for (auto* const* feature = features; *feature != nullptr; ++feature)
        if ((*feature)->URI != nullptr && std::strcmp ((*feature)->URI, uri) == 0)
            return *feature;

    return nullptr;
}

Lv2PluginGuard* guardOf (LV2_Handle handle)
{
    return static_cast<Lv2PluginGuard*> (handle);
}

// The framework's state interface with the handle it was given in front of every call.
const LV2_State_Interface* frameworkStateInterface = nullptr;

LV2_State_Status saveState (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state,
                            uint32_t flags, const LV2_Feature* const* features)
{
    return frameworkStateInterface->save (Lv2PluginGuard::frameworkInstanceOf (handle), store, state, flags, features);
}

LV2_State_Status restoreState (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                               uint32_t flags, const LV2_Feature* const* features)
{
    return frameworkStateInterface->restore (Lv2PluginGuard::frameworkInstanceOf (handle), retrieve, state, flags, features);
}

const LV2_State_Interface guardedStateInterface { saveState, restoreState };
} // namespace

const LV2_Descriptor* Lv2PluginGuard::descriptor (const LV2_Descriptor* framework)
{
    if (framework == nullptr)
        return nullptr;

    frameworkDescriptor = framework;
    frameworkStateInterface = static_cast<const LV2_State_Interface*> (framework->extension_data (LV2_STATE__interface));

    static const LV2_Descriptor guarded { framework->URI, instantiate, connectPort, activate, run,
                                          deactivate, cleanup, extensionData };
    return &guarded;
}

LV2_Handle Lv2PluginGuard::frameworkInstanceOf (LV2_Handle guardHandle)
{
    return guardHandle != nullptr ? guardOf (guardHandle)->instance : nullptr;
}

Lv2PluginGuard::Lv2PluginGuard (const LV2_Descriptor& frameworkIn, int32_t blockSizeIn, LV2_URID sequenceType)
    : framework (frameworkIn),
      blockSize (blockSizeIn),
      frameworkBlockLength (blockSizeIn),
      scratchOutput (new uint64_t[scratchOutputBytes / sizeof (uint64_t)])
{
    // An atom of no size: room for nothing until a piece hands the framework the whole buffer.
    *reinterpret_cast<LV2_Atom_Sequence*> (scratchOutput.get()) = {};
    emptyInput.atom.size = sizeof (LV2_Atom_Sequence_Body);
    emptyInput.atom.type = sequenceType;
}

//==============================================================================
LV2_Handle Lv2PluginGuard::instantiate (const LV2_Descriptor*, double sampleRate, const char* bundlePath,
                                        const LV2_Feature* const* hostFeatures)
{
    if (frameworkDescriptor == nullptr || ! HostGuardLimits::isSupportedSampleRate (sampleRate))
        return nullptr;

    const auto* mapFeature = findFeature (hostFeatures, LV2_URID__map);
    const auto hasMap = mapFeature != nullptr && mapFeature->data != nullptr;
    const auto& map = hasMap ? *static_cast<const LV2_URID_Map*> (mapFeature->data) : Lv2FallbackUridMap::feature();
    const auto urid = [&map] (const char* uri) { return map.map (map.handle, uri); };

    const auto* optionsFeature = findFeature (hostFeatures, LV2_OPTIONS__options);
    const auto* hostOptions = optionsFeature != nullptr ? static_cast<const LV2_Options_Option*> (optionsFeature->data) : nullptr;
    const auto announced = Lv2BlockLengthOption::read (hostOptions, map);
    const auto blockSize = HostGuardLimits::preparedBlockSize (announced.value_or (0));

    auto* guard = new Lv2PluginGuard (*frameworkDescriptor, blockSize, urid (LV2_ATOM__Sequence));

    // The host's options without its block lengths, then the prepared maximum as the
    // framework reads it: a 4-byte atom:Int.
    const auto maxBlockLength = urid (LV2_BUF_SIZE__maxBlockLength);

    if (hostOptions != nullptr)
        for (auto* option = hostOptions; option->value != nullptr; ++option)
            if (option->key != maxBlockLength)
                guard->options.push_back (*option);

    guard->options.push_back ({ LV2_OPTIONS_INSTANCE, 0, maxBlockLength, sizeof (int32_t), urid (LV2_ATOM__Int),
                                &guard->frameworkBlockLength });
    guard->options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });

    // The host's features, with the URI map, the options and the bounded block length that
    // the guard now provides in place of the host's own.
    if (hostFeatures != nullptr)
        for (auto* const* feature = hostFeatures; *feature != nullptr; ++feature)
            if ((*feature)->URI != nullptr
                && std::strcmp ((*feature)->URI, LV2_URID__map) != 0
                && std::strcmp ((*feature)->URI, LV2_OPTIONS__options) != 0
                && std::strcmp ((*feature)->URI, LV2_BUF_SIZE__boundedBlockLength) != 0)
                guard->features.push_back (**feature);

    guard->features.push_back ({ LV2_URID__map, const_cast<LV2_URID_Map*> (&map) });
    guard->features.push_back ({ LV2_OPTIONS__options, guard->options.data() });
    guard->features.push_back ({ LV2_BUF_SIZE__boundedBlockLength, nullptr });

    for (auto& feature : guard->features)
        guard->featureList.push_back (&feature);

    guard->featureList.push_back (nullptr);

    guard->instance = frameworkDescriptor->instantiate (frameworkDescriptor, sampleRate, bundlePath, guard->featureList.data());

    if (guard->instance == nullptr)
    {
        delete guard;
        return nullptr;
    }

    guard->connectHostPorts();
    return guard;
}

void Lv2PluginGuard::connectPort (LV2_Handle handle, uint32_t port, void* data)
{
    auto* guard = guardOf (handle);

    // Ports the plug-in does not have are ignored, as the framework does.
    if (port >= numPorts)
        return;

    guard->hostPorts[port] = data;

    // Some hosts (the framework's own) connect every port again before every run; a port that
    // stays where it was needs no call into the framework.
    const auto target = guard->frameworkPort (port);

    if (target != guard->frameworkPorts[port])
        guard->connectFramework (port, target);
}

void Lv2PluginGuard::activate (LV2_Handle handle)
{
    auto* guard = guardOf (handle);

    if (guard->framework.activate != nullptr)
        guard->framework.activate (guard->instance);
}

void Lv2PluginGuard::run (LV2_Handle handle, uint32_t numSamples)
{
    guardOf (handle)->process (numSamples);
}

void Lv2PluginGuard::deactivate (LV2_Handle handle)
{
    auto* guard = guardOf (handle);

    if (guard->framework.deactivate != nullptr)
        guard->framework.deactivate (guard->instance);
}

void Lv2PluginGuard::cleanup (LV2_Handle handle)
{
    auto* guard = guardOf (handle);
    guard->framework.cleanup (guard->instance);
    delete guard;
}

const void* Lv2PluginGuard::extensionData (const char* uri)
{
    if (uri == nullptr || frameworkDescriptor == nullptr)
        return nullptr;

    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return frameworkStateInterface != nullptr ? &guardedStateInterface : nullptr;

    // The framework's other extension data takes no instance.
    return frameworkDescriptor->extension_data (uri);
}

//==============================================================================
void Lv2PluginGuard::process (uint32_t numSamples)
{
    if (! audioPortsAreConnected())
    {
        silenceOutputs (numSamples);
        return;
    }

    if (hostPorts[eventOutputPort] == nullptr)
        emptyScratchOutput();

    if (numSamples <= static_cast<uint32_t> (blockSize))
    {
        framework.run (instance, numSamples);
        return;
    }

    processInPieces (numSamples);
}

void Lv2PluginGuard::processInPieces (uint32_t numSamples)
{
    for (uint32_t done = 0; done < numSamples;)
    {
        const auto length = std::min (static_cast<uint32_t> (blockSize), numSamples - done);
        connectPiece (done);
        framework.run (instance, length);
        done += length;
    }

    connectHostPorts();
}

void Lv2PluginGuard::connectPiece (uint32_t offset)
{
    for (uint32_t port = 0; port < numAudioInputs + numAudioOutputs; ++port)
        connectFramework (port, static_cast<float*> (hostPorts[port]) + offset);

    if (offset == 0)
        return;

    // Only the first piece reads the host's events and writes to the host's output.
    emptyScratchOutput();
    connectFramework (eventInputPort, &emptyInput);
    connectFramework (eventOutputPort, scratchOutput.get());
}

void Lv2PluginGuard::connectHostPorts()
{
    for (uint32_t port = 0; port < numPorts; ++port)
        connectFramework (port, frameworkPort (port));
}

void Lv2PluginGuard::connectFramework (uint32_t port, void* data)
{
    frameworkPorts[port] = data;
    framework.connect_port (instance, port, data);
}

void* Lv2PluginGuard::frameworkPort (uint32_t port)
{
    if (hostPorts[port] != nullptr)
        return hostPorts[port];

    // A host without events (GStreamer's element) leaves the event ports unconnected: the
    // framework reads an empty input and writes into the scratch output instead.
    if (port == eventInputPort)
        return &emptyInput;

    if (port == eventOutputPort)
        return scratchOutput.get();

    return nullptr;
}

void Lv2PluginGuard::emptyScratchOutput()
{
    auto* scratch = reinterpret_cast<LV2_Atom*> (scratchOutput.get());
    scratch->size = static_cast<uint32_t> (scratchOutputBytes - sizeof (LV2_Atom));
    scratch->type = 0;
}

bool Lv2PluginGuard::audioPortsAreConnected() const
{
    // A plain loop over the four audio ports, checked inline on every run.
    for (uint32_t port = 0; port < numAudioInputs + numAudioOutputs; ++port)
        if (hostPorts[port] == nullptr)
            return false;

    return true;
}

void Lv2PluginGuard::silenceOutputs (uint32_t numSamples) const
{
    for (uint32_t port = numAudioInputs; port < numAudioInputs + numAudioOutputs; ++port)
        if (auto* output = static_cast<float*> (hostPorts[port]))
            std::fill (output, output + numSamples, 0.0f);
}
