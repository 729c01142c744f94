// What the host guard costs a host that behaves: the built VST3 module's audio processor called
// through the guard, as every host calls it, next to the same instance called past the guard,
// at 16 and 512-sample blocks (stereo, 48 kHz, the default settings, noise at -6 dBFS).
// "per_sample" is CPU time per sample frame; compare each block size's "guarded" row with its
// "direct" row, best with --benchmark_enable_random_interleaving=true and repetitions, which keep
// a shared machine's load out of the comparison. Under callgrind (valgrind --tool=callgrind, one
// "guarded" row at a time) the inclusive instruction counts of Vst3ComponentGuard::process and of
// the framework's JuceVST3Component::process below it give the guard's share without any noise.
//
// Past the guard means the framework's own component: the guard hands out anything it has no
// check for from the framework's component, and the framework's component answers its own class
// ID as an interface ID with itself. Only SDK interface headers and the dynamic loader are used.
#include <benchmark/benchmark.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <dlfcn.h>

#include <cstring>
#include <vector>

using namespace Steinberg;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int32 preparedBlockSize = 512;

/** One audio component of the built module, set up and processing, and its processor reached
    both ways. */
struct Effect
{
    Effect()
    {
        auto* handle = dlopen (VELMOR_VST3_MODULE, RTLD_NOW | RTLD_LOCAL);
        auto entry = handle != nullptr ? reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry")) : nullptr;
        auto getFactory = handle != nullptr ? reinterpret_cast<IPluginFactory* (*) ()> (dlsym (handle, "GetPluginFactory")) : nullptr;

        if (entry == nullptr || getFactory == nullptr || ! entry (handle))
            return;

        auto* factory = getFactory();
        Vst::IComponent* component = nullptr;
        TUID componentClass {};

        for (int32 index = 0; index < factory->countClasses(); ++index)
        {
            PClassInfo info;

            if (factory->getClassInfo (index, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            {
                std::memcpy (componentClass, info.cid, sizeof (TUID));
                factory->createInstance (info.cid, Vst::IComponent_iid, reinterpret_cast<void**> (&component));
            }
        }

        if (component == nullptr)
            return;

        component->initialize (nullptr);
        component->queryInterface (Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&guarded));

        FUnknown* framework = nullptr;
        component->queryInterface (componentClass, reinterpret_cast<void**> (&framework));

        if (framework != nullptr)
            framework->queryInterface (Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&direct));

        if (guarded == nullptr || direct == nullptr || direct == guarded)
        {
            guarded = direct = nullptr;
            return;
        }

        component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, preparedBlockSize, sampleRate };
        guarded->setupProcessing (setup);
        component->setActive (true);
        guarded->setProcessing (true);
    }

    Vst::IAudioProcessor* guarded = nullptr;
    Vst::IAudioProcessor* direct = nullptr;
};

Effect& effect()
{
    static Effect instance;
    return instance;
}

void processBlocks (benchmark::State& state, bool throughTheGuard)
{
    auto* processor = throughTheGuard ? effect().guarded : effect().direct;

    if (processor == nullptr)
    {
        state.SkipWithError ("the module did not load, or its processor cannot be reached past the guard");
        return;
    }

    const auto blockSize = static_cast<int32> (state.range (0));
    std::vector<float> input[2], output[2];
    uint32 seed = 1234;

    for (size_t channel = 0; channel < 2; ++channel)
    {
        input[channel].resize ((size_t) blockSize);
        output[channel].resize ((size_t) blockSize);

        for (auto& sample : input[channel])
        {
            seed = seed * 1664525u + 1013904223u;
            sample = 0.5f * ((float) (seed >> 8) / (float) (1u << 23) - 1.0f);
        }
    }

    float* inputs[] { input[0].data(), input[1].data() };
    float* outputs[] { output[0].data(), output[1].data() };
    Vst::AudioBusBuffers inBus, outBus;
    inBus.numChannels = outBus.numChannels = 2;
    inBus.channelBuffers32 = inputs;
    outBus.channelBuffers32 = outputs;

    Vst::ProcessData data;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = blockSize;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;

    for (auto _ : state)
    {
        processor->process (data);
        benchmark::DoNotOptimize (output[0].data());
        benchmark::ClobberMemory();
    }

    state.counters["per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void direct (benchmark::State& state)  { processBlocks (state, false); }
void guarded (benchmark::State& state) { processBlocks (state, true); }

BENCHMARK (direct)->Name ("HostGuard/VST3/direct")->Arg (16)->Arg (512);
BENCHMARK (guarded)->Name ("HostGuard/VST3/guarded")->Arg (16)->Arg (512);
} // namespace

BENCHMARK_MAIN();
