#pragma once

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

/** Stands between an LV2 host and the framework's LV2 plug-in, which takes the host's
    sample rate, block length and port buffers on trust and refuses hosts without the URI
    map, options and bounded-block-length features.

    - instantiate refuses (NULL) a sample rate the effect cannot run at, and hands the
      framework a maximum block length of its own: the host's (read by Lv2BlockLengthOption,
      also when 8 bytes wide), bounded by HostGuardLimits, or the default when the host gives
      none. The framework then always finds the options and bounded-block-length features,
      and a URI map: the host's, or Lv2FallbackUridMap for a host without one.
    - run does nothing but silence the connected audio outputs while an audio port is
      unconnected, and splits a run longer than the prepared block length into pieces of
      that length. The first piece gets the host's event input and output; later pieces get
      an empty input and a scratch output of the guard's, so no event is applied twice.
    - Unconnected event ports get that empty input and scratch output too: a host without
      events runs the effect at its current settings.
    - A port connected again to what the framework already has (as hosts that connect every
      port before every run do) is not passed on to it.
    - The state interface reaches the framework's instance through the guard.

    Everything else is the framework's descriptor as it is.
*/
class Lv2PluginGuard
{
public:
    /** The plug-in's descriptor, built once around the framework's. */
    static const LV2_Descriptor* descriptor (const LV2_Descriptor* frameworkDescriptor);

    /** The framework's instance behind a handle this guard gave a host, for its UI. */
    static LV2_Handle frameworkInstanceOf (LV2_Handle guardHandle);

    // The framework's port order for the effect's stereo buses: the audio inputs, the audio
    // outputs, the event input and output, then the optional latency, free-wheeling and
    // enabled control ports.
    static constexpr uint32_t numAudioInputs = 2;
    static constexpr uint32_t numAudioOutputs = 2;
    static constexpr uint32_t eventInputPort = numAudioInputs + numAudioOutputs;
    static constexpr uint32_t eventOutputPort = eventInputPort + 1;
    static constexpr uint32_t numPorts = eventOutputPort + 4;

private:
    Lv2PluginGuard (const LV2_Descriptor& framework, int32_t blockSize, LV2_URID sequenceType);

    static LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char* bundlePath,
                                   const LV2_Feature* const* features);
    static void connectPort (LV2_Handle, uint32_t port, void* data);
    static void activate (LV2_Handle);
    static void run (LV2_Handle, uint32_t numSamples);
    static void deactivate (LV2_Handle);
    static void cleanup (LV2_Handle);
    static const void* extensionData (const char* uri);

    void process (uint32_t numSamples);
    void processInPieces (uint32_t numSamples);
    void connectPiece (uint32_t offset);
    void connectHostPorts();
    void connectFramework (uint32_t port, void* data);
    void* frameworkPort (uint32_t port);
    void emptyScratchOutput();
    bool audioPortsAreConnected() const;
    void silenceOutputs (uint32_t numSamples) const;

    const LV2_Descriptor& framework;
    LV2_Handle instance = nullptr;
    const int32_t blockSize;

    // What the framework reads while it is created.
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> features;
    std::vector<const LV2_Feature*> featureList;
    int32_t frameworkBlockLength;

    std::array<void*, numPorts> hostPorts {};

    // What the framework's instance has each port connected to, as the guard last connected it.
    std::array<void*, numPorts> frameworkPorts {};

    // For the pieces after the first one of a long run.
    LV2_Atom_Sequence emptyInput {};
    // Only its header is cleared: the pages the framework never writes to stay out of memory.
    std::unique_ptr<uint64_t[]> scratchOutput;
};
