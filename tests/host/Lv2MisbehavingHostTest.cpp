// The built LV2 plug-in driven as a careless or hostile host drives it, through its descriptor
// and the LV2 C API alone: block lengths and sample rates that no well-behaved host offers,
// hosts without the options and bounded-block-length features, options as Audacity 3.2 sends
// them, runs longer than announced and unconnected ports. Every case runs in a child process
// under an address-space limit (BoundedChild) and checks the sound that comes out.
#include "host/BoundedChild.h"
#include "host/StereoOutputCheck.h"

#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/parameters/parameters.h>
#include <lv2/ui/ui.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// Exact comparisons of samples are meant: std::not_equal_to spells them so that
// -Wfloat-equal accepts them.
using DescriptorFunction = const LV2_Descriptor* (*) (uint32_t);

// VELMOR_TEST_LV2_BUNDLE runs the cases against another build's bundle.
std::string bundlePath()
{
    const auto* other = std::getenv ("VELMOR_TEST_LV2_BUNDLE");
    return std::string (other != nullptr && *other != '\0' ? other : VELMOR_LV2_BUNDLE) + "/";
}

const LV2_Descriptor* descriptor = nullptr;

/** The host's URI map: every URI gets the next number. */
struct UridMap
{
    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& uris = static_cast<UridMap*> (handle)->uris;

        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return static_cast<LV2_URID> (i + 1);

        uris.emplace_back (uri);
        return static_cast<LV2_URID> (uris.size());
    }

    LV2_URID operator() (const char* uri) { return map (this, uri); }

    std::vector<std::string> uris;
    LV2_URID_Map feature { this, map };
};

/** What a host offers at instantiation. */
struct Offer
{
    bool uridMap = true;
    bool options = true;
    bool boundedBlockLength = true;
    // The maximum block length as an atom:Int of this many bytes; none when empty.
    std::optional<int64_t> maxBlockLength = 512;
    uint32_t intBytes = sizeof (int32_t);
    // Everything else Audacity 3.2 offers (its LV2FeaturesList): more options, with its block
    // lengths 8 bytes wide, and features the plug-in does not use.
    bool asAudacity = false;
};

// The framework's port order for stereo buses.
constexpr uint32_t audioInputs[] { 0, 1 };
constexpr uint32_t audioOutputs[] { 2, 3 };
constexpr uint32_t eventInput = 4, eventOutput = 5, latencyPort = 6, freeWheelingPort = 7, enabledPort = 8;

/** One instance with every port connected to buffers of its own, the audio ones long enough
    for the longest run. */
struct Instance
{
    Instance (double sampleRate, const Offer& offer, uint32_t length)
        : input (2, std::vector<float> (length)),
          output (2, std::vector<float> (length, 7.0f)),
          eventOutputBuffer (8192)
    {
        uint32_t seed = 12345;

        for (auto& channel : input)
            for (auto& sample : channel)
            {
                seed = seed * 1664525u + 1013904223u;
                sample = static_cast<float> ((double) (seed >> 8) / (double) (1u << 24) - 0.5);
            }

        blockLength32 = static_cast<int32_t> (offer.maxBlockLength.value_or (0));
        blockLength64 = offer.maxBlockLength.value_or (0);

        if (offer.maxBlockLength)
            options.push_back ({ LV2_OPTIONS_INSTANCE, 0, urids (LV2_BUF_SIZE__maxBlockLength), offer.intBytes,
                                 urids (LV2_ATOM__Int),
                                 offer.intBytes == sizeof (int64_t) ? static_cast<const void*> (&blockLength64) : &blockLength32 });

        if (offer.asAudacity)
        {
            const auto atomInt = urids (LV2_ATOM__Int);
            options.push_back ({ LV2_OPTIONS_INSTANCE, 0, urids (LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), atomInt, &sequenceSize });
            options.push_back ({ LV2_OPTIONS_INSTANCE, 0, urids (LV2_BUF_SIZE__minBlockLength), sizeof (int64_t), atomInt, &minBlockLength });
            options.push_back ({ LV2_OPTIONS_INSTANCE, 0, urids (LV2_BUF_SIZE__nominalBlockLength), sizeof (int64_t), atomInt, &blockLength64 });
            options.push_back ({ LV2_OPTIONS_INSTANCE, 0, urids (LV2_PARAMETERS__sampleRate), sizeof (float), urids (LV2_ATOM__Float), &optionSampleRate });

            for (const char* uri : { LV2_UI__noUserResize, LV2_UI__fixedSize, LV2_UI__idleInterface, "http://lv2plug.in/ns/extensions/ui#makeResident",
                                     LV2_BUF_SIZE__fixedBlockLength, "http://lv2plug.in/ns/ext/uri-map", LV2_URID__unmap,
                                     LV2_LOG__log, "http://kxstudio.sf.net/ns/lv2ext/external-ui#Widget" })
                features.push_back ({ uri, nullptr });
        }

        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });

        if (offer.uridMap)
            features.push_back ({ LV2_URID__map, &urids.feature });

        if (offer.options)
            features.push_back ({ LV2_OPTIONS__options, options.data() });

        if (offer.boundedBlockLength)
            features.push_back ({ LV2_BUF_SIZE__boundedBlockLength, nullptr });

        for (auto& feature : features)
            featureList.push_back (&feature);

        featureList.push_back (nullptr);

        handle = descriptor->instantiate (descriptor, sampleRate, bundlePath().c_str(), featureList.data());

        if (handle == nullptr)
            return;

        emptyInput.atom.size = sizeof (LV2_Atom_Sequence_Body);
        emptyInput.atom.type = urids (LV2_ATOM__Sequence);

        for (size_t channel = 0; channel < 2; ++channel)
        {
            connect (audioInputs[channel], input[channel].data());
            connect (audioOutputs[channel], output[channel].data());
        }

        connect (eventInput, &emptyInput);
        connect (eventOutput, eventOutputBuffer.data());
        connect (latencyPort, &latency);
        connect (freeWheelingPort, &freeWheeling);
        connect (enabledPort, &enabled);
        descriptor->activate (handle);
    }

    void connect (uint32_t port, void* data) { descriptor->connect_port (handle, port, data); }

    void run (uint32_t numSamples, uint32_t offset = 0)
    {
        for (size_t channel = 0; channel < 2; ++channel)
        {
            connect (audioInputs[channel], input[channel].data() + offset);
            connect (audioOutputs[channel], output[channel].data() + offset);
        }

        // A host hands the event output over empty, with its capacity, before every run.
        auto* sequence = reinterpret_cast<LV2_Atom*> (eventOutputBuffer.data());
        sequence->size = static_cast<uint32_t> (eventOutputBuffer.size() * sizeof (uint64_t) - sizeof (LV2_Atom));
        sequence->type = 0;
        descriptor->run (handle, numSamples);
    }

    UridMap urids;
    int32_t blockLength32 = 0;
    int64_t blockLength64 = 0;
    int32_t sequenceSize = 8192;
    int64_t minBlockLength = 1;
    float optionSampleRate = 48000.0f;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> features;
    std::vector<const LV2_Feature*> featureList;
    LV2_Handle handle = nullptr;

    std::vector<std::vector<float>> input, output;
    LV2_Atom_Sequence emptyInput {};
    std::vector<uint64_t> eventOutputBuffer;
    float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
};

// What runs of the announced length give: the reference for every longer run.
std::string sameAsRunsOf (const Instance& actual, uint32_t blockLength)
{
    Offer offer;
    offer.maxBlockLength = blockLength;
    const auto length = static_cast<uint32_t> (actual.output[0].size());
    Instance reference (48000.0, offer, length);

    for (uint32_t done = 0; done < length; done += blockLength)
        reference.run (std::min (blockLength, length - done), done);

    for (size_t channel = 0; channel < 2; ++channel)
        for (size_t i = 0; i < length; ++i)
            if (std::not_equal_to<float>() (actual.output[channel][i], reference.output[channel][i]))
                return "channel " + std::to_string (channel) + " differs at sample " + std::to_string (i) + ": "
                       + std::to_string (actual.output[channel][i]) + " instead of " + std::to_string (reference.output[channel][i]);

    return {};
}

constexpr size_t megabyte = size_t { 1 } << 20;

// What preparing for the largest block the guard allows costs, with room for the allocator.
constexpr size_t preparedMemoryBound = 32 * megabyte;

std::string longerRunThanAnnounced (const Offer& offer, uint32_t announcedOrReference, uint32_t runLength)
{
    Instance instance (48000.0, offer, runLength);

    if (instance.handle == nullptr)
        return "instantiate refused";

    instance.run (runLength);
    return sameAsRunsOf (instance, announcedOrReference);
}

std::string hugeMaxBlockLength (int64_t announced)
{
    const auto before = BoundedChild::residentBytes();
    Offer offer;
    offer.maxBlockLength = announced;
    Instance instance (48000.0, offer, 512);

    if (BoundedChild::residentBytes() > before + preparedMemoryBound)
        return "instantiating took " + std::to_string ((BoundedChild::residentBytes() - before) / megabyte) + " MB";

    if (instance.handle == nullptr)
        return "instantiate refused";

    instance.run (512);
    return allFiniteAndAudible (instance.output);
}

std::string invalidSampleRate (double rate)
{
    Instance instance (rate, Offer {}, 512);
    return instance.handle == nullptr ? std::string() : std::string ("instantiate accepted the rate");
}

std::string unconnectedAudioPort (uint32_t port)
{
    Instance instance (48000.0, Offer {}, 512);

    if (instance.handle == nullptr)
        return "instantiate refused";

    instance.connect (port, nullptr);
    descriptor->run (instance.handle, 512);

    for (size_t channel = 0; channel < 2; ++channel)
        if (audioOutputs[channel] != port)
            for (auto sample : instance.output[channel])
                if (std::not_equal_to<float>() (sample, 0.0f))
                    return "output " + std::to_string (channel) + " holds " + std::to_string (sample) + " instead of silence";

    return {};
}

// A host without events (GStreamer's element) leaves the event ports alone: the effect runs
// at its current settings.
std::string unconnectedEventPort (uint32_t port)
{
    Instance instance (48000.0, Offer {}, 512);

    if (instance.handle == nullptr)
        return "instantiate refused";

    instance.connect (port, nullptr);
    instance.run (512);
    return sameAsRunsOf (instance, 512);
}

struct Lv2Case
{
    const char* name;
    std::function<std::string()> check;
};

void PrintTo (const Lv2Case& testCase, std::ostream* stream)
{
    *stream << testCase.name;
}

Offer withoutFeatures (bool options, bool boundedBlockLength)
{
    Offer offer;
    offer.options = options;
    offer.boundedBlockLength = boundedBlockLength;

    if (! options)
        offer.maxBlockLength.reset();

    return offer;
}

// As lv2proc offers: no feature at all.
Offer nothingOffered()
{
    auto offer = withoutFeatures (false, false);
    offer.uridMap = false;
    return offer;
}

Offer eightByteInt()
{
    Offer offer;
    offer.intBytes = sizeof (int64_t);
    return offer;
}

// Audacity 3.2's default block length, in the options and features it passes.
Offer audacityOffer()
{
    Offer offer;
    offer.maxBlockLength = 8192;
    offer.intBytes = sizeof (int64_t);
    offer.asAudacity = true;
    return offer;
}

Offer announcing (int64_t maxBlockLength)
{
    Offer offer;
    offer.maxBlockLength = maxBlockLength;
    return offer;
}

// After a run in pieces, the next run writes into the host's buffers, whether the host connects
// its ports again before it (most do, to the buffers they had) or leaves them connected.
std::string shortRunAfterLongRun (bool connectingAgain)
{
    Instance instance (48000.0, announcing (64), 4096);

    if (instance.handle == nullptr)
        return "instantiate refused";

    instance.run (4096);

    for (auto& channel : instance.output)
        std::fill (channel.begin(), channel.end(), std::numeric_limits<float>::quiet_NaN());

    if (connectingAgain)
        instance.run (64);
    else
        descriptor->run (instance.handle, 64);

    for (size_t channel = 0; channel < 2; ++channel)
        for (size_t i = 0; i < 64; ++i)
            if (! std::isfinite (instance.output[channel][i]))
                return "output " + std::to_string (channel) + " was not written at sample " + std::to_string (i);

    return {};
}

constexpr auto quietNaN = std::numeric_limits<double>::quiet_NaN();

const Lv2Case cases[] {
    { "longRunAfterAnnouncing64",      [] { return longerRunThanAnnounced (announcing (64), 64, 4096); } },
    { "shortRunAfterLongRun",          [] { return shortRunAfterLongRun (true); } },
    { "shortRunAfterLongRunAsConnected", [] { return shortRunAfterLongRun (false); } },
    { "maxBlockLength2To24",           [] { return hugeMaxBlockLength (int64_t { 1 } << 24); } },
    { "maxBlockLengthLargestInt",      [] { return hugeMaxBlockLength (std::numeric_limits<int32_t>::max()); } },
    { "maxBlockLengthMinusOne",        [] { return hugeMaxBlockLength (-1); } },
    { "sampleRateZero",                [] { return invalidSampleRate (0.0); } },
    { "sampleRateNaN",                 [] { return invalidSampleRate (quietNaN); } },
    { "sampleRateNegative",            [] { return invalidSampleRate (-44100.0); } },
    { "unconnectedLeftInput",          [] { return unconnectedAudioPort (audioInputs[0]); } },
    { "unconnectedRightInput",         [] { return unconnectedAudioPort (audioInputs[1]); } },
    { "unconnectedRightOutput",        [] { return unconnectedAudioPort (audioOutputs[1]); } },
    { "unconnectedEventInput",         [] { return unconnectedEventPort (eventInput); } },
    { "unconnectedEventOutput",        [] { return unconnectedEventPort (eventOutput); } },
    { "noOptionsFeature",              [] { return longerRunThanAnnounced (withoutFeatures (false, true), 64, 4096); } },
    { "noBoundedBlockLengthFeature",   [] { return longerRunThanAnnounced (withoutFeatures (true, false), 64, 4096); } },
    { "neitherFeature",                [] { return longerRunThanAnnounced (withoutFeatures (false, false), 64, 4096); } },
    { "noFeatureAtAll",                [] { return longerRunThanAnnounced (nothingOffered(), 64, 4096); } },
    { "maxBlockLengthAsEightByteInt",  [] { return longerRunThanAnnounced (eightByteInt(), 512, 2048); } },
    { "audacity32Offer",               [] { return longerRunThanAnnounced (audacityOffer(), 512, 8192); } },
};

class Lv2MisbehavingHostTest : public testing::TestWithParam<Lv2Case>
{
};

TEST_P (Lv2MisbehavingHostTest, effectSurvivesAndSoundsRight)
{
    const auto outcome = BoundedChild::run ([]
                                            {
                                                auto* library = dlopen ((bundlePath() + "libVELMOR.so").c_str(), RTLD_NOW | RTLD_LOCAL);
                                                auto function = library != nullptr ? reinterpret_cast<DescriptorFunction> (dlsym (library, "lv2_descriptor"))
                                                                                   : nullptr;
                                                descriptor = function != nullptr ? function (0) : nullptr;
                                            },
                                            [this]
                                            {
                                                if (descriptor == nullptr)
                                                    return std::string ("the plug-in did not load");

                                                return GetParam().check();
                                            });
    EXPECT_TRUE (outcome.finished && outcome.failure.empty()) << describe (outcome);
}

INSTANTIATE_TEST_SUITE_P (Cases, Lv2MisbehavingHostTest, testing::ValuesIn (cases),
                          [] (const testing::TestParamInfo<Lv2Case>& caseInfo) { return std::string (caseInfo.param.name); });
} // namespace
