#pragma once

#include <xsimd/xsimd.hpp>

#include <cstddef>
#include <cstdint>
#include <utility>

/** The glue stage's per-sample decibel work over whole blocks, for one instruction set: the
    logarithm that turns the envelope into a target gain reduction, the glide of the reduction
    towards it, and the power of ten that reduces the level around the shaping term (the
    restoring one is its reciprocal).

    The envelope followers stay in GlueStage; these kernels take the envelopes they produce, and
    carry the glide of the reduction from block to block themselves. Like CurveKernels, this header is compiled once per
    instruction set and includes nothing of the framework.
*/
template <class Arch>
struct GlueKernels
{
    using Batch = xsimd::batch<float, Arch>;

    static constexpr float thresholdDb = -12.0f;
    static constexpr float kneeDb = 3.0f;
    static constexpr float floorDb = -100.0f;
    static constexpr float ceiling = 0.95f;
    static constexpr float ceilingSoftness = 0.05f;
    static constexpr float makeupRange = 0.29999995f; // 1.3 - 1.0 in single precision

    // The reduction glides with fixed per-sample factors; 0.00050002337 is 1 - 0.9995 in single precision.
    static constexpr float reductionRetain = 0.9995f;
    static constexpr float reductionTake = 0.00050002337f;

    /** targets[channel][i] = the reduction in dB that envelopes[channel][i] asks for at glue
        amount amounts[i]: a ratio of 3 + 5a above -12 dB, with a 3 dB soft knee.

        Like the glide and the reduction below, this takes one or two channels and runs them side
        by side, so that in a short block the two channels' chains of dependent steps overlap. */
    static void reductionTargets (const float* const* envelopes, const float* amounts, float* const* targets, std::size_t numChannels,
                                  std::size_t numSamples) noexcept
    {
        if (numChannels == 2)
            reductionTargetsOf<2> (envelopes, amounts, targets, numSamples);
        else
            reductionTargetsOf<1> (envelopes, amounts, targets, numSamples);
    }

    /** Glides each channel's reduction towards its targets in place: reductionDb[channel][i] =
        target * take + glided * retain, standing still where amounts[i] is not above 0.
        glidedDb[channel] carries the reduction from call to call. */
    static void glideReduction (float* const* reductionDb, const float* amounts, float* glidedDb, std::size_t numChannels,
                                std::size_t numSamples) noexcept
    {
        if (numChannels == 2)
            glideReductionOf<2> (reductionDb, amounts, glidedDb, numSamples);
        else
            glideReductionOf<1> (reductionDb, amounts, glidedDb, numSamples);
    }

    /** Drives, reduces by reductionDb[channel][i], shapes, restores with makeup and limits each
        sample whose glue amount is above 0; samples at amount 0 pass unchanged. */
    static void applyReduction (float* const* samples, const float* const* reductionDb, const float* amounts, std::size_t numChannels,
                                std::size_t numSamples) noexcept
    {
        if (numChannels == 2)
            applyReductionOf<2> (samples, reductionDb, amounts, numSamples);
        else
            applyReductionOf<1> (samples, reductionDb, amounts, numSamples);
    }

    static Batch reductionTarget (Batch envelope, Batch amount) noexcept
    {
        const auto slope = 1.0f - 1.0f / (3.0f + 5.0f * amount);
        const auto envelopeDb = xsimd::select (envelope > 0.0f, xsimd::max (decibels (envelope), Batch (floorDb)), Batch (floorDb));
        const auto over = envelopeDb - thresholdDb;
        const auto halfKnee = 0.5f * kneeDb;
        const auto kneePosition = (over + halfKnee) * (1.0f / kneeDb);

        return xsimd::select (over > halfKnee,
                              slope * over,
                              xsimd::select (over > -halfKnee, slope * kneePosition * kneePosition * over, Batch (0.0f)));
    }

    static Batch applyReduction (Batch input, Batch reductionDb, Batch amount) noexcept
    {
        const auto drive = 1.0f + 3.0f * amount;
        const auto shape = 0.12f * amount;
        const auto makeup = 1.0f + makeupRange * amount;

        // Restoring multiplies by the reciprocal of the reducing gain, so the two cancel except
        // inside the shaping term: x r (1 + 0.3 s |x r|) / r = x (1 + 0.3 s r |x|). Either gain
        // is 0 at or beyond 100 dB, and then so is the sample.
        const auto driven = drive * input;
        const auto reduce = powerOfTen (-0.05f * reductionDb);
        auto x = makeup * driven * (1.0f + 0.3f * shape * reduce * xsimd::abs (driven));
        x = xsimd::select (xsimd::abs (reductionDb) < -floorDb, x, Batch (0.0f));

        const auto magnitude = xsimd::abs (x);
        const auto excess = magnitude - ceiling;
        const auto limited = ceiling + excess / (excess * (1.0f / ceilingSoftness) + 1.0f);
        x = xsimd::select (magnitude > ceiling, xsimd::copysign (limited, x), x);

        return xsimd::select (amount > 0.0f, x, input);
    }

    /** 20 log10 x for a positive x without a division: x = m 2^e with m in [sqrt(1/2), sqrt(2)),
        ln m by the polynomial of Cephes' logf (7.6e-8 relative). Inputs below the normal range
        give values far below the -100 dB floor that the caller clamps to. */
    static Batch decibels (Batch x) noexcept
    {
        constexpr float sqrtTwo = 1.41421356237309505f;
        constexpr float decibelsPerOctave = 6.02059991327962390f;   // 20 log10 2
        constexpr float decibelsPerNeper = 8.68588963806503655f;    // 20 / ln 10

        const auto bits = xsimd::bitwise_cast<Integers> (x);
        auto mantissa = xsimd::bitwise_cast<Batch> ((bits & Integers (0x007fffff)) | Integers (0x3f800000));
        auto exponent = xsimd::to_float ((bits >> 23) - Integers (127));

        const auto upper = mantissa > sqrtTwo;
        mantissa = xsimd::select (upper, 0.5f * mantissa, mantissa);
        exponent = exponent + xsimd::select (upper, Batch (1.0f), Batch (0.0f));

        const auto t = mantissa - 1.0f;
        const auto t2 = t * t;
        const auto t4 = t2 * t2;

        // The series in pairs of terms (Estrin's scheme): its chain of dependent steps is half
        // as long as one multiply-add per term, which is what a short block waits for.
        const auto terms01 = xsimd::fma (t, Batch (-2.4999993993e-1f), Batch (3.3333331174e-1f));
        const auto terms23 = xsimd::fma (t, Batch (-1.6668057665e-1f), Batch (2.0000714765e-1f));
        const auto terms45 = xsimd::fma (t, Batch (-1.2420140846e-1f), Batch (1.4249322787e-1f));
        const auto terms67 = xsimd::fma (t, Batch (-1.1514610310e-1f), Batch (1.1676998740e-1f));
        const auto terms03 = xsimd::fma (t2, terms23, terms01);
        const auto terms47 = xsimd::fma (t2, terms67, terms45);
        const auto series = xsimd::fma (t4 * t4, Batch (7.0376836292e-2f), xsimd::fma (t4, terms47, terms03));
        const auto naturalLogOfMantissa = t + xsimd::fma (t * t2, series, -0.5f * t2);

        return xsimd::fma (exponent, Batch (decibelsPerOctave), decibelsPerNeper * naturalLogOfMantissa);
    }

    /** 10^y for |y| up to 5 as 2^(y log2 10): the whole powers of two go into the exponent, the
        rest, within half of one, into the minimax polynomial of Cephes' exp2f (1.7e-7 relative).
        Values beyond are clamped; the caller discards them. */
    static Batch powerOfTen (Batch y) noexcept
    {
        constexpr float log2Of10 = 3.32192809488736235f;

        const auto z = xsimd::clip (y * log2Of10, Batch (-20.0f), Batch (20.0f));
        const auto whole = xsimd::nearbyint (z);
        const auto f = z - whole;

        // In pairs of terms, as for the logarithm above.
        const auto f2 = f * f;
        const auto terms01 = xsimd::fma (f, Batch (6.931472028550421e-1f), Batch (1.0f));
        const auto terms23 = xsimd::fma (f, Batch (5.550332471162809e-2f), Batch (2.402264791363012e-1f));
        const auto terms45 = xsimd::fma (f, Batch (1.339887440266574e-3f), Batch (9.618437357674640e-3f));
        const auto terms46 = xsimd::fma (f2, Batch (1.535336188319500e-4f), terms45);
        const auto series = xsimd::fma (f2 * f2, terms46, xsimd::fma (f2, terms23, terms01));

        const auto powerOfTwo = xsimd::bitwise_cast<Batch> ((xsimd::to_int (whole) + Integers (127)) << 23);
        return series * powerOfTwo;
    }

private:
    using Integers = xsimd::batch<std::int32_t, Arch>;

    static constexpr std::size_t doublingSteps = Batch::size == 16 ? 4 : Batch::size == 8 ? 3 : 2;

    struct GlideWeights
    {
        alignas (64) float decay[Batch::size];                   // retain^(k + 1)
        alignas (64) float doubling[doublingSteps][Batch::size]; // retain^d in the lanes k >= d, d = 2^step
    };

    static constexpr GlideWeights makeGlideWeights() noexcept
    {
        GlideWeights weights {};
        double power = 1.0;

        for (std::size_t k = 0; k < Batch::size; ++k)
        {
            power *= static_cast<double> (reductionRetain);
            weights.decay[k] = static_cast<float> (power);
        }

        for (std::size_t step = 0; step < doublingSteps; ++step)
        {
            const auto distance = std::size_t { 1 } << step;
            double retained = 1.0;

            for (std::size_t d = 0; d < distance; ++d)
                retained *= static_cast<double> (reductionRetain);

            for (std::size_t k = distance; k < Batch::size; ++k)
                weights.doubling[step][k] = static_cast<float> (retained);
        }

        return weights;
    }

    // The glide of a batch's targets from 0 within the batch: take * retain^(k - j) * target j,
    // summed over j <= k. Each step doubles how far back each lane's sum reaches, so the sums
    // take log2 of the batch's size steps, each a shuffle and a multiply-add, and read no
    // memory that was just written.
    template <std::size_t step = 0>
    static Batch glideWithin (Batch sums, const GlideWeights& weights) noexcept
    {
        constexpr auto distance = std::size_t { 1 } << step;

        if constexpr (distance < Batch::size)
        {
            const auto earlier = shiftUp<distance> (sums, std::make_index_sequence<Batch::size> {});
            return glideWithin<step + 1> (xsimd::fma (Batch::load_aligned (weights.doubling[step]), earlier, sums), weights);
        }
        else
        {
            return sums;
        }
    }

    // Lane k takes lane k - distance; the lanes below distance take lane 0, which their weight of 0 discards.
    template <std::size_t distance, std::size_t... lanes>
    static Batch shiftUp (Batch x, std::index_sequence<lanes...>) noexcept
    {
        return xsimd::swizzle (x, xsimd::batch_constant<xsimd::batch<std::uint32_t, Arch>, static_cast<std::uint32_t> (lanes >= distance ? lanes - distance : 0)...> {});
    }

    template <std::size_t... lanes>
    static Batch broadcastLast (Batch x, std::index_sequence<lanes...>) noexcept
    {
        return xsimd::swizzle (x, xsimd::batch_constant<xsimd::batch<std::uint32_t, Arch>, static_cast<std::uint32_t> (lanes * 0 + Batch::size - 1)...> {});
    }

    static float lastOf (Batch x) noexcept
    {
        alignas (64) float lanes[Batch::size];
        x.store_aligned (lanes);
        return lanes[Batch::size - 1];
    }

    template <std::size_t numChannels>
    static void reductionTargetsOf (const float* const* envelopes, const float* amounts, float* const* targets, std::size_t numSamples) noexcept
    {
        std::size_t i = 0;

        for (; i + Batch::size <= numSamples; i += Batch::size)
        {
            const auto amount = Batch::load_unaligned (amounts + i);

            for (std::size_t channel = 0; channel < numChannels; ++channel)
                reductionTarget (Batch::load_unaligned (envelopes[channel] + i), amount).store_unaligned (targets[channel] + i);
        }

        for (; i < numSamples; ++i)
            for (std::size_t channel = 0; channel < numChannels; ++channel)
                targets[channel][i] = rest (envelopes[channel][i], amounts[i], [] (Batch e, Batch a) { return reductionTarget (e, a); });
    }

    template <std::size_t numChannels>
    static void glideReductionOf (float* const* reductionDb, const float* amounts, float* glidedDb, std::size_t numSamples) noexcept
    {
        static constexpr auto weights = makeGlideWeights();
        const auto decay = Batch::load_aligned (weights.decay);
        Batch carried[numChannels]; // the last glided value in every lane, kept in a register

        for (std::size_t channel = 0; channel < numChannels; ++channel)
            carried[channel] = Batch (glidedDb[channel]);

        std::size_t i = 0;

        for (; i + Batch::size <= numSamples; i += Batch::size)
        {
            const auto allActive = xsimd::all (Batch::load_unaligned (amounts + i) > 0.0f);

            for (std::size_t channel = 0; channel < numChannels; ++channel)
            {
                auto* batch = reductionDb[channel] + i;

                if (! allActive)
                {
                    auto glided = lastOf (carried[channel]);
                    glideSerially (batch, amounts + i, glided, Batch::size);
                    carried[channel] = Batch (glided);
                    continue;
                }

                // Each value is the reduction before the batch, decayed, plus the glide of the
                // batch's own targets, so the recursion is carried once per batch.
                const auto glided = xsimd::fma (decay, carried[channel], glideWithin (reductionTake * Batch::load_unaligned (batch), weights));
                glided.store_unaligned (batch);
                carried[channel] = broadcastLast (glided, std::make_index_sequence<Batch::size> {});
            }
        }

        for (std::size_t channel = 0; channel < numChannels; ++channel)
        {
            auto glided = lastOf (carried[channel]);
            glideSerially (reductionDb[channel] + i, amounts + i, glided, numSamples - i);
            glidedDb[channel] = glided;
        }
    }

    template <std::size_t numChannels>
    static void applyReductionOf (float* const* samples, const float* const* reductionDb, const float* amounts, std::size_t numSamples) noexcept
    {
        std::size_t i = 0;

        for (; i + Batch::size <= numSamples; i += Batch::size)
        {
            const auto amount = Batch::load_unaligned (amounts + i);

            for (std::size_t channel = 0; channel < numChannels; ++channel)
                applyReduction (Batch::load_unaligned (samples[channel] + i), Batch::load_unaligned (reductionDb[channel] + i), amount)
                    .store_unaligned (samples[channel] + i);
        }

        for (; i < numSamples; ++i)
        {
            const auto amount = amounts[i];

            for (std::size_t channel = 0; channel < numChannels; ++channel)
                samples[channel][i] = rest (samples[channel][i], reductionDb[channel][i],
                                            [amount] (Batch x, Batch r) { return applyReduction (x, r, Batch (amount)); });
        }
    }

    static void glideSerially (float* reductionDb, const float* amounts, float& glided, std::size_t numSamples) noexcept
    {
        for (std::size_t i = 0; i < numSamples; ++i)
        {
            if (amounts[i] > 0.0f)
                glided = reductionDb[i] * reductionTake + glided * reductionRetain;

            reductionDb[i] = glided;
        }
    }

    // One value through lane 0 of a batch, for the samples after the last whole batch.
    template <typename Kernel>
    static float rest (float first, float second, Kernel kernel) noexcept
    {
        alignas (64) float lanes[Batch::size];
        kernel (Batch (first), Batch (second)).store_aligned (lanes);
        return lanes[0];
    }
};
