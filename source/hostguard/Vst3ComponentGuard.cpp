#include "hostguard/Vst3ComponentGuard.h"

#include <algorithm>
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

template <typename Interface>
void releaseIfAny (Interface* object)
{
    if (object != nullptr)
        object->release();
}

void** channelArrayOf (const Vst::AudioBusBuffers& bus)
{
    return reinterpret_cast<void**> (bus.channelBuffers32);
}

int32 bytesPerSampleOf (int32 symbolicSampleSize)
{
    return symbolicSampleSize == Vst::kSample64 ? static_cast<int32> (sizeof (Vst::Sample64))
                                                : static_cast<int32> (sizeof (Vst::Sample32));
}
} // namespace

Vst3ComponentGuard* Vst3ComponentGuard::create (FUnknown* frameworkComponent)
{
    if (frameworkComponent == nullptr)
        return nullptr;

    auto* component = queried<Vst::IComponent> (frameworkComponent);
    auto* processor = queried<Vst::IAudioProcessor> (frameworkComponent);

    if (component == nullptr || processor == nullptr)
    {
        releaseIfAny (component);
        releaseIfAny (processor);
        return nullptr;
    }

    return new Vst3ComponentGuard (component,
                                   processor,
                                   queried<Vst::IUnitInfo> (frameworkComponent),
                                   queried<Vst::IConnectionPoint> (frameworkComponent),
                                   queried<Vst::IProcessContextRequirements> (frameworkComponent));
}

Vst3ComponentGuard::Vst3ComponentGuard (Vst::IComponent* componentIn,
                                        Vst::IAudioProcessor* processorIn,
                                        Vst::IUnitInfo* unitInfoIn,
                                        Vst::IConnectionPoint* connectionPointIn,
                                        Vst::IProcessContextRequirements* contextRequirementsIn)
    : component (componentIn),
      processor (processorIn),
      unitInfo (unitInfoIn),
      connectionPoint (connectionPointIn),
      contextRequirements (contextRequirementsIn)
{
}

Vst3ComponentGuard::~Vst3ComponentGuard()
{
    releaseIfAny (contextRequirements);
    releaseIfAny (connectionPoint);
    releaseIfAny (unitInfo);
    processor->release();
    component->release();
}

//==============================================================================
tresult PLUGIN_API Vst3ComponentGuard::queryInterface (const TUID queriedIid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;

    const auto is = [&queriedIid] (const FUID& candidate) { return FUnknownPrivate::iidEqual (queriedIid, candidate); };
    void* own = nullptr;

    if (is (FUnknown::iid) || is (IPluginBase::iid) || is (Vst::IComponent::iid))
        own = static_cast<Vst::IComponent*> (this);
    else if (is (Vst::IAudioProcessor::iid))
        own = static_cast<Vst::IAudioProcessor*> (this);
    else if (is (Vst::IUnitInfo::iid) && unitInfo != nullptr)
        own = static_cast<Vst::IUnitInfo*> (this);
    else if (is (Vst::IConnectionPoint::iid) && connectionPoint != nullptr)
        own = static_cast<Vst::IConnectionPoint*> (this);
    else if (is (Vst::IProcessContextRequirements::iid) && contextRequirements != nullptr)
        own = static_cast<Vst::IProcessContextRequirements*> (this);

    if (own != nullptr)
    {
        addRef();
        *obj = own;
        return kResultOk;
    }

    // Interfaces the guard has nothing to check in (the framework's own, which its edit
    // controller looks for) come from the framework's component itself.
    return component->queryInterface (queriedIid, obj);
}

uint32 PLUGIN_API Vst3ComponentGuard::addRef()
{
    return ++references;
}

uint32 PLUGIN_API Vst3ComponentGuard::release()
{
    const auto remaining = --references;

    if (remaining == 0)
        delete this;

    return remaining;
}

//==============================================================================
tresult PLUGIN_API Vst3ComponentGuard::initialize (FUnknown* context)       { return component->initialize (context); }
tresult PLUGIN_API Vst3ComponentGuard::terminate()                          { return component->terminate(); }
tresult PLUGIN_API Vst3ComponentGuard::getControllerClassId (TUID classId)  { return component->getControllerClassId (classId); }
tresult PLUGIN_API Vst3ComponentGuard::setIoMode (Vst::IoMode mode)         { return component->setIoMode (mode); }

int32 PLUGIN_API Vst3ComponentGuard::getBusCount (Vst::MediaType type, Vst::BusDirection dir)
{
    return component->getBusCount (type, dir);
}

tresult PLUGIN_API Vst3ComponentGuard::getBusInfo (Vst::MediaType type, Vst::BusDirection dir, int32 index, Vst::BusInfo& bus)
{
    return component->getBusInfo (type, dir, index, bus);
}

tresult PLUGIN_API Vst3ComponentGuard::getRoutingInfo (Vst::RoutingInfo& inInfo, Vst::RoutingInfo& outInfo)
{
    return component->getRoutingInfo (inInfo, outInfo);
}

tresult PLUGIN_API Vst3ComponentGuard::activateBus (Vst::MediaType type, Vst::BusDirection dir, int32 index, TBool state)
{
    return component->activateBus (type, dir, index, state);
}

tresult PLUGIN_API Vst3ComponentGuard::setActive (TBool state)         { return component->setActive (state); }
tresult PLUGIN_API Vst3ComponentGuard::setState (IBStream* state)      { return component->setState (state); }
tresult PLUGIN_API Vst3ComponentGuard::getState (IBStream* state)      { return component->getState (state); }

//==============================================================================
tresult PLUGIN_API Vst3ComponentGuard::setBusArrangements (Vst::SpeakerArrangement* inputs, int32 numIns,
                                                           Vst::SpeakerArrangement* outputs, int32 numOuts)
{
    if ((numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr) || numIns < 0 || numOuts < 0)
        return kInvalidArgument;

    return processor->setBusArrangements (inputs, numIns, outputs, numOuts);
}

tresult PLUGIN_API Vst3ComponentGuard::getBusArrangement (Vst::BusDirection dir, int32 index, Vst::SpeakerArrangement& arr)
{
    return processor->getBusArrangement (dir, index, arr);
}

tresult PLUGIN_API Vst3ComponentGuard::canProcessSampleSize (int32 symbolicSampleSize)
{
    return processor->canProcessSampleSize (symbolicSampleSize);
}

uint32 PLUGIN_API Vst3ComponentGuard::getLatencySamples()    { return processor->getLatencySamples(); }
tresult PLUGIN_API Vst3ComponentGuard::setProcessing (TBool state) { return processor->setProcessing (state); }
uint32 PLUGIN_API Vst3ComponentGuard::getTailSamples()       { return processor->getTailSamples(); }

tresult PLUGIN_API Vst3ComponentGuard::setupProcessing (Vst::ProcessSetup& setup)
{
    if (! HostGuardLimits::isSupportedSampleRate (setup.sampleRate))
        return kResultFalse;

    auto bounded = setup;
    bounded.maxSamplesPerBlock = HostGuardLimits::preparedBlockSize (setup.maxSamplesPerBlock);

    const auto result = processor->setupProcessing (bounded);

    if (result == kResultOk)
    {
        preparedBlockSize = bounded.maxSamplesPerBlock;
        preparedSampleSize = bounded.symbolicSampleSize;
    }

    return result;
}

tresult PLUGIN_API Vst3ComponentGuard::process (Vst::ProcessData& data)
{
    if (! isProcessable (data))
    {
        silenceOutputs (data);
        return kInvalidArgument;
    }

    if (data.numSamples <= preparedBlockSize)
        return processor->process (data);

    return processInPieces (data);
}

bool Vst3ComponentGuard::isProcessable (const Vst::ProcessData& data) const
{
    if (data.numSamples < 0 || data.symbolicSampleSize != preparedSampleSize)
        return false;

    const auto busesAreUsable = [] (const Vst::AudioBusBuffers* buses, int32 numBuses)
    {
        if (numBuses < 0 || numBuses > maxBuses || (numBuses > 0 && buses == nullptr))
            return false;

        // A plain loop: the host's one or two buses, checked inline on every block.
        for (int32 index = 0; index < numBuses; ++index)
            if (buses[index].numChannels < 0 || buses[index].numChannels > maxChannelsPerBus)
                return false;

        return true;
    };

    return busesAreUsable (data.inputs, data.numInputs) && busesAreUsable (data.outputs, data.numOutputs);
}

tresult Vst3ComponentGuard::processInPieces (Vst::ProcessData& data)
{
    const auto bytesPerSample = bytesPerSampleOf (data.symbolicSampleSize);
    auto piece = data;
    piece.inputs = data.numInputs > 0 ? pieceInputs.buses.data() : nullptr;
    piece.outputs = data.numOutputs > 0 ? pieceOutputs.buses.data() : nullptr;

    if (data.processContext != nullptr)
    {
        pieceContext = *data.processContext;
        piece.processContext = &pieceContext;
    }

    auto result = kResultOk;

    for (int32 done = 0; done < data.numSamples; done += piece.numSamples)
    {
        piece.numSamples = std::min (preparedBlockSize, data.numSamples - done);
        const auto isFirst = done == 0;
        const auto isLast = done + piece.numSamples == data.numSamples;

        piece.inputParameterChanges = isFirst ? data.inputParameterChanges : nullptr;
        piece.inputEvents = isFirst ? data.inputEvents : nullptr;
        piece.outputParameterChanges = isLast ? data.outputParameterChanges : nullptr;
        piece.outputEvents = isLast ? data.outputEvents : nullptr;

        if (data.processContext != nullptr)
        {
            pieceContext.projectTimeSamples = data.processContext->projectTimeSamples + done;
            pieceContext.continousTimeSamples = data.processContext->continousTimeSamples + done;
        }

        pointAtPiece (data.inputs, data.numInputs, pieceInputs, done, bytesPerSample);
        pointAtPiece (data.outputs, data.numOutputs, pieceOutputs, done, bytesPerSample);

        if (processor->process (piece) != kResultOk)
            result = kResultFalse;
    }

    return result;
}

void Vst3ComponentGuard::pointAtPiece (const Vst::AudioBusBuffers* hostBuses, int32 numBuses,
                                       PieceBuses& piece, int32 offset, int32 bytesPerSample)
{
    for (int32 busIndex = 0; busIndex < numBuses; ++busIndex)
    {
        const auto& hostBus = hostBuses[busIndex];
        auto& pieceBus = piece.buses[(size_t) busIndex];
        pieceBus.numChannels = hostBus.numChannels;
        pieceBus.silenceFlags = hostBus.silenceFlags;

        auto** hostChannels = channelArrayOf (hostBus);

        // A bus without channel pointers stays without them; the framework checks those itself.
        if (hostChannels == nullptr)
        {
            pieceBus.channelBuffers32 = nullptr;
            continue;
        }

        auto** pieceChannels = piece.channels.data() + busIndex * maxChannelsPerBus;

        for (int32 channel = 0; channel < hostBus.numChannels; ++channel)
        {
            auto* start = static_cast<char*> (hostChannels[channel]);
            pieceChannels[channel] = start != nullptr ? start + (size_t) offset * (size_t) bytesPerSample : nullptr;
        }

        pieceBus.channelBuffers32 = reinterpret_cast<Vst::Sample32**> (pieceChannels);
    }
}

void Vst3ComponentGuard::silenceOutputs (const Vst::ProcessData& data)
{
    if (data.numSamples <= 0 || data.outputs == nullptr || data.numOutputs <= 0 || data.numOutputs > maxBuses)
        return;

    const auto bytes = (size_t) data.numSamples * (size_t) bytesPerSampleOf (data.symbolicSampleSize);

    std::for_each (data.outputs, data.outputs + data.numOutputs, [bytes] (const Vst::AudioBusBuffers& bus)
    {
        auto** channels = channelArrayOf (bus);

        if (channels == nullptr || bus.numChannels <= 0 || bus.numChannels > maxChannelsPerBus)
            return;

        std::for_each (channels, channels + bus.numChannels, [bytes] (void* channel)
        {
            if (channel != nullptr)
                std::memset (channel, 0, bytes);
        });
    });
}

//==============================================================================
int32 PLUGIN_API Vst3ComponentGuard::getUnitCount()                                   { return unitInfo->getUnitCount(); }
tresult PLUGIN_API Vst3ComponentGuard::getUnitInfo (int32 unitIndex, Vst::UnitInfo& info) { return unitInfo->getUnitInfo (unitIndex, info); }
int32 PLUGIN_API Vst3ComponentGuard::getProgramListCount()                            { return unitInfo->getProgramListCount(); }

tresult PLUGIN_API Vst3ComponentGuard::getProgramListInfo (int32 listIndex, Vst::ProgramListInfo& info)
{
    return unitInfo->getProgramListInfo (listIndex, info);
}

tresult PLUGIN_API Vst3ComponentGuard::getProgramName (Vst::ProgramListID listId, int32 programIndex, Vst::String128 name)
{
    return unitInfo->getProgramName (listId, programIndex, name);
}

tresult PLUGIN_API Vst3ComponentGuard::getProgramInfo (Vst::ProgramListID listId, int32 programIndex,
                                                       Vst::CString attributeId, Vst::String128 attributeValue)
{
    return unitInfo->getProgramInfo (listId, programIndex, attributeId, attributeValue);
}

tresult PLUGIN_API Vst3ComponentGuard::hasProgramPitchNames (Vst::ProgramListID listId, int32 programIndex)
{
    return unitInfo->hasProgramPitchNames (listId, programIndex);
}

tresult PLUGIN_API Vst3ComponentGuard::getProgramPitchName (Vst::ProgramListID listId, int32 programIndex,
                                                            int16 midiPitch, Vst::String128 name)
{
    return unitInfo->getProgramPitchName (listId, programIndex, midiPitch, name);
}

Vst::UnitID PLUGIN_API Vst3ComponentGuard::getSelectedUnit()          { return unitInfo->getSelectedUnit(); }
tresult PLUGIN_API Vst3ComponentGuard::selectUnit (Vst::UnitID unitId) { return unitInfo->selectUnit (unitId); }

tresult PLUGIN_API Vst3ComponentGuard::getUnitByBus (Vst::MediaType type, Vst::BusDirection dir, int32 busIndex,
                                                     int32 channel, Vst::UnitID& unitId)
{
    return unitInfo->getUnitByBus (type, dir, busIndex, channel, unitId);
}

tresult PLUGIN_API Vst3ComponentGuard::setUnitProgramData (int32 listOrUnitId, int32 programIndex, IBStream* data)
{
    return unitInfo->setUnitProgramData (listOrUnitId, programIndex, data);
}

//==============================================================================
tresult PLUGIN_API Vst3ComponentGuard::connect (Vst::IConnectionPoint* other)    { return connectionPoint->connect (other); }
tresult PLUGIN_API Vst3ComponentGuard::disconnect (Vst::IConnectionPoint* other) { return connectionPoint->disconnect (other); }
tresult PLUGIN_API Vst3ComponentGuard::notify (Vst::IMessage* message)           { return connectionPoint->notify (message); }

uint32 PLUGIN_API Vst3ComponentGuard::getProcessContextRequirements()
{
    return contextRequirements->getProcessContextRequirements();
}
