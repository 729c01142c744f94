#pragma once

#include "dsp/DryPathTables.h"
#include "dsp/VectorKernels.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

/** The dry copy's filter: what the saturation stage's 4x up and down filters give with nothing
    between them. The dry signal takes the phase that the oversampling filters give the wet one,
    so a dry/wet blend lines up at every frequency instead of only at low ones. At low
    frequencies it delays by the oversampler's latency; its magnitude is flat to within 0.001 dB
    up to 0.46 of the sample rate and 12.5 dB down at half of it. The response, in samples, is
    the same at every sample rate.

    With nothing between them, up and down are one filter at the base rate. Each 2x stage's
    polyphase branches run at the rate below it: up, the direct branch gives the even output and
    the delayed branch the odd one; down, the direct branch takes the even input, the delayed one
    the odd, and the output is half the direct branch's plus half the delayed branch's previous
    output. The inner stage is thus a filter at 2x, G = (B + w^-1 C) / 2, B and C its branches'
    chains, up then down; the outer stage around it keeps the even phase of its up filter, G and
    its down filter. That is a filter at the base rate, with real poles: the outer branches' at
    minus their coefficients, the inner's at their coefficients squared. Its impulse response,
    to the lag where every pole but the slowest few has died away, and those few poles'
    residues, are worked out here in double precision from the oversampler's designs; the
    kernels (DryPathKernels) run it as taps plus those poles' running sums. Its output is that
    of the oversampler's up and down passes to within float rounding.

    A block that nobody will hear can be skipped: only its input is kept. Before the next
    filtered block the filter starts from rest on the last inputs kept; its slowest pole has
    decayed far below float rounding over that stretch, so the result is that of a filter that
    had run throughout.
*/
class DryPathFilter : public juce::dsp::ProcessorBase
{
public:
    static constexpr size_t maxChannels = 2;

    /** Runs the kernel of the best instruction set available here. */
    DryPathFilter();

    /** Runs the kernel of the given instruction set; it must be available. */
    explicit DryPathFilter (VectorKernels::InstructionSet instructionSet);

    /** Sizes the buffers for the ProcessSpec's block size (one or two channels) and clears all state. */
    void prepare (const juce::dsp::ProcessSpec& spec) override;

    /** Filters the block. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    /** Filters the input block into the output block. */
    void process (const juce::dsp::ProcessContextNonReplacing<float>& context) noexcept;

    /** Clears the filters and the kept input. */
    void reset() override;

    /** Keeps the block's input for later and leaves the block as it is. */
    void skip (const juce::dsp::AudioBlock<const float>& block) noexcept;

private:
    using Kernel = void (*) (const DryPathTables&, const DryPathTables&, double* const*, const float* const*, float* const*, std::size_t,
                             std::size_t) noexcept;

    /** The filter's impulse response up to past the widest kernel's taps, and its slowest
        poles with their residues. */
    struct Response
    {
        std::vector<double> impulse, poles, residues;
    };

    /** Values starting on a cache line, so that no vector load of a table row straddles two. It
        moves but does not copy: a copy's storage would start elsewhere. */
    template <typename Value>
    class AlignedValues
    {
    public:
        explicit AlignedValues (const std::vector<Value>& values);
        AlignedValues (AlignedValues&&) noexcept = default;
        AlignedValues& operator= (AlignedValues&&) noexcept = default;

        const Value* data() const noexcept { return storage.data() + offset; }

    private:
        std::vector<Value> storage;
        size_t offset = 0;
    };

    /** The tables of one width, in their own storage. */
    struct Tables
    {
        Tables (const Response& response, size_t width);

        DryPathTables view() const noexcept { return { taps.data(), fromTail.data(), intoTail.data(), tailDecay.data() }; }

        AlignedValues<float> taps;
        AlignedValues<double> fromTail, intoTail, tailDecay;
    };

    DryPathFilter (VectorKernels::InstructionSet instructionSet, const Response& response);
    static Response designResponse();

    void filterAndKeep (const juce::dsp::AudioBlock<const float>& input, juce::dsp::AudioBlock<float> output) noexcept;
    void filterBlock (const juce::dsp::AudioBlock<const float>& input, juce::dsp::AudioBlock<float>& output) noexcept;
    void clearFilter() noexcept;
    void keepInput (const juce::dsp::AudioBlock<const float>& block) noexcept;
    void catchUp() noexcept;

    Kernel kernel;
    Tables blockTables, singleTables;

    juce::AudioBuffer<float> lines; // per channel, the history, then the block's input
    std::array<std::array<double, DryPathTables::tailPoles>, maxChannels> tails {};

    juce::AudioBuffer<float> recentInput; // the last inputs of every channel, a ring starting at oldest
    juce::AudioBuffer<float> catchUpOutput;
    int oldest = 0;
    bool isUpToDate = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DryPathFilter)
};
