#pragma once

#include "dsp/DryPathTables.h"

#include <xsimd/xsimd.hpp>

#include <cstddef>
#include <type_traits>

/** The dry path's filter over one or two channels for one instruction set. This header is
    compiled once per instruction set (see DryPathFilter), so it includes nothing of the framework. */
template <class Arch>
struct DryPathKernels
{
    using Batch = xsimd::batch<float, Arch>;
    using Doubles = xsimd::batch<double, Arch>;
    static constexpr std::size_t width = Batch::size;
    static constexpr std::size_t tailBatches = DryPathTables::tailPoles / Doubles::size;
    static_assert (tailBatches * Doubles::size == DryPathTables::tailPoles && width % Doubles::size == 0
                   && width + DryPathTables::tailLag <= DryPathTables::history + 2);

    /** Filters numSamples samples of each channel's input into its output, each input being
        preceded by history earlier ones; each channel's running sums of the tail are in its
        tail, in and out. blocks has the tables for width lanes, single those for one. A pair of
        channels runs in one loop, so that the two recursions overlap. */
    static void filter (const DryPathTables& blocks, const DryPathTables& single, double* const* tails, const float* const* inputs,
                        float* const* outputs, std::size_t numChannels, std::size_t numSamples) noexcept
    {
        // Narrow registers are too few for two channels' sums: each channel runs on its own there.
        if (numChannels == 2 && width >= 8)
            filterChannels<2> (blocks, single, tails, inputs, outputs, numSamples);
        else
            for (std::size_t c = 0; c < numChannels; ++c)
                filterChannels<1> (blocks, single, tails + c, inputs + c, outputs + c, numSamples);
    }

private:
    struct Channel
    {
        const float* input;
        float* output;
        Doubles sums[tailBatches];
    };

    template <std::size_t numChannels>
    static void filterChannels (const DryPathTables& blocks, const DryPathTables& single, double* const* tails,
                                const float* const* inputs, float* const* outputs, std::size_t numSamples) noexcept
    {
        Channel channels[numChannels];

        for (std::size_t c = 0; c < numChannels; ++c)
        {
            channels[c].input = inputs[c];
            channels[c].output = outputs[c];

            for (std::size_t b = 0; b < tailBatches; ++b)
                channels[c].sums[b] = Doubles::load_unaligned (tails[c] + b * Doubles::size);
        }

        std::size_t n = 0;

        for (; n + width <= numSamples; n += width)
            step<Batch> (blocks, channels, n);

        for (; n < numSamples; ++n)
            step<float> (single, channels, n);

        for (std::size_t c = 0; c < numChannels; ++c)
            for (std::size_t b = 0; b < tailBatches; ++b)
                channels[c].sums[b].store_unaligned (tails[c] + b * Doubles::size);
    }

    template <typename Lanes>
    static constexpr std::size_t lanesOf = std::is_same_v<Lanes, float> ? 1 : width;

    template <typename Lanes>
    static Lanes load (const float* values) noexcept
    {
        if constexpr (std::is_same_v<Lanes, float>)
            return *values;
        else
            return Lanes::load_unaligned (values);
    }

    template <typename Lanes>
    static Lanes multiplyAdd (Lanes a, Lanes b, Lanes c) noexcept
    {
        if constexpr (std::is_same_v<Lanes, float>)
            return a * b + c;
        else
            return xsimd::fma (a, b, c);
    }

    // The tail's share of each lane's output. In double precision: the slowest poles lie close
    // together, and their terms are far larger than their sum.
    template <typename Lanes>
    static Lanes fromTail (const DryPathTables& tables, const Doubles* sums) noexcept
    {
        if constexpr (std::is_same_v<Lanes, float>)
        {
            auto share = Doubles (0.0);

            for (std::size_t b = 0; b < tailBatches; ++b)
                share = xsimd::fma (Doubles::load_unaligned (tables.fromTail + b * Doubles::size), sums[b], share);

            return static_cast<float> (xsimd::hadd (share));
        }
        else
        {
            constexpr auto outputBatches = width / Doubles::size;
            alignas (64) double tailValues[DryPathTables::tailPoles];
            alignas (64) double shares[width];
            alignas (64) float rounded[width];
            Doubles share[outputBatches];

            for (std::size_t b = 0; b < tailBatches; ++b)
                sums[b].store_aligned (tailValues + b * Doubles::size);

            for (std::size_t o = 0; o < outputBatches; ++o)
                share[o] = Doubles (0.0);

            for (std::size_t i = 0; i < DryPathTables::tailPoles; ++i)
                for (std::size_t o = 0; o < outputBatches; ++o)
                    share[o] = xsimd::fma (Doubles::load_unaligned (tables.fromTail + i * width + o * Doubles::size), Doubles (tailValues[i]), share[o]);

            for (std::size_t o = 0; o < outputBatches; ++o)
                share[o].store_aligned (shares + o * Doubles::size);

            for (std::size_t j = 0; j < width; ++j)
                rounded[j] = static_cast<float> (shares[j]);

            return Batch::load_aligned (rounded);
        }
    }

    // The outputs of samples n to n + lanes - 1 of every channel, then the running sums moved on
    // past them. Four partial sums of the taps per channel, so that the products do not wait on
    // one another; as many for one channel as for two, so that a mono block gives exactly the
    // first channel of a stereo one.
    template <typename Lanes, std::size_t numChannels>
    static void step (const DryPathTables& tables, Channel (&channels)[numChannels], std::size_t n) noexcept
    {
        using T = DryPathTables;
        constexpr auto lanes = lanesOf<Lanes>;
        constexpr auto numTaps = T::tailLag + lanes - 1;
        constexpr std::size_t numPartials = 4;

        Lanes partials[numChannels][numPartials];

        for (auto& channel : partials)
            for (auto& partial : channel)
                partial = Lanes (0.0f);

        const auto addTap = [&] (std::size_t k, std::size_t partial)
        {
            const auto tap = load<Lanes> (tables.taps + k * lanes);

            for (std::size_t c = 0; c < numChannels; ++c)
                partials[c][partial] = multiplyAdd (tap, load<Lanes> (channels[c].input + n - k), partials[c][partial]);
        };

        for (std::size_t round = 0; round < numTaps / numPartials; ++round)
            for (std::size_t partial = 0; partial < numPartials; ++partial)
                addTap (round * numPartials + partial, partial);

        for (std::size_t partial = 0; partial < numTaps % numPartials; ++partial)
            addTap (numTaps - numTaps % numPartials + partial, partial);

        for (std::size_t c = 0; c < numChannels; ++c)
        {
            auto sum = partials[c][0];

            for (std::size_t partial = 1; partial < numPartials; ++partial)
                sum += partials[c][partial];

            const Lanes output = sum + fromTail<Lanes> (tables, channels[c].sums);

            if constexpr (std::is_same_v<Lanes, float>)
                channels[c].output[n] = output;
            else
                output.store_unaligned (channels[c].output + n);
        }

        // The inputs that reach lag tailLag in this step join the sums; older ones decay.
        for (std::size_t c = 0; c < numChannels; ++c)
        {
            const auto* x = channels[c].input + n + lanes - T::tailLag;

            for (std::size_t b = 0; b < tailBatches; ++b)
            {
                Doubles inflow[2] { Doubles (0.0), Doubles (0.0) };

                for (std::size_t m = 0; m < lanes; ++m)
                    inflow[m % 2] = xsimd::fma (Doubles::load_unaligned (tables.intoTail + m * T::tailPoles + b * Doubles::size),
                                                Doubles (static_cast<double> (*(x - m))), inflow[m % 2]);

                channels[c].sums[b] = xsimd::fma (channels[c].sums[b], Doubles::load_unaligned (tables.tailDecay + b * Doubles::size),
                                                  inflow[0] + inflow[1]);
            }
        }
    }
};

namespace dry_path_kernels
{
/** The filter with the baseline instruction set. */
void filterBaseline (const DryPathTables& blocks, const DryPathTables& single, double* const* tails, const float* const* inputs,
                     float* const* outputs, std::size_t numChannels, std::size_t numSamples) noexcept;

#if VELMOR_HAS_AVX2_KERNELS
/** The filter with AVX2 and FMA. */
void filterAvx2 (const DryPathTables& blocks, const DryPathTables& single, double* const* tails, const float* const* inputs,
                 float* const* outputs, std::size_t numChannels, std::size_t numSamples) noexcept;

/** The filter with AVX-512. */
void filterAvx512 (const DryPathTables& blocks, const DryPathTables& single, double* const* tails, const float* const* inputs,
                   float* const* outputs, std::size_t numChannels, std::size_t numSamples) noexcept;

/** The lanes of the AVX2 and AVX-512 kernels' steps. */
constexpr std::size_t avx2Width = 8, avx512Width = 16;
#endif

/** The lanes of the baseline kernel's steps. */
constexpr std::size_t baselineWidth = 4;
} // namespace dry_path_kernels
