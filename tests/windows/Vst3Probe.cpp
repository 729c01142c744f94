// A small VST3 host built from the VST3 SDK's interfaces alone, for Windows and for Linux alike,
// so that the two builds of the plug-in can be compared by the same program:
//   vst3-probe classes <bundle>                        factory and class information
//   vst3-probe state <bundle> <state-in|-> <state-out> restores a state, writes the component's
//   vst3-probe process <bundle> <state-in|-> <out.f32> <blocks>
//                                                      generated stereo audio through the plug-in
//   vst3-probe compare <a.f32> <b.f32> <tolerance>     largest difference, peak and RMS

#include "Vst3AudioComponent.h"
#include "Vst3Module.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Steinberg;

// The SDK's coreiids.cpp defines the core interfaces' IDs; the two audio interfaces' are here.
namespace Steinberg::Vst
{
DEF_CLASS_IID (IComponent)
DEF_CLASS_IID (IAudioProcessor)
} // namespace Steinberg::Vst

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int numChannels = 2;

// The SDK's 32-digit text form, the same on every platform: on Windows the bytes of a class ID
// are laid out as a COM GUID, elsewhere in the text's order.
std::string hexOf (const TUID id)
{
    char8 text[33] {};
    FUID::fromTUID (id).toString (text);
    return text;
}

bool readFile (const std::string& path, std::vector<char>& bytes)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
        return false;
    bytes.assign (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
    return true;
}

bool writeFile (const std::string& path, const char* data, std::size_t size)
{
    std::ofstream out (path, std::ios::binary);
    out.write (data, static_cast<std::streamsize> (size));
    return static_cast<bool> (out);
}

int fail (const std::string& message)
{
    std::fprintf (stderr, "vst3-probe: %s\n", message.c_str());
    return 1;
}

int listClasses (const Vst3Module& module)
{
    auto* factory = module.getFactory();
    PFactoryInfo info {};
    if (factory->getFactoryInfo (&info) != kResultOk)
        return fail ("getFactoryInfo failed");
    std::printf ("factory vendor=\"%s\" url=\"%s\" email=\"%s\" flags=%d\n", info.vendor, info.url, info.email, info.flags);

    IPluginFactory2* factory2 = nullptr;
    if (factory->queryInterface (IPluginFactory2::iid, reinterpret_cast<void**> (&factory2)) != kResultOk || factory2 == nullptr)
        return fail ("the factory has no IPluginFactory2");

    const auto count = factory->countClasses();
    std::printf ("classes %d\n", count);
    for (int32 index = 0; index < count; ++index)
    {
        PClassInfo2 classInfo {};
        if (factory2->getClassInfo2 (index, &classInfo) != kResultOk)
        {
            factory2->release();
            return fail ("getClassInfo2 failed");
        }
        std::printf ("class %d cid=%s cardinality=%d category=\"%s\" name=\"%s\" flags=%u subcategories=\"%s\" vendor=\"%s\" version=\"%s\" sdk=\"%s\"\n",
                     index, hexOf (classInfo.cid).c_str(), classInfo.cardinality, classInfo.category, classInfo.name,
                     classInfo.classFlags, classInfo.subCategories, classInfo.vendor, classInfo.version, classInfo.sdkVersion);
    }
    factory2->release();
    return 0;
}

/** Restores the state in a file unless the path is "-". */
bool restoreFrom (Vst3AudioComponent& component, const std::string& statePath)
{
    if (statePath == "-")
        return true;
    std::vector<char> bytes;
    return readFile (statePath, bytes) && component.restore (std::move (bytes));
}

int saveState (const Vst3Module& module, const std::string& statePath, const std::string& outputPath)
{
    Vst3AudioComponent component (module.getFactory());
    if (component.get() == nullptr)
        return fail ("no audio component could be made");
    if (! restoreFrom (component, statePath))
        return fail ("the component refused the state in " + statePath);

    std::vector<char> state;
    if (! component.save (state))
        return fail ("getState failed");
    if (! writeFile (outputPath, state.data(), state.size()))
        return fail ("cannot write " + outputPath);
    std::printf ("state bytes %zu\n", state.size());
    return 0;
}

/** The probe's input for one frame: a sine per channel at two unrelated frequencies and a little
    noise from a fixed linear congruential generator, the same on every platform. */
void makeTestFrame (long frame, std::uint32_t& noiseState, float* const* channels, int sample)
{
    const double frequencies[numChannels] { 220.0, 331.0 };
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto sine = 0.6 * std::sin (2.0 * 3.14159265358979323846 * frequencies[channel] * static_cast<double> (frame) / sampleRate);
        noiseState = noiseState * 1664525u + 1013904223u;
        const auto noise = (static_cast<double> (noiseState >> 8) / 16777216.0 - 0.5) * 0.1;
        channels[channel][sample] = static_cast<float> (sine + noise);
    }
}

int processAudio (const Vst3Module& module, const std::string& statePath, const std::string& outputPath, int blocks)
{
    Vst3AudioComponent component (module.getFactory());
    if (component.get() == nullptr)
        return fail ("no audio component could be made");
    if (! restoreFrom (component, statePath))
        return fail ("the component refused the state in " + statePath);

    Vst::IAudioProcessor* processor = nullptr;
    if (component.get()->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor)) != kResultOk)
        return fail ("the component has no IAudioProcessor");

    auto stereo = Vst::SpeakerArr::kStereo;
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
    if (processor->setBusArrangements (&stereo, 1, &stereo, 1) != kResultOk
        || processor->setupProcessing (setup) != kResultOk
        || component.get()->activateBus (Vst::kAudio, Vst::kInput, 0, true) != kResultOk
        || component.get()->activateBus (Vst::kAudio, Vst::kOutput, 0, true) != kResultOk
        || component.get()->setActive (true) != kResultOk)
    {
        processor->release();
        return fail ("the component refused stereo processing at 48 kHz");
    }
    processor->setProcessing (true);

    std::vector<float> input (numChannels * blockSize), output (numChannels * blockSize);
    std::vector<float> written;
    written.reserve (static_cast<std::size_t> (blocks) * numChannels * blockSize);
    float* inputChannels[numChannels] = { input.data(), input.data() + blockSize };
    float* outputChannels[numChannels] = { output.data(), output.data() + blockSize };
    std::uint32_t noiseState = 12345u;

    auto ok = true;
    for (int block = 0; block < blocks && ok; ++block)
    {
        for (int sample = 0; sample < blockSize; ++sample)
            makeTestFrame (static_cast<long> (block) * blockSize + sample, noiseState, inputChannels, sample);

        Vst::AudioBusBuffers inputBus, outputBus;
        inputBus.numChannels = numChannels;
        inputBus.channelBuffers32 = inputChannels;
        outputBus.numChannels = numChannels;
        outputBus.channelBuffers32 = outputChannels;

        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockSize;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;
        ok = processor->process (data) == kResultOk;

        for (int sample = 0; sample < blockSize; ++sample)
            for (int channel = 0; channel < numChannels; ++channel)
                written.push_back (outputChannels[channel][sample]);
    }

    processor->setProcessing (false);
    component.get()->setActive (false);
    processor->release();

    if (! ok)
        return fail ("process failed");
    if (! writeFile (outputPath, reinterpret_cast<const char*> (written.data()), written.size() * sizeof (float)))
        return fail ("cannot write " + outputPath);
    std::printf ("frames %zu\n", written.size() / numChannels);
    return 0;
}

bool readSamples (const std::string& path, std::vector<float>& samples)
{
    std::vector<char> bytes;
    if (! readFile (path, bytes) || bytes.size() % sizeof (float) != 0)
        return false;
    samples.resize (bytes.size() / sizeof (float));
    std::copy (bytes.begin(), bytes.end(), reinterpret_cast<char*> (samples.data()));
    return true;
}

int compareAudio (const std::string& firstPath, const std::string& secondPath, double tolerance)
{
    std::vector<float> first, second;
    if (! readSamples (firstPath, first) || ! readSamples (secondPath, second))
        return fail ("cannot read both sample files");
    if (first.size() != second.size() || first.empty())
        return fail ("the files hold " + std::to_string (first.size()) + " and " + std::to_string (second.size()) + " samples");

    double largest = 0.0, peak = 0.0, sumOfSquares = 0.0;
    for (std::size_t i = 0; i < first.size(); ++i)
    {
        if (! std::isfinite (first[i]) || ! std::isfinite (second[i]))
            return fail ("sample " + std::to_string (i) + " is not finite");
        largest = std::max (largest, std::abs (static_cast<double> (first[i]) - static_cast<double> (second[i])));
        peak = std::max (peak, std::abs (static_cast<double> (first[i])));
        sumOfSquares += static_cast<double> (first[i]) * first[i];
    }
    std::printf ("samples %zu largest difference %.3g peak %.7f rms %.7f\n",
                 first.size(), largest, peak, std::sqrt (sumOfSquares / static_cast<double> (first.size())));

    // Silence on both sides would compare equal without the plug-in having run.
    if (peak < 1.0e-3)
        return fail ("the output is silent");
    return largest <= tolerance ? 0 : fail ("the outputs differ by more than " + std::to_string (tolerance));
}
} // namespace

int main (int argc, char** argv)
{
    const std::vector<std::string> args (argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "compare")
        return compareAudio (args[1], args[2], std::stod (args[3]));

    const auto usage = "usage: vst3-probe classes <bundle> | state <bundle> <state-in|-> <state-out>"
                       " | process <bundle> <state-in|-> <out.f32> <blocks> | compare <a.f32> <b.f32> <tolerance>";
    if (args.size() < 2)
        return fail (usage);

    Vst3Module module (Vst3Module::binaryInBundle (args[1]));
    if (! module.isLoaded())
        return fail (module.error());

    if (args.size() == 2 && args[0] == "classes")
        return listClasses (module);
    if (args.size() == 4 && args[0] == "state")
        return saveState (module, args[2], args[3]);
    if (args.size() == 5 && args[0] == "process")
        return processAudio (module, args[2], args[3], std::stoi (args[4]));
    return fail (usage);
}
