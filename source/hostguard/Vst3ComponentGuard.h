#pragma once

#include "hostguard/HostGuardLimits.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <array>
#include <atomic>

/** Stands between a VST3 host and the framework's audio component, which takes the host's
    block size, sample rate, sample size and buffers on trust.

    Every call goes straight through, after these checks:
    - setupProcessing refuses (kResultFalse) a sample rate the effect cannot run at, and
      prepares a bounded block size: HostGuardLimits::preparedBlockSize of the announced one.
    - process refuses (kInvalidArgument) a negative sample count, missing bus arrays, more
      buses or channels than any layout of the effect has, and a sample size other than the
      one set up; the host's outputs are then silenced where they can be, else left alone.
    - A block longer than the prepared size is processed in consecutive pieces of that size,
      which gives exactly what blocks of the prepared size give. The first piece carries the
      host's parameter changes and events, the last one collects the outgoing changes.

    All other interfaces of the framework's component are reached through queryInterface as
    they are. The guard owns one reference to the component for its whole life.
*/
class Vst3ComponentGuard final : public Steinberg::Vst::IComponent,
                                 public Steinberg::Vst::IAudioProcessor,
                                 public Steinberg::Vst::IUnitInfo,
                                 public Steinberg::Vst::IConnectionPoint,
                                 public Steinberg::Vst::IProcessContextRequirements
{
public:
    /** Wraps a component of the framework's; returns nullptr when it is no audio component.
        The new guard has one reference, the component one more. */
    static Vst3ComponentGuard* create (Steinberg::FUnknown* frameworkComponent);

    // FUnknown
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queriedIid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // IPluginBase
    Steinberg::tresult PLUGIN_API initialize (Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;

    // IComponent
    Steinberg::tresult PLUGIN_API getControllerClassId (Steinberg::TUID classId) override;
    Steinberg::tresult PLUGIN_API setIoMode (Steinberg::Vst::IoMode mode) override;
    Steinberg::int32 PLUGIN_API getBusCount (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir) override;
    Steinberg::tresult PLUGIN_API getBusInfo (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                              Steinberg::int32 index, Steinberg::Vst::BusInfo& bus) override;
    Steinberg::tresult PLUGIN_API getRoutingInfo (Steinberg::Vst::RoutingInfo& inInfo, Steinberg::Vst::RoutingInfo& outInfo) override;
    Steinberg::tresult PLUGIN_API activateBus (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                               Steinberg::int32 index, Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setActive (Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setState (Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState (Steinberg::IBStream* state) override;

    // IAudioProcessor
    Steinberg::tresult PLUGIN_API setBusArrangements (Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                                      Steinberg::Vst::SpeakerArrangement* outputs, Steinberg::int32 numOuts) override;
    Steinberg::tresult PLUGIN_API getBusArrangement (Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                                     Steinberg::Vst::SpeakerArrangement& arr) override;
    Steinberg::tresult PLUGIN_API canProcessSampleSize (Steinberg::int32 symbolicSampleSize) override;
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;
    Steinberg::tresult PLUGIN_API setupProcessing (Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API setProcessing (Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API process (Steinberg::Vst::ProcessData& data) override;
    Steinberg::uint32 PLUGIN_API getTailSamples() override;

    // IUnitInfo
    Steinberg::int32 PLUGIN_API getUnitCount() override;
    Steinberg::tresult PLUGIN_API getUnitInfo (Steinberg::int32 unitIndex, Steinberg::Vst::UnitInfo& info) override;
    Steinberg::int32 PLUGIN_API getProgramListCount() override;
    Steinberg::tresult PLUGIN_API getProgramListInfo (Steinberg::int32 listIndex, Steinberg::Vst::ProgramListInfo& info) override;
    Steinberg::tresult PLUGIN_API getProgramName (Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                                  Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API getProgramInfo (Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                                  Steinberg::Vst::CString attributeId, Steinberg::Vst::String128 attributeValue) override;
    Steinberg::tresult PLUGIN_API hasProgramPitchNames (Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex) override;
    Steinberg::tresult PLUGIN_API getProgramPitchName (Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                                       Steinberg::int16 midiPitch, Steinberg::Vst::String128 name) override;
    Steinberg::Vst::UnitID PLUGIN_API getSelectedUnit() override;
    Steinberg::tresult PLUGIN_API selectUnit (Steinberg::Vst::UnitID unitId) override;
    Steinberg::tresult PLUGIN_API getUnitByBus (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                                Steinberg::int32 busIndex, Steinberg::int32 channel,
                                                Steinberg::Vst::UnitID& unitId) override;
    Steinberg::tresult PLUGIN_API setUnitProgramData (Steinberg::int32 listOrUnitId, Steinberg::int32 programIndex,
                                                      Steinberg::IBStream* data) override;

    // IConnectionPoint
    Steinberg::tresult PLUGIN_API connect (Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult PLUGIN_API disconnect (Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult PLUGIN_API notify (Steinberg::Vst::IMessage* message) override;

    // IProcessContextRequirements
    Steinberg::uint32 PLUGIN_API getProcessContextRequirements() override;

private:
    // More than any layout of the effect has (one stereo bus each way), few enough to keep the
    // pieces' channel pointers in the guard itself.
    static constexpr Steinberg::int32 maxBuses = 8;
    static constexpr Steinberg::int32 maxChannelsPerBus = 32;

    struct PieceBuses
    {
        std::array<Steinberg::Vst::AudioBusBuffers, maxBuses> buses;
        std::array<void*, maxBuses * maxChannelsPerBus> channels;
    };

    Vst3ComponentGuard (Steinberg::Vst::IComponent* component,
                        Steinberg::Vst::IAudioProcessor* processor,
                        Steinberg::Vst::IUnitInfo* unitInfo,
                        Steinberg::Vst::IConnectionPoint* connectionPoint,
                        Steinberg::Vst::IProcessContextRequirements* contextRequirements);
    ~Vst3ComponentGuard();

    bool isProcessable (const Steinberg::Vst::ProcessData& data) const;
    Steinberg::tresult processInPieces (Steinberg::Vst::ProcessData& data);
    static void pointAtPiece (const Steinberg::Vst::AudioBusBuffers* hostBuses, Steinberg::int32 numBuses,
                              PieceBuses& piece, Steinberg::int32 offset, Steinberg::int32 bytesPerSample);
    static void silenceOutputs (const Steinberg::Vst::ProcessData& data);

    std::atomic<Steinberg::uint32> references { 1 };

    Steinberg::Vst::IComponent* const component;
    Steinberg::Vst::IAudioProcessor* const processor;
    Steinberg::Vst::IUnitInfo* const unitInfo;
    Steinberg::Vst::IConnectionPoint* const connectionPoint;
    Steinberg::Vst::IProcessContextRequirements* const contextRequirements;

    // What the framework's component was last set up with: its own defaults until then.
    Steinberg::int32 preparedBlockSize = HostGuardLimits::defaultBlockSize;
    Steinberg::int32 preparedSampleSize = Steinberg::Vst::kSample32;

    PieceBuses pieceInputs {};
    PieceBuses pieceOutputs {};
    Steinberg::Vst::ProcessContext pieceContext {};
};
