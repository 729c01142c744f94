#pragma once

#include "dsp/SaturationCurves.h"
#include "dsp/SaturationMode.h"
#include "dsp/VectorMath.h"

#include <cstddef>
#include <type_traits>

/** The transfer curves of the saturation modes over whole blocks, for one instruction set:
    the curves of SaturationCurves on batches, with the vector functions of VectorMath. This
    header is compiled once per instruction set (see VectorKernels), so it includes nothing of
    the framework: an inline function compiled for AVX2 must never be the copy that a baseline
    caller ends up with.
*/
template <class Arch>
struct CurveKernels
{
    using Batch = xsimd::batch<float, Arch>;
    using Curves = SaturationCurves<Batch, VectorMath<Arch>>;

    /** samples[i] = f(samples[i]) for the curve of the mode with the given index (one of
        SaturationMode's), drive amount drives[i] and blend b. */
    static void shape (int mode, float* samples, const float* drives, std::size_t numSamples, float blend) noexcept
    {
        float* const channels[] { samples };
        shapeChannels<1> (mode, channels, drives, numSamples, blend);
    }

    /** shape on two channels with the same drives, the two side by side (but BLOOM's), so that
        each batch of drives serves both channels' chains at once. */
    static void shapePair (int mode, float* left, float* right, const float* drives, std::size_t numSamples, float blend) noexcept
    {
        float* const channels[] { left, right };
        shapeChannels<2> (mode, channels, drives, numSamples, blend);
    }

private:
    template <std::size_t numChannels>
    static void shapeChannels (int mode, float* const* channels, const float* drives, std::size_t numSamples, float blend) noexcept
    {
        // A cast rather than saturationModeAt: an inline function compiled here for AVX2 could
        // become the copy that baseline callers use.
        switch (static_cast<SaturationMode> (mode))
        {
            case SaturationMode::soft: eachBatch<numChannels> (channels, drives, numSamples, [blend] (Batch x, Batch d) { return Curves::soft (x, d, blend); }); break;
            case SaturationMode::hard: eachBatch<numChannels> (channels, drives, numSamples, [blend] (Batch x, Batch d) { return Curves::hard (x, d, blend); }); break;
            case SaturationMode::warm: eachBatch<numChannels> (channels, drives, numSamples, [blend] (Batch x, Batch d) { return Curves::warm (x, d, blend); }); break;
            case SaturationMode::tube:
                forEachBatchInTwoPasses<numChannels> (channels, drives, numSamples,
                                                      [blend] (Batch x, Batch d) { return Curves::tubeCompress (x, d, blend); },
                                                      [] (Batch, Batch, Batch compressed) { return Curves::tubeOutput (compressed); });
                break;
            case SaturationMode::bloom:
                // BLOOM's passes hold more values than the registers have room for twice over:
                // a pair goes one channel at a time.
                if constexpr (numChannels == 2)
                {
                    shapeChannels<1> (mode, channels, drives, numSamples, blend);
                    shapeChannels<1> (mode, channels + 1, drives, numSamples, blend);
                    break;
                }

                forEachBatchInTwoPasses<numChannels> (channels, drives, numSamples,
                                                      [blend] (Batch x, Batch d)
                                                      {
                                                          const auto y = Curves::bloomInput (x, d);
                                                          const auto level = Curves::bloomLevel (y);
                                                          return Parts { level, Curves::bloomBlend (y, level, blend) };
                                                      },
                                                      [blend] (Batch level, Batch, Batch s) { return Curves::bloomFold (level, s, blend); });
                eachBatch<numChannels> (channels, drives, numSamples, [] (Batch t, Batch) { return Curves::bloomOutput (t); });
                break;
        }
    }

    // One channel through forEachBatch, a pair through forEachBatchOfPair.
    template <std::size_t numChannels, typename Curve>
    VELMOR_VECTOR_FLATTEN static void eachBatch (float* const* channels, const float* drives, std::size_t numSamples, Curve curve) noexcept
    {
        static_assert (numChannels == 1 || numChannels == 2);

        if constexpr (numChannels == 1)
            forEachBatch (channels[0], drives, numSamples, curve);
        else
            forEachBatchOfPair (channels[0], channels[1], drives, numSamples, curve);
    }

    // What a first pass keeps in place of the samples and what it hands on to the second.
    struct Parts
    {
        Batch inPlace, handedOn;
    };

    // The chains of dependent operations of TUBE and BLOOM are longer than the processor can look
    // ahead, so their first two parts run as two passes over stretches of the block, through a
    // buffer on the stack for each channel, a pair's two side by side; BLOOM's output tanh is a
    // third pass, in place. A first part returns what the second takes besides the sample and
    // the drive, or Parts, whose first member then replaces the sample the second part takes.
    template <std::size_t numChannels, typename First, typename Second>
    VELMOR_VECTOR_FLATTEN static void forEachBatchInTwoPasses (float* const* channels, const float* drives, std::size_t numSamples,
                                                               First first, Second second) noexcept
    {
        constexpr bool keepsInPlace = std::is_same_v<decltype (first (Batch(), Batch())), Parts>;
        constexpr std::size_t stretch = 256;
        alignas (64) float between[numChannels][stretch];
        const auto wholeBatches = numSamples - numSamples % Batch::size;
        std::size_t start = 0;
        float* samplesOf[numChannels];

        for (std::size_t channel = 0; channel < numChannels; ++channel)
            samplesOf[channel] = channels[channel];

        while (start < wholeBatches)
        {
            const auto length = wholeBatches - start < stretch ? wholeBatches - start : stretch;

            for (std::size_t i = 0; i < length; i += Batch::size)
            {
                const auto batchDrives = Batch::load_unaligned (drives + start + i);

                for (std::size_t channel = 0; channel < numChannels; ++channel)
                {
                    auto* samples = samplesOf[channel] + start + i;
                    const auto parts = first (Batch::load_unaligned (samples), batchDrives);

                    if constexpr (keepsInPlace)
                    {
                        parts.inPlace.store_unaligned (samples);
                        parts.handedOn.store_aligned (between[channel] + i);
                    }
                    else
                    {
                        parts.store_aligned (between[channel] + i);
                    }
                }
            }

            for (std::size_t i = 0; i < length; i += Batch::size)
            {
                const auto batchDrives = Batch::load_unaligned (drives + start + i);

                for (std::size_t channel = 0; channel < numChannels; ++channel)
                {
                    auto* samples = samplesOf[channel] + start + i;
                    second (Batch::load_unaligned (samples), batchDrives, Batch::load_aligned (between[channel] + i)).store_unaligned (samples);
                }
            }

            start += length;
        }

        float* const rest[] { channels[0] + start, channels[numChannels - 1] + start };
        eachBatch<numChannels> (rest, drives + start, numSamples - start,
                                [&] (Batch x, Batch d)
                                {
                                    const auto parts = first (x, d);

                                    if constexpr (keepsInPlace)
                                        return second (parts.inPlace, d, parts.handedOn);
                                    else
                                        return second (x, d, parts);
                                });
    }

    // As forEachBatch on two channels at once: the same batches, each channel's chains beside the
    // other's, two of each where the batches are 64 bytes wide, one of each otherwise.
    template <typename Curve>
    VELMOR_VECTOR_FLATTEN static void forEachBatchOfPair (float* left, float* right, const float* drives, std::size_t numSamples, Curve curve) noexcept
    {
        constexpr auto size = Batch::size;
        std::size_t i = 0;

        if constexpr (sizeof (Batch) >= 64)
        {
            for (; i + 2 * size <= numSamples; i += 2 * size)
            {
                const auto firstDrives = Batch::load_unaligned (drives + i), secondDrives = Batch::load_unaligned (drives + i + size);
                const auto leftFirst = curve (Batch::load_unaligned (left + i), firstDrives);
                const auto leftSecond = curve (Batch::load_unaligned (left + i + size), secondDrives);
                const auto rightFirst = curve (Batch::load_unaligned (right + i), firstDrives);
                const auto rightSecond = curve (Batch::load_unaligned (right + i + size), secondDrives);
                leftFirst.store_unaligned (left + i);
                leftSecond.store_unaligned (left + i + size);
                rightFirst.store_unaligned (right + i);
                rightSecond.store_unaligned (right + i + size);
            }
        }

        for (; i + size <= numSamples; i += size)
        {
            const auto batchDrives = Batch::load_unaligned (drives + i);
            const auto leftShaped = curve (Batch::load_unaligned (left + i), batchDrives);
            const auto rightShaped = curve (Batch::load_unaligned (right + i), batchDrives);
            leftShaped.store_unaligned (left + i);
            rightShaped.store_unaligned (right + i);
        }

        if (i == numSamples)
            return;

        alignas (64) float restSamples[2][Batch::size] {};
        alignas (64) float restDrives[Batch::size] {};
        const auto rest = numSamples - i;

        for (std::size_t k = 0; k < rest; ++k)
        {
            restSamples[0][k] = left[i + k];
            restSamples[1][k] = right[i + k];
            restDrives[k] = drives[i + k];
        }

        const auto restDrivesBatch = Batch::load_aligned (restDrives);
        const auto leftShaped = curve (Batch::load_aligned (restSamples[0]), restDrivesBatch);
        const auto rightShaped = curve (Batch::load_aligned (restSamples[1]), restDrivesBatch);
        leftShaped.store_aligned (restSamples[0]);
        rightShaped.store_aligned (restSamples[1]);

        for (std::size_t k = 0; k < rest; ++k)
        {
            left[i + k] = restSamples[0][k];
            right[i + k] = restSamples[1][k];
        }
    }

    // Whole batches in place, then the rest through a zero-padded batch. Each curve is one long
    // chain of dependent operations, so two batches go through it side by side, or four where
    // the batches are 64 bytes wide: AVX-512's 32 registers hold four curves' worth of values.
    template <typename Curve>
    VELMOR_VECTOR_FLATTEN static void forEachBatch (float* samples, const float* drives, std::size_t numSamples, Curve curve) noexcept
    {
        constexpr auto size = Batch::size;
        std::size_t i = 0;

        if constexpr (sizeof (Batch) >= 64)
        {
            for (; i + 4 * size <= numSamples; i += 4 * size)
            {
                const auto first = curve (Batch::load_unaligned (samples + i), Batch::load_unaligned (drives + i));
                const auto second = curve (Batch::load_unaligned (samples + i + size), Batch::load_unaligned (drives + i + size));
                const auto third = curve (Batch::load_unaligned (samples + i + 2 * size), Batch::load_unaligned (drives + i + 2 * size));
                const auto fourth = curve (Batch::load_unaligned (samples + i + 3 * size), Batch::load_unaligned (drives + i + 3 * size));
                first.store_unaligned (samples + i);
                second.store_unaligned (samples + i + size);
                third.store_unaligned (samples + i + 2 * size);
                fourth.store_unaligned (samples + i + 3 * size);
            }
        }

        for (; i + 2 * size <= numSamples; i += 2 * size)
        {
            const auto first = curve (Batch::load_unaligned (samples + i), Batch::load_unaligned (drives + i));
            const auto second = curve (Batch::load_unaligned (samples + i + size), Batch::load_unaligned (drives + i + size));
            first.store_unaligned (samples + i);
            second.store_unaligned (samples + i + size);
        }

        for (; i + Batch::size <= numSamples; i += Batch::size)
            curve (Batch::load_unaligned (samples + i), Batch::load_unaligned (drives + i)).store_unaligned (samples + i);

        if (i == numSamples)
            return;

        alignas (64) float restSamples[Batch::size] {};
        alignas (64) float restDrives[Batch::size] {};
        const auto rest = numSamples - i;

        for (std::size_t k = 0; k < rest; ++k)
        {
            restSamples[k] = samples[i + k];
            restDrives[k] = drives[i + k];
        }

        curve (Batch::load_aligned (restSamples), Batch::load_aligned (restDrives)).store_aligned (restSamples);

        for (std::size_t k = 0; k < rest; ++k)
            samples[i + k] = restSamples[k];
    }
};
