#pragma once

#include "dsp/DryPathTables.h"

#include <xsimd/xsimd.hpp>

#include <cstddef>
#include <type_traits>

/** The dry path's filter over one channel for one instruction set. This header is compiled once
    per instruction set (see DryPathFilter), so it includes nothing of the framework. */
template <class Arch>
struct DryPathKernels
{
    using Batch = xsimd::batch<float, Arch>;
    using Doubles = xsimd::batch<double, Arch>;
    static constexpr std::size_t width = Batch::size;
    static constexpr std::size_t tailBatches = DryPathTables::tailPoles / Doubles::size;
    static_assert (tailBatches * Doubles::size == DryPathTables::tailPoles && width % Doubles::size == 0
                   && width + DryPathTables::tailLag <= DryPathTables::history + 2);

    /** Filters numSamples samples of input into output, input being preceded by history earlier
        ones; the tail's running sums are in tail, in and out. blocks has the tables for width
        lanes, single those for one. */
    static void filter (const DryPathTables& blocks, const DryPathTables& single, double* tail, const float* input, float* output,
                        std::size_t numSamples) noexcept
    {
        Doubles sums[tailBatches];

        for (std::size_t b = 0; b < tailBatches; ++b)
            sums[b] = Doubles::load_unaligned (tail + b * Doubles::size);

        std::size_t n = 0;

        for (; n + width <= numSamples; n += width)
            step<Batch> (blocks, sums, input + n, output + n);

        for (; n < numSamples; ++n)
            step<float> (single, sums, input + n, output + n);

        for (std::size_t b = 0; b < tailBatches; ++b)
            sums[b].store_unaligned (tail + b * Doubles::size);
    }

private:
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

    // The outputs x[0] to x[lanes - 1] give, then the running sums moved on past them. Four
    // partial sums of the taps, so that the products do not wait on one another.
    template <typename Lanes>
    static void step (const DryPathTables& tables, Doubles* sums, const float* x, float* y) noexcept
    {
        using T = DryPathTables;
        constexpr auto lanes = lanesOf<Lanes>;
        constexpr auto numTaps = T::tailLag + lanes - 1;

        const auto tap = [&] (std::size_t k, Lanes sum) { return multiplyAdd (load<Lanes> (tables.taps + k * lanes), load<Lanes> (x - k), sum); };
        Lanes first (0.0f), second (0.0f), third (0.0f), fourth (0.0f);
        std::size_t k = 0;

        for (; k + 4 <= numTaps; k += 4)
        {
            first = tap (k, first);
            second = tap (k + 1, second);
            third = tap (k + 2, third);
            fourth = tap (k + 3, fourth);
        }

        for (; k < numTaps; ++k)
            first = tap (k, first);

        const Lanes output = ((first + second) + (third + fourth)) + fromTail<Lanes> (tables, sums);

        if constexpr (std::is_same_v<Lanes, float>)
            *y = output;
        else
            output.store_unaligned (y);

        // The inputs that reach lag tailLag in this step join the sums; older ones decay.
        for (std::size_t b = 0; b < tailBatches; ++b)
        {
            Doubles inflow[2] { Doubles (0.0), Doubles (0.0) };

            for (std::size_t m = 0; m < lanes; ++m)
            {
                const auto input = Doubles (static_cast<double> (x[static_cast<std::ptrdiff_t> (lanes) - static_cast<std::ptrdiff_t> (T::tailLag + m)]));
                inflow[m % 2] = xsimd::fma (Doubles::load_unaligned (tables.intoTail + m * T::tailPoles + b * Doubles::size), input, inflow[m % 2]);
            }

            sums[b] = xsimd::fma (sums[b], Doubles::load_unaligned (tables.tailDecay + b * Doubles::size), inflow[0] + inflow[1]);
        }
    }
};

namespace dry_path_kernels
{
/** The filter with the baseline instruction set. */
void filterBaseline (const DryPathTables& blocks, const DryPathTables& single, double* tail, const float* input, float* output,
                     std::size_t numSamples) noexcept;

#if VELMOR_HAS_AVX2_KERNELS
/** The filter with AVX2 and FMA. */
void filterAvx2 (const DryPathTables& blocks, const DryPathTables& single, double* tail, const float* input, float* output,
                 std::size_t numSamples) noexcept;

/** The lanes of the AVX2 kernel's steps. */
constexpr std::size_t avx2Width = 8;
#endif

/** The lanes of the baseline kernel's steps. */
constexpr std::size_t baselineWidth = 4;
} // namespace dry_path_kernels
