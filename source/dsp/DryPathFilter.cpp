#include "dsp/DryPathFilter.h"

#include "dsp/DryPathKernels.h"
#include "dsp/HalfBandDesign.h"

#include <algorithm>
#include <complex>
#include <cstdint>
#include <cstring>

namespace
{
// Inputs kept for catching up. The slowest pole of the filter (-0.934) falls by a factor of
// 4e-12 over this many samples.
constexpr int keptSamples = 384;
constexpr size_t cacheLineBytes = 64;

using T = DryPathTables;
using Complex = std::complex<double>;

/** One half-band filter's polyphase branches in double precision. */
struct Branches
{
    std::vector<double> direct, delayed;

    explicit Branches (const HalfBandDesign& design)
    {
        const auto designed = design.designBranches();
        direct.assign (designed.direct.begin(), designed.direct.end());
        delayed.assign (designed.delayed.begin(), designed.delayed.end());
    }
};

// The oversampler's four filters.
struct Stages
{
    Branches firstUp { HalfBandDesign::firstUp };
    Branches secondUp { HalfBandDesign::secondUp };
    Branches secondDown { HalfBandDesign::secondDown };
    Branches firstDown { HalfBandDesign::firstDown };
};

/** A chain of the framework's first-order allpass sections, y = a x + s, s = x - a y. */
class Chain
{
public:
    explicit Chain (const std::vector<double>& coefficientsToUse) : coefficients (coefficientsToUse), states (coefficients.size()) {}

    double process (double x) noexcept
    {
        for (size_t n = 0; n < coefficients.size(); ++n)
        {
            const auto y = coefficients[n] * x + states[n];
            states[n] = x - coefficients[n] * y;
            x = y;
        }

        return x;
    }

private:
    std::vector<double> coefficients, states;
};

// The oversampler's up and down passes, sample by sample, in double precision.
std::vector<double> upAndDownImpulseResponse (const Stages& stages, size_t length)
{
    Chain firstUpDirect (stages.firstUp.direct), firstUpDelayed (stages.firstUp.delayed);
    Chain secondUpDirect (stages.secondUp.direct), secondUpDelayed (stages.secondUp.delayed);
    Chain secondDownDirect (stages.secondDown.direct), secondDownDelayed (stages.secondDown.delayed);
    Chain firstDownDirect (stages.firstDown.direct), firstDownDelayed (stages.firstDown.delayed);
    double firstDownPrevious = 0.0, secondDownPrevious = 0.0;
    std::vector<double> response;

    for (size_t t = 0; t < length; ++t)
    {
        const auto x = t == 0 ? 1.0 : 0.0;
        const double twice[] { firstUpDirect.process (x), firstUpDelayed.process (x) };
        double twiceDown[2];

        for (size_t k = 0; k < 2; ++k)
        {
            const auto even = secondUpDirect.process (twice[k]), odd = secondUpDelayed.process (twice[k]);
            twiceDown[k] = 0.5 * (secondDownDirect.process (even) + secondDownPrevious);
            secondDownPrevious = secondDownDelayed.process (odd);
        }

        response.push_back (0.5 * (firstDownDirect.process (twiceDown[0]) + firstDownPrevious));
        firstDownPrevious = firstDownDelayed.process (twiceDown[1]);
    }

    return response;
}

// A chain of sections (a + z^-1) / (1 + a z^-1), at the given z^-1.
Complex chainAt (const std::vector<double>& coefficients, Complex zInverse)
{
    Complex value = 1.0;

    for (const auto a : coefficients)
        value *= (a + zInverse) / (1.0 + a * zInverse);

    return value;
}

// (1 + a z^-1) times the chain at the pole of its section a, z^-1 = -1 / a.
double chainResidue (const std::vector<double>& coefficients, size_t section)
{
    const auto a = coefficients[section];
    const auto zInverse = -1.0 / a;
    auto value = a + zInverse;

    for (size_t n = 0; n < coefficients.size(); ++n)
        if (n != section)
            value *= (coefficients[n] + zInverse) / (1.0 + coefficients[n] * zInverse);

    return value;
}

/** The residue of the base-rate filter at the pole of one of the outer stage's sections. With
    U0, U1 the first up stage's branches, D0, D1 the first down stage's and G0, G1 the inner
    stage's filter G split into its even and odd phases (G = G0 (z) + w^-1 G1 (z), w^2 = z), the
    filter is (U0 D0 G0 + z^-1 (U1 D1 G0 + U0 D1 G1 + U1 D0 G1)) / 2. */
double outerResidue (const Stages& stages, int branch, size_t section)
{
    const auto& up = stages.firstUp;
    const auto& down = stages.firstDown;
    const std::vector<double>* chains[] { &up.direct, &up.delayed, &down.direct, &down.delayed };
    const auto pole = -(*chains[branch])[section];
    const auto zInverse = Complex (1.0 / pole);

    // Each term has one branch of each outer filter: those without the pole's branch have no pole
    // there, and (1 - pole z^-1) takes them to zero.
    Complex values[4];

    for (int c = 0; c < 4; ++c)
        values[c] = c == branch ? Complex (chainResidue (*chains[c], section)) : c / 2 == branch / 2 ? Complex() : chainAt (*chains[c], zInverse);

    // The inner stage's chains, up then down, at w = sqrt (z) and -w.
    const auto w = std::sqrt (Complex (pole));
    auto inner = [&] (const std::vector<double>& upBranch, const std::vector<double>& downBranch, Complex at)
    { return chainAt (upBranch, 1.0 / at) * chainAt (downBranch, 1.0 / at); };

    const auto b = inner (stages.secondUp.direct, stages.secondDown.direct, w), bMinus = inner (stages.secondUp.direct, stages.secondDown.direct, -w);
    const auto c = inner (stages.secondUp.delayed, stages.secondDown.delayed, w), cMinus = inner (stages.secondUp.delayed, stages.secondDown.delayed, -w);
    const auto b0 = 0.5 * (b + bMinus), b1 = 0.5 * w * (b - bMinus);
    const auto c0 = 0.5 * (c + cMinus), c1 = 0.5 * w * (c - cMinus);
    const auto g0 = 0.5 * (b0 + zInverse * c1), g1 = 0.5 * (b1 + c0);

    const auto& [u0, u1, d0, d1] = values;
    return (0.5 * (u0 * d0 * g0 + zInverse * (u1 * d1 * g0 + u0 * d1 * g1 + u1 * d0 * g1))).real();
}
} // namespace

DryPathFilter::Response DryPathFilter::designResponse()
{
    const Stages stages;
    Response response;
    response.impulse = upAndDownImpulseResponse (stages, T::history + 2);

    // The slowest poles are the outer stage's largest coefficients; the inner stage's poles, its
    // coefficients squared, and the others have died away by the tail's lag.
    struct Section
    {
        int branch;
        size_t index;
        double coefficient;
    };

    std::vector<Section> sections;
    const std::vector<double>* outer[] { &stages.firstUp.direct, &stages.firstUp.delayed, &stages.firstDown.direct, &stages.firstDown.delayed };

    for (int branch = 0; branch < 4; ++branch)
        for (size_t n = 0; n < outer[branch]->size(); ++n)
            sections.push_back ({ branch, n, (*outer[branch])[n] });

    std::sort (sections.begin(), sections.end(), [] (const Section& a, const Section& b) { return a.coefficient > b.coefficient; });
    jassert (sections.size() >= T::tailPoles);

    for (size_t i = 0; i < T::tailPoles; ++i)
    {
        response.poles.push_back (-sections[i].coefficient);
        response.residues.push_back (outerResidue (stages, sections[i].branch, sections[i].index));
    }

    return response;
}

template <typename Value>
DryPathFilter::AlignedValues<Value>::AlignedValues (const std::vector<Value>& values)
    : storage (values.size() + cacheLineBytes / sizeof (Value))
{
    const auto address = reinterpret_cast<std::uintptr_t> (storage.data());
    offset = (cacheLineBytes - address % cacheLineBytes) % cacheLineBytes / sizeof (Value);
    std::copy (values.begin(), values.end(), storage.begin() + static_cast<std::ptrdiff_t> (offset));
}

namespace
{
std::vector<float> tapsOf (const std::vector<double>& impulse, size_t width)
{
    std::vector<float> taps;

    for (size_t k = 0; k < T::tailLag + width - 1; ++k)
        for (size_t j = 0; j < width; ++j)
            taps.push_back (k < T::tailLag + j ? static_cast<float> (impulse[k]) : 0.0f);

    return taps;
}

// Row by row, each of rows values given by value (row, column).
template <typename Value>
std::vector<double> tableOf (size_t rows, size_t columns, Value&& value)
{
    std::vector<double> table;

    for (size_t row = 0; row < rows; ++row)
        for (size_t column = 0; column < columns; ++column)
            table.push_back (value (row, column));

    return table;
}
} // namespace

DryPathFilter::Tables::Tables (const Response& r, size_t width)
    : taps (tapsOf (r.impulse, width)),
      fromTail (tableOf (T::tailPoles, width, [&] (size_t i, size_t j) { return r.residues[i] * std::pow (r.poles[i], static_cast<double> (T::tailLag + j)); })),
      intoTail (tableOf (width, T::tailPoles, [&] (size_t m, size_t i) { return std::pow (r.poles[i], static_cast<double> (m)); })),
      tailDecay (tableOf (1, T::tailPoles, [&] (size_t, size_t i) { return std::pow (r.poles[i], static_cast<double> (width)); }))
{
}

DryPathFilter::DryPathFilter()
    : DryPathFilter (VectorKernels().getInstructionSet())
{
}

DryPathFilter::DryPathFilter (VectorKernels::InstructionSet instructionSet)
    : DryPathFilter (instructionSet, designResponse())
{
}

DryPathFilter::DryPathFilter (VectorKernels::InstructionSet instructionSet, const Response& response)
    : kernel (&dry_path_kernels::filterBaseline),
      blockTables (response, dry_path_kernels::baselineWidth),
      singleTables (response, 1)
{
    jassert (VectorKernels::isAvailable (instructionSet));

   #if VELMOR_HAS_AVX2_KERNELS
    if (instructionSet == VectorKernels::InstructionSet::avx2)
    {
        kernel = &dry_path_kernels::filterAvx2;
        blockTables = Tables (response, dry_path_kernels::avx2Width);
    }
    else if (instructionSet == VectorKernels::InstructionSet::avx512)
    {
        kernel = &dry_path_kernels::filterAvx512;
        blockTables = Tables (response, dry_path_kernels::avx512Width);
    }
   #else
    juce::ignoreUnused (instructionSet);
   #endif
}

void DryPathFilter::prepare (const juce::dsp::ProcessSpec& spec)
{
    jassert (spec.numChannels <= maxChannels);

    const auto numChannels = static_cast<int> (juce::jmin (static_cast<size_t> (spec.numChannels), maxChannels));
    lines.setSize (numChannels, static_cast<int> (T::history) + juce::jmax (static_cast<int> (spec.maximumBlockSize), keptSamples));
    recentInput.setSize (numChannels, keptSamples);
    catchUpOutput.setSize (numChannels, keptSamples);
    reset();
}

void DryPathFilter::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    filterAndKeep (context.getInputBlock(), context.getOutputBlock());
}

void DryPathFilter::process (const juce::dsp::ProcessContextNonReplacing<float>& context) noexcept
{
    filterAndKeep (context.getInputBlock(), context.getOutputBlock());
}

void DryPathFilter::filterAndKeep (const juce::dsp::AudioBlock<const float>& input, juce::dsp::AudioBlock<float> output) noexcept
{
    if (! isUpToDate)
        catchUp();

    keepInput (input);
    filterBlock (input, output);
}

void DryPathFilter::reset()
{
    clearFilter();
    recentInput.clear();
    oldest = 0;
    isUpToDate = true;
}

void DryPathFilter::skip (const juce::dsp::AudioBlock<const float>& block) noexcept
{
    keepInput (block);
    isUpToDate = false;
}

void DryPathFilter::clearFilter() noexcept
{
    lines.clear();

    for (auto& tail : tails)
        tail.fill (0.0);
}

void DryPathFilter::filterBlock (const juce::dsp::AudioBlock<const float>& input, juce::dsp::AudioBlock<float>& output) noexcept
{
    const auto numChannels = juce::jmin (input.getNumChannels(), output.getNumChannels(), static_cast<size_t> (lines.getNumChannels()));
    const auto numSamples = juce::jmin (input.getNumSamples(), output.getNumSamples());
    const auto piece = static_cast<size_t> (lines.getNumSamples()) - T::history;
    const auto blocks = blockTables.view();
    const auto single = singleTables.view();

    double* tailStates[maxChannels] {};
    const float* filterInputs[maxChannels] {};
    float* filterOutputs[maxChannels] {};

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        tailStates[channel] = tails[channel].data();
        filterInputs[channel] = lines.getReadPointer (static_cast<int> (channel)) + T::history;
    }

    // In pieces of the lines' length: the input goes in after the history, the filter reads it
    // there (so the blocks may be the same), and the piece's last inputs become the history.
    for (size_t start = 0; start < numSamples; start += piece)
    {
        const auto length = juce::jmin (piece, numSamples - start);

        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            const auto* in = input.getChannelPointer (channel) + start;
            std::copy (in, in + length, lines.getWritePointer (static_cast<int> (channel)) + T::history);
            filterOutputs[channel] = output.getChannelPointer (channel) + start;
        }

        kernel (blocks, single, tailStates, filterInputs, filterOutputs, numChannels, length);

        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            auto* line = lines.getWritePointer (static_cast<int> (channel));
            std::memmove (line, line + length, T::history * sizeof (float));
        }
    }
}

void DryPathFilter::keepInput (const juce::dsp::AudioBlock<const float>& block) noexcept
{
    const auto numSamples = static_cast<int> (block.getNumSamples());
    const auto fresh = juce::jmin (numSamples, keptSamples);
    const auto numChannels = juce::jmin (static_cast<int> (block.getNumChannels()), recentInput.getNumChannels());

    // The kept input is a ring: the fresh samples overwrite the oldest, from where they start.
    const auto untilEnd = juce::jmin (fresh, keptSamples - oldest);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* input = block.getChannelPointer (static_cast<size_t> (channel)) + (numSamples - fresh);
        recentInput.copyFrom (channel, oldest, input, untilEnd);
        recentInput.copyFrom (channel, 0, input + untilEnd, fresh - untilEnd);
    }

    oldest = (oldest + fresh) % keptSamples;
}

void DryPathFilter::catchUp() noexcept
{
    clearFilter();

    // Oldest first: from the ring's oldest sample to its end, then from its start.
    const auto numChannels = static_cast<size_t> (recentInput.getNumChannels());
    const auto kept = juce::dsp::AudioBlock<const float> (recentInput).getSubsetChannelBlock (0, numChannels);
    auto output = juce::dsp::AudioBlock<float> (catchUpOutput);
    auto olderPart = output.getSubBlock (0, static_cast<size_t> (keptSamples - oldest));
    auto newerPart = output.getSubBlock (0, static_cast<size_t> (oldest));

    filterBlock (kept.getSubBlock (static_cast<size_t> (oldest)), olderPart);
    filterBlock (kept.getSubBlock (0, static_cast<size_t> (oldest)), newerPart);

    isUpToDate = true;
}
