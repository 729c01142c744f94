// The renderer's checks before a batch starts, over thousands of short inputs: each input is
// opened once, and the check that no output is an input or another's output looks each name
// up once, so the whole grows with the number of files, not with its square.

#include "AudioOutput.h"
#include "BatchRender.h"
#include "OutputFile.h"

#include <benchmark/benchmark.h>

#include <map>

namespace
{
// 10 ms of stereo 16-bit audio at 44.1 kHz, in a folder of its own per input count.
const juce::File& inputsFolder (int count)
{
    static struct Folders
    {
        std::map<int, juce::File> byCount;
        ~Folders()
        {
            for (auto& entry : byCount)
                entry.second.deleteRecursively();
        }
    } folders;

    auto& folder = folders.byCount[count];

    if (folder == juce::File())
    {
        folder = juce::File::createTempFile ("batch-check-" + juce::String (count));
        folder.createDirectory();
        juce::AudioBuffer<float> tenMilliseconds (2, 441);
        tenMilliseconds.clear();

        for (int index = 0; index < count; ++index)
        {
            OutputFile file (folder.getChildFile ("in" + juce::String (index) + ".wav").getFullPathName().toStdString());
            AudioOutput writer (file, { "WAV", 2, 44100.0, 16, tenMilliseconds.getNumSamples() });
            writer.write (tenMilliseconds);
            writer.finish();
            file.finish();
            file.commit();
        }
    }

    return folder;
}

void batchCheck (benchmark::State& state)
{
    const auto count = static_cast<int> (state.range (0));
    const auto& folder = inputsFolder (count);
    const auto outputs = folder.getChildFile ("out").getFullPathName().toStdString();

    for (auto _ : state)
    {
        BatchRender batch (1);

        for (int index = 0; index < count; ++index)
        {
            const auto name = "in" + std::to_string (index) + ".wav";
            batch.add (folder.getChildFile (name).getFullPathName().toStdString(), outputs + "/" + name, {});
        }

        batch.check();
    }

    state.SetItemsProcessed (state.iterations() * count);
}
} // namespace

BENCHMARK (batchCheck)->Name ("batchCheck/inputs")->Arg (500)->Arg (1000)->Arg (2000)->Arg (4000)->Unit (benchmark::kMillisecond);
