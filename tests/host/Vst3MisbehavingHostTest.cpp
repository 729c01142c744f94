// The built VST3 module driven as a careless or hostile host drives it, with nothing but the
// dynamic loader and the SDK's interface headers: block sizes, sample counts, sample rates and
// sample sizes that no well-behaved host sends. Every case runs apart (BoundedChild), so a crash
// or an unbounded allocation fails the case without ending the other cases, and checks the
// sound that comes out. The Windows build runs the same cases against its module under Wine.
#include "host/BoundedChild.h"
#include "host/StereoOutputCheck.h"
#include "windows/Vst3Module.h"

#include <gtest/gtest.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using namespace Steinberg;

namespace
{
// Exact comparisons of samples are meant: std::not_equal_to spells them so that
// -Wfloat-equal accepts them.

// VELMOR_TEST_VST3_MODULE runs the cases against another build's module.
const char* modulePath()
{
    const auto* other = std::getenv ("VELMOR_TEST_VST3_MODULE");
    return other != nullptr && *other != '\0' ? other : VELMOR_VST3_MODULE;
}

/** The module, opened and entered as a host on this platform does, and its factory; left
    loaded until the case's process ends. */
struct Module
{
    Vst3Module library { modulePath() };
    IPluginFactory* factory = library.getFactory();
};

Module* module = nullptr;

/** One audio component, initialised, with stereo buses active, not yet set up. */
struct Effect
{
    Effect()
    {
        for (int32 index = 0; module->factory != nullptr && index < module->factory->countClasses(); ++index)
        {
            PClassInfo info;

            if (module->factory->getClassInfo (index, &info) == kResultOk
                && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                module->factory->createInstance (info.cid, Vst::IComponent_iid, reinterpret_cast<void**> (&component));
        }

        if (component == nullptr)
            return;

        component->initialize (nullptr);
        component->queryInterface (Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&processor));
        component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    }

    tresult setUp (double sampleRate, int32 maxBlock, int32 sampleSize = Vst::kSample32)
    {
        Vst::ProcessSetup setup { Vst::kRealtime, sampleSize, maxBlock, sampleRate };
        return processor->setupProcessing (setup);
    }

    void start()
    {
        component->setActive (true);
        processor->setProcessing (true);
    }

    bool ready() const { return component != nullptr && processor != nullptr; }

    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
};

/** A stereo block of 32-bit or 64-bit samples, in and out, as a host hands it over. */
template <typename Sample>
struct StereoBlock
{
    StereoBlock (int32 length, Sample outputFill)
        : input (2, std::vector<Sample> ((size_t) std::max (length, 1))),
          output (2, std::vector<Sample> ((size_t) std::max (length, 1), outputFill))
    {
        // Different noise on each side, the same for every block of the same length.
        uint32 seed = 12345;

        for (auto& channel : input)
            for (auto& sample : channel)
            {
                seed = seed * 1664525u + 1013904223u;
                sample = static_cast<Sample> ((double) (seed >> 8) / (double) (1u << 24) - 0.5);
            }
    }

    tresult processThrough (Effect& effect, int32 numSamples, int32 offset = 0)
    {
        Sample* inputs[] { input[0].data() + offset, input[1].data() + offset };
        Sample* outputs[] { output[0].data() + offset, output[1].data() + offset };
        Vst::AudioBusBuffers inBus, outBus;
        inBus.numChannels = outBus.numChannels = 2;
        pointAt (inBus, inputs);
        pointAt (outBus, outputs);

        Vst::ProcessData data;
        data.symbolicSampleSize = sizeof (Sample) == 8 ? Vst::kSample64 : Vst::kSample32;
        data.numSamples = numSamples;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        return effect.processor->process (data);
    }

    static void pointAt (Vst::AudioBusBuffers& bus, Sample** channels)
    {
        if constexpr (sizeof (Sample) == 8)
            bus.channelBuffers64 = channels;
        else
            bus.channelBuffers32 = channels;
    }

    std::vector<std::vector<Sample>> input, output;
};

using Block = StereoBlock<float>;

std::string sameOutput (const Block& actual, const Block& expected)
{
    for (size_t channel = 0; channel < 2; ++channel)
        for (size_t i = 0; i < expected.output[channel].size(); ++i)
            if (std::not_equal_to<float>() (actual.output[channel][i], expected.output[channel][i]))
                return "channel " + std::to_string (channel) + " differs at sample " + std::to_string (i) + ": "
                       + std::to_string (actual.output[channel][i]) + " instead of " + std::to_string (expected.output[channel][i]);

    return {};
}

// What blocks of the prepared size give: the reference for every longer block.
Block referenceOutput (int32 blockSize, int32 length)
{
    Effect reference;
    reference.setUp (48000.0, blockSize);
    reference.start();
    Block block (length, 0.0f);

    for (int32 done = 0; done < length; done += blockSize)
        block.processThrough (reference, std::min (blockSize, length - done), done);

    return block;
}

constexpr size_t megabyte = size_t { 1 } << 20;

// What preparing for the largest block the guard allows costs, with room for the allocator.
constexpr size_t preparedMemoryBound = 32 * megabyte;

struct Vst3Case
{
    const char* name;
    std::function<std::string()> check;
};

std::string longerBlockThanAnnounced (int32 announced, int32 hostBlock)
{
    Effect effect;
    if (effect.setUp (48000.0, announced) != kResultOk)
        return "setupProcessing refused a sound set-up";

    effect.start();
    Block block (hostBlock, 0.0f);
    block.processThrough (effect, hostBlock);
    return sameOutput (block, referenceOutput (announced, hostBlock));
}

std::string hugeAnnouncedMaximum (int32 announced)
{
    const auto before = BoundedChild::residentBytes();
    Effect effect;
    const auto result = effect.setUp (48000.0, announced);
    effect.start();

    if (BoundedChild::residentBytes() > before + preparedMemoryBound)
        return "preparing took " + std::to_string ((BoundedChild::residentBytes() - before) / megabyte) + " MB";

    if (result != kResultOk)
        return "setupProcessing refused";

    Block block (512, 0.0f);
    block.processThrough (effect, 512);
    return allFiniteAndAudible (block.output);
}

std::string noAnnouncedMaximum()
{
    Effect effect;
    effect.setUp (48000.0, 0);
    effect.start();
    Block block (64 * 8, 0.0f);

    for (int32 done = 0; done < 64 * 8; done += 64)
        block.processThrough (effect, 64, done);

    if (auto failure = allFiniteAndAudible (block.output); ! failure.empty())
        return failure;

    return sameOutput (block, referenceOutput (64, 64 * 8));
}

std::string invalidSampleRate (double rate)
{
    Effect effect;

    if (effect.setUp (rate, 512) != kResultFalse)
        return "setupProcessing accepted the rate";

    // The host goes on regardless: the effect runs as it was set up before.
    effect.start();
    Block block (512, 0.0f);
    block.processThrough (effect, 512);
    return allFiniteAndAudible (block.output);
}

std::string negativeSampleCount (int32 numSamples)
{
    Effect effect;
    effect.setUp (48000.0, 512);
    effect.start();

    constexpr float untouched = 7.0f;
    Block block (512, untouched);

    if (block.processThrough (effect, numSamples) == kResultOk)
        return "process accepted the block";

    for (const auto& channel : block.output)
        for (auto sample : channel)
            if (std::not_equal_to<float>() (sample, untouched))
                return "an output sample was written";

    return {};
}

std::string sampleSizeNotSetUp()
{
    Effect effect;

    if (effect.setUp (48000.0, 512, Vst::kSample64) != kResultFalse)
        return "setupProcessing accepted 64-bit samples, which the effect does not process";

    effect.start();
    StereoBlock<double> block (512, 7.0);

    if (block.processThrough (effect, 512) == kResultOk)
        return "process accepted 64-bit buffers after a 32-bit set-up";

    for (const auto& channel : block.output)
        for (auto sample : channel)
            if (std::not_equal_to<double>() (sample, 0.0))
                return "an output sample is " + std::to_string (sample) + " instead of silence";

    return {};
}

std::string missingBusArrays()
{
    Effect effect;
    effect.setUp (48000.0, 512);
    effect.start();

    Vst::ProcessData data;
    data.numSamples = 512;
    data.numInputs = data.numOutputs = 1;

    if (effect.processor->process (data) == kResultOk)
        return "process accepted buses without buffers";

    return {};
}

std::string classIndexBeyondTheClasses()
{
    const auto count = module->factory->countClasses();
    PClassInfo info;

    for (const auto index : { count, count + 1000, -1 })
        if (module->factory->getClassInfo (index, &info) == kResultOk)
            return "class information for index " + std::to_string (index);

    return {};
}

constexpr auto quietNaN = std::numeric_limits<double>::quiet_NaN();

const Vst3Case cases[] {
    { "longBlockAfterAnnouncing64",        [] { return longerBlockThanAnnounced (64, 4096); } },
    { "longBlockAfterAnnouncing512",       [] { return longerBlockThanAnnounced (512, 600); } },
    { "announcedMaximumOf2To24",           [] { return hugeAnnouncedMaximum (1 << 24); } },
    { "announcedMaximumOfLargestInt",      [] { return hugeAnnouncedMaximum (std::numeric_limits<int32>::max()); } },
    { "announcedMaximumOfZero",            [] { return noAnnouncedMaximum(); } },
    { "sampleRateZero",                    [] { return invalidSampleRate (0.0); } },
    { "sampleRateNegative",                [] { return invalidSampleRate (-48000.0); } },
    { "sampleRateNaN",                     [] { return invalidSampleRate (quietNaN); } },
    { "sampleRateTiny",                    [] { return invalidSampleRate (1e-300); } },
    { "sampleCountMinusOne",               [] { return negativeSampleCount (-1); } },
    { "sampleCountMinus512",               [] { return negativeSampleCount (-512); } },
    { "doubleBuffersAfterSingleSetUp",     [] { return sampleSizeNotSetUp(); } },
    { "busesWithoutBufferArrays",          [] { return missingBusArrays(); } },
    { "classIndexBeyondTheClasses",        [] { return classIndexBeyondTheClasses(); } },
};

void PrintTo (const Vst3Case& testCase, std::ostream* stream)
{
    *stream << testCase.name;
}

class Vst3MisbehavingHostTest : public testing::TestWithParam<Vst3Case>
{
};

TEST_P (Vst3MisbehavingHostTest, effectSurvivesAndSoundsRight)
{
    const auto outcome = BoundedChild::run ([] { module = new Module(); },
                                            [this]
                                            {
                                                if (module->factory == nullptr || ! Effect().ready())
                                                    return std::string ("the module did not load");

                                                return GetParam().check();
                                            });
    EXPECT_TRUE (outcome.finished && outcome.failure.empty()) << describe (outcome);
}

INSTANTIATE_TEST_SUITE_P (Cases, Vst3MisbehavingHostTest, testing::ValuesIn (cases),
                          [] (const testing::TestParamInfo<Vst3Case>& caseInfo) { return std::string (caseInfo.param.name); });
} // namespace
