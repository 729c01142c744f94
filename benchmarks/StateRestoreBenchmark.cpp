// Restoring the state from the worst blocks a host can hand over, and saving it again after: the
// host's message thread waits for both. Each block is either refused or read in a bounded time,
// whatever its size; "saved state" is the plug-in's own block, for comparison.

#include "core/TindleSaturatorAudioProcessor.h"
#include "support/HostileStateBlocks.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
struct Block
{
    std::string name;
    juce::MemoryBlock bytes;
};

// Repeats a piece until the whole text, between its start and end, is just under 64 KiB, the
// largest text a state may have.
std::string filled (const std::string& start, const std::string& piece, const std::string& end)
{
    auto text = start;
    while (text.size() + piece.size() + end.size() < 65536)
        text += piece;
    return text + end;
}

std::string manyAttributes (int count)
{
    std::string text = R"(<VELMOR><PARAM id="saturation" value="0.5")";
    for (int i = 0; i < count; ++i)
        text += " a" + std::to_string (i) + "=\"\"";
    return text + "/></VELMOR>";
}

const std::vector<Block>& blocks()
{
    static const auto all = []
    {
        std::vector<Block> list;

        TindleSaturatorAudioProcessor processor;
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        list.push_back ({ "saved state", saved });

        const std::string param = R"(<PARAM id="saturation" value="0.5")";
        list.push_back ({ "64 KiB of attributes on one PARAM", testing_support::stateBlockAround (filled ("<VELMOR>" + param, " a=\"\"", "/></VELMOR>")) });
        list.push_back ({ "64 KiB of entity references in one value",
                          testing_support::stateBlockAround (filled (R"(<VELMOR><PARAM id="saturation" value=")", "&amp;", "\"/></VELMOR>")) });
        list.push_back ({ "64 KiB of text", testing_support::stateBlockAround (filled ("<VELMOR>", "text ", "</VELMOR>")) });

        std::string elements = "<VELMOR>";
        for (int i = 0; i < 254; ++i)
            elements += R"(<PARAM id="mix" value="0.5" )" + std::string (200, ' ') + "/>";
        list.push_back ({ "255 elements of 64 KiB in all", testing_support::stateBlockAround (elements + "</VELMOR>") });

        list.push_back ({ "200000 attributes, 2.3 MB", testing_support::stateBlockAround (manyAttributes (200000)) });
        list.push_back ({ "2000000 attributes, 25 MB", testing_support::stateBlockAround (manyAttributes (2000000)) });
        list.push_back ({ "self-referencing entity",
                          testing_support::stateBlockAround (R"(<!DOCTYPE VELMOR [<!ENTITY % p "<!ENTITY a '&#x26;a;'>"> %p;]><VELMOR>&a;</VELMOR>)") });
        list.push_back ({ "nesting 100000 deep", testing_support::stateBlockAround ("<VELMOR>" + juce::String::repeatedString ("<n>", 100000).toStdString() + "</VELMOR>") });
        return list;
    }();
    return all;
}

void restoreState (benchmark::State& state)
{
    const auto& block = blocks()[static_cast<size_t> (state.range (0))];
    TindleSaturatorAudioProcessor processor;

    for (auto _ : state)
        processor.setStateInformation (block.bytes.getData(), static_cast<int> (block.bytes.getSize()));

    state.SetLabel (block.name);
}

void restoreThenSaveState (benchmark::State& state)
{
    const auto& block = blocks()[static_cast<size_t> (state.range (0))];
    TindleSaturatorAudioProcessor processor;
    juce::MemoryBlock saved;

    for (auto _ : state)
    {
        processor.setStateInformation (block.bytes.getData(), static_cast<int> (block.bytes.getSize()));
        processor.getStateInformation (saved);
        benchmark::DoNotOptimize (saved.getData());
    }

    state.SetLabel (block.name);
}
} // namespace

BENCHMARK (restoreState)->DenseRange (0, 8)->Unit (benchmark::kMillisecond);
BENCHMARK (restoreThenSaveState)->DenseRange (0, 8)->Unit (benchmark::kMillisecond);
