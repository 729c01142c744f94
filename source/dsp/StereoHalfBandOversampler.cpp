#include "dsp/StereoHalfBandOversampler.h"

#include "dsp/AllpassSection.h"
#include "dsp/LaneHalves.h"
#include "dsp/SnapToZero.h"

#include <xsimd/xsimd.hpp>

namespace
{
// Left and right of the direct branch, then left and right of the delayed branch.
using Lanes = xsimd::make_sized_batch_t<float, 4>;

constexpr size_t lanes = 4;
// The longest cascade that withSectionCount runs; the designs used here have at most four sections.
[[maybe_unused]] constexpr size_t maxSections = 8;
constexpr size_t factor = StereoHalfBandOversampler::factor;


/** A cascade's coefficients and states held in registers for one block. */
template <size_t numSections>
class Sections
{
public:
    Sections (const float* coefficientData, const float* stateData) noexcept
    {
        for (size_t n = 0; n < numSections; ++n)
        {
            coefficients[n] = Lanes::load_unaligned (coefficientData + lanes * n);
            states[n] = Lanes::load_unaligned (stateData + lanes * n);
            inputGains[n] = AllpassSection::inputGainFor (coefficients[n]);
        }
    }

    void save (float* stateData) const noexcept
    {
        for (size_t n = 0; n < numSections; ++n)
            states[n].store_unaligned (stateData + lanes * n);
    }

    Lanes process (Lanes input) noexcept
    {
        for (size_t n = 0; n < numSections; ++n)
            input = AllpassSection::process (coefficients[n], inputGains[n], states[n], input);

        return input;
    }

private:
    Lanes coefficients[numSections];
    Lanes inputGains[numSections];
    Lanes states[numSections];
};

// Calls function with the section count as a compile-time constant, so the states stay in registers.
template <typename Function>
void withSectionCount (size_t numSections, Function&& function)
{
    switch (numSections)
    {
        case 1: function (std::integral_constant<size_t, 1>()); break;
        case 2: function (std::integral_constant<size_t, 2>()); break;
        case 3: function (std::integral_constant<size_t, 3>()); break;
        case 4: function (std::integral_constant<size_t, 4>()); break;
        case 5: function (std::integral_constant<size_t, 5>()); break;
        case 6: function (std::integral_constant<size_t, 6>()); break;
        case 7: function (std::integral_constant<size_t, 7>()); break;
        case 8: function (std::integral_constant<size_t, 8>()); break;
        default: jassertfalse; break;
    }
}

// Base rate to interleaved 2x: each input sample gives the direct branch's even output and the
// delayed branch's odd output, which are already in interleaved order.
template <size_t numSections>
void upsampleFirst (const float* coefficients, float* states,
                    const float* left, const float* right, float* interleaved, size_t numSamples) noexcept
{
    Sections<numSections> sections (coefficients, states);

    for (size_t i = 0; i < numSamples; ++i)
        sections.process (Lanes { left[i], right[i], left[i], right[i] }).store_unaligned (interleaved + lanes * i);

    sections.save (states);
}

// Interleaved 2x to one buffer per channel at 4x, two input frames at a time.
template <size_t numSections>
void upsampleSecond (const float* coefficients, float* states,
                     const float* interleaved, float* left, float* right, size_t numFrames) noexcept
{
    Sections<numSections> sections (coefficients, states);

    for (size_t frame = 0; frame < numFrames; frame += 2)
    {
        const auto* input = interleaved + 2 * frame;
        const auto first = sections.process (Lanes { input[0], input[1], input[0], input[1] });
        const auto second = sections.process (Lanes { input[2], input[3], input[2], input[3] });

        const auto low = xsimd::zip_lo (first, second);
        const auto high = xsimd::zip_hi (first, second);
        xsimd::zip_lo (low, high).store_unaligned (left + 2 * frame);
        xsimd::zip_hi (low, high).store_unaligned (right + 2 * frame);
    }

    sections.save (states);
}

// One buffer per channel at 4x to interleaved 2x. Each output is the mean of the direct branch
// and the delayed branch's previous output.
template <size_t numSections>
void downsampleSecond (const float* coefficients, float* states, float* delayed,
                       const float* left, const float* right, float* interleaved, size_t numFrames) noexcept
{
    Sections<numSections> sections (coefficients, states);
    auto previous = Lanes::load_aligned (delayed);

    for (size_t frame = 0; frame < numFrames; frame += 2)
    {
        const auto leftSamples = Lanes::load_unaligned (left + 2 * frame);
        const auto rightSamples = Lanes::load_unaligned (right + 2 * frame);
        const auto first = sections.process (xsimd::zip_lo (leftSamples, rightSamples));
        const auto second = sections.process (xsimd::zip_hi (leftSamples, rightSamples));

        ((upperHalves (previous, first) + lowerHalves (first, second)) * 0.5f).store_unaligned (interleaved + 2 * frame);
        previous = second;
    }

    previous.store_aligned (delayed);
    sections.save (states);
}

// Interleaved 2x to the base rate, two outputs at a time.
template <size_t numSections>
void downsampleFirst (const float* coefficients, float* states, float* delayed,
                      const float* interleaved, float* left, float* right, size_t numSamples) noexcept
{
    Sections<numSections> sections (coefficients, states);
    auto previous = Lanes::load_aligned (delayed);
    alignas (16) float outputs[lanes];

    const auto write = [&] (size_t index, size_t count)
    {
        for (size_t k = 0; k < count; ++k)
        {
            left[index + k] = outputs[2 * k];
            right[index + k] = outputs[2 * k + 1];
        }
    };

    size_t i = 0;

    for (; i + 1 < numSamples; i += 2)
    {
        const auto first = sections.process (Lanes::load_unaligned (interleaved + lanes * i));
        const auto second = sections.process (Lanes::load_unaligned (interleaved + lanes * (i + 1)));

        ((upperHalves (previous, first) + lowerHalves (first, second)) * 0.5f).store_aligned (outputs);
        write (i, 2);
        previous = second;
    }

    if (i < numSamples)
    {
        const auto last = sections.process (Lanes::load_unaligned (interleaved + lanes * i));
        ((upperHalves (previous, last) + last) * 0.5f).store_aligned (outputs);
        write (i, 1);
        previous = last;
    }

    previous.store_aligned (delayed);
    sections.save (states);
}

/** A mono pass in one register: the direct and delayed branches of the stage on the 4x side in
    lanes 0 and 1, those of the stage on the base-rate side in lanes 2 and 3. The 4x side runs
    twice per base-rate sample, so one of every two steps holds the base-rate side still: a
    section with coefficient -1 and input gain 0 keeps its state exactly (0 x + s). Where the two
    stages differ in length, the shorter ends in sections with coefficient 1 and zero state. */
template <size_t numSections>
class MonoSections
{
public:
    enum Step
    {
        bothSides,
        fourTimesSideOnly,
        baseSideOnly
    };

    MonoSections (const float* fourTimesCoefficients, const float* fourTimesStates, size_t fourTimesSections,
                  const float* baseCoefficients, const float* baseStates, size_t baseSections) noexcept
    {
        for (size_t n = 0; n < numSections; ++n)
        {
            const auto fourTimes = n < fourTimesSections;
            const auto base = n < baseSections;
            // Lane 0 of a stereo section is the left direct branch, lane 2 the left delayed one.
            const Lanes active { fourTimes ? fourTimesCoefficients[lanes * n] : 1.0f,
                                 fourTimes ? fourTimesCoefficients[lanes * n + 2] : 1.0f,
                                 base ? baseCoefficients[lanes * n] : 1.0f,
                                 base ? baseCoefficients[lanes * n + 2] : 1.0f };

            coefficients[bothSides][n] = active;
            coefficients[fourTimesSideOnly][n] = Lanes { active.get (0), active.get (1), -1.0f, -1.0f };
            coefficients[baseSideOnly][n] = Lanes { -1.0f, -1.0f, active.get (2), active.get (3) };

            for (auto step : { bothSides, fourTimesSideOnly, baseSideOnly })
                inputGains[step][n] = AllpassSection::inputGainFor (coefficients[step][n]);

            states[n] = Lanes { fourTimes ? fourTimesStates[lanes * n] : 0.0f,
                                fourTimes ? fourTimesStates[lanes * n + 2] : 0.0f,
                                base ? baseStates[lanes * n] : 0.0f,
                                base ? baseStates[lanes * n + 2] : 0.0f };
        }
    }

    // The right channel's lanes of the stereo states take the left's, so that a stereo block
    // after a mono one continues from the same state in both channels.
    void save (float* fourTimesStates, size_t fourTimesSections, float* baseStates, size_t baseSections) const noexcept
    {
        for (size_t n = 0; n < numSections; ++n)
        {
            if (n < fourTimesSections)
            {
                std::fill_n (fourTimesStates + lanes * n, 2, states[n].get (0));
                std::fill_n (fourTimesStates + lanes * n + 2, 2, states[n].get (1));
            }

            if (n < baseSections)
            {
                std::fill_n (baseStates + lanes * n, 2, states[n].get (2));
                std::fill_n (baseStates + lanes * n + 2, 2, states[n].get (3));
            }
        }
    }

    // The same sections as Sections::process, with the coefficients of the given step.
    template <Step step>
    Lanes process (Lanes input) noexcept
    {
        for (size_t n = 0; n < numSections; ++n)
            input = AllpassSection::process (coefficients[step][n], inputGains[step][n], states[n], input);

        return input;
    }

private:
    Lanes coefficients[3][numSections];
    Lanes inputGains[3][numSections];
    Lanes states[numSections];
};

// Lanes 2, 2, 3, 3 of a.
Lanes spreadUpperHalf (const Lanes& a) noexcept
{
    using Indices = xsimd::batch<uint32_t, Lanes::arch_type>;
    return xsimd::swizzle (a, xsimd::batch_constant<Indices, 2, 2, 3, 3>());
}

// Base-rate samples by which the stage on the base-rate side of a mono pass runs ahead of the
// stage on the 4x side, so that the second reads the first's outputs long after they were
// computed and the two recursions overlap instead of waiting on each other.
constexpr size_t monoLead = 4;

// Base rate to 4x for one channel. The 2x pair of base-rate sample t lands in lanes 2 and 3 of
// twice[4t...]; the 4x side turns each 2x sample into a 4x pair.
template <size_t numSections>
void upsampleMono (MonoSections<numSections>& sections, const float* input, float* twice, float* output, size_t numSamples) noexcept
{
    using Step = typename MonoSections<numSections>::Step;
    const auto lead = std::min (monoLead, numSamples);

    // Both 2x samples of base-rate sample j, each twice: the even in lanes 0 and 1, the odd in 2 and 3.
    const auto twiceRatePair = [&] (size_t j) { return spreadUpperHalf (Lanes::load_unaligned (twice + lanes * j)); };

    for (size_t t = 0; t < lead; ++t)
        sections.template process<Step::baseSideOnly> (Lanes (input[t])).store_unaligned (twice + lanes * t);

    for (size_t t = lead; t < numSamples; ++t)
    {
        const auto j = t - lead;
        const auto pair = twiceRatePair (j);
        const auto even = sections.template process<Step::bothSides> (lowerHalves (pair, Lanes (input[t])));
        even.store_unaligned (twice + lanes * t);
        const auto odd = sections.template process<Step::fourTimesSideOnly> (upperHalves (pair, pair));
        lowerHalves (even, odd).store_unaligned (output + factor * j);
    }

    for (size_t j = numSamples - lead; j < numSamples; ++j)
    {
        const auto pair = twiceRatePair (j);
        const auto even = sections.template process<Step::fourTimesSideOnly> (pair);
        const auto odd = sections.template process<Step::fourTimesSideOnly> (upperHalves (pair, pair));
        lowerHalves (even, odd).store_unaligned (output + factor * j);
    }
}

// 4x to the base rate for one channel. The 4x side's 2x pair of base-rate sample t lands in
// lanes 0 and 1 of twice[4t...]. Each stage's output is the mean of its direct branch and its
// delayed branch's previous output; the delayed values are those, in and out.
template <size_t numSections>
void downsampleMono (MonoSections<numSections>& sections, float& fourTimesDelayed, float& baseDelayed,
                     const float* input, float* twice, float* output, size_t numSamples) noexcept
{
    using Step = typename MonoSections<numSections>::Step;
    const auto lead = std::min (monoLead, numSamples);

    auto previousOdd = Lanes (fourTimesDelayed);
    auto previousDelayed = baseDelayed;

    const auto storeTwiceRatePair = [&] (size_t t, const Lanes& even, const Lanes& odd)
    {
        const auto delayed = xsimd::zip_lo (previousOdd, even);
        ((upperHalves (delayed, delayed) + xsimd::zip_lo (even, odd)) * 0.5f).store_unaligned (twice + lanes * t);
        previousOdd = odd;
    };

    const auto writeBaseRate = [&] (size_t j, const Lanes& outputs)
    {
        output[j] = (previousDelayed + outputs.get (2)) * 0.5f;
        previousDelayed = outputs.get (3);
    };

    for (size_t t = 0; t < lead; ++t)
    {
        const auto samples = Lanes::load_unaligned (input + factor * t);
        const auto even = sections.template process<Step::fourTimesSideOnly> (samples);
        storeTwiceRatePair (t, even, sections.template process<Step::fourTimesSideOnly> (upperHalves (samples, samples)));
    }

    for (size_t t = lead; t < numSamples; ++t)
    {
        const auto j = t - lead;
        const auto samples = Lanes::load_unaligned (input + factor * t);
        const auto even = sections.template process<Step::bothSides> (lowerHalves (samples, Lanes::load_unaligned (twice + lanes * j)));
        writeBaseRate (j, even);
        storeTwiceRatePair (t, even, sections.template process<Step::fourTimesSideOnly> (upperHalves (samples, samples)));
    }

    for (size_t j = numSamples - lead; j < numSamples; ++j)
    {
        const auto pair = Lanes::load_unaligned (twice + lanes * j);
        writeBaseRate (j, sections.template process<Step::baseSideOnly> (lowerHalves (pair, pair)));
    }

    fourTimesDelayed = previousOdd.get (1);
    baseDelayed = previousDelayed;
}

// The framework flushes tiny filter states to zero after every block, which keeps denormals out.
void snapToZero (std::vector<float>& states) noexcept
{
    stm::snapToZero (states.data(), states.size());
}
} // namespace

StereoHalfBandOversampler::AllpassCascade::AllpassCascade (const HalfBandDesign& design)
{
    const auto branches = design.designBranches();
    numSections = branches.direct.size();
    jassert (numSections <= maxSections && branches.delayed.size() <= numSections);

    // A shorter delayed branch ends in sections with coefficient 1 and zero state: y = x exactly.
    for (size_t n = 0; n < numSections; ++n)
    {
        const auto direct = branches.direct[n];
        const auto delayed = n < branches.delayed.size() ? branches.delayed[n] : 1.0f;
        coefficients.insert (coefficients.end(), { direct, direct, delayed, delayed });
    }

    states.assign (coefficients.size(), 0.0f);
}

StereoHalfBandOversampler::StereoHalfBandOversampler()
    : StereoHalfBandOversampler (VectorKernels().getInstructionSet())
{
}

StereoHalfBandOversampler::StereoHalfBandOversampler (VectorKernels::InstructionSet instructionSet)
    : upFirst (HalfBandDesign::firstUp),
      upSecond (HalfBandDesign::secondUp),
      downFirst (HalfBandDesign::firstDown),
      downSecond (HalfBandDesign::secondDown)
{
    jassert (VectorKernels::isAvailable (instructionSet));
   #if VELMOR_HAS_AVX2_KERNELS
    usesAvx2 = instructionSet != VectorKernels::InstructionSet::baseline;
   #else
    juce::ignoreUnused (instructionSet);
   #endif

    // The AVX2 pass runs the designs' section counts as compile-time constants.
    jassert (upFirst.numSections == HalfBandCascades::firstUpSections && upSecond.numSections == HalfBandCascades::secondUpSections
             && downSecond.numSections == HalfBandCascades::secondDownSections
             && downFirst.numSections == HalfBandCascades::firstDownSections);

    cascadesForAvx2 = { upFirst.coefficients.data(), upSecond.coefficients.data(), downSecond.coefficients.data(), downFirst.coefficients.data(),
                        upFirst.states.data(),       upSecond.states.data(),       downSecond.states.data(),       downFirst.states.data(),
                        downSecondDelayed,           downFirstDelayed };

    // The framework's design owns the latency; its filters' phase is not exposed, so ask it.
    latency = juce::dsp::Oversampling<float> (maxChannels, 2,
                                              juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                              true, false)
                  .getLatencyInSamples();
}

void StereoHalfBandOversampler::initProcessing (size_t maximumNumberOfSamplesBeforeOversampling)
{
    maximumSamples = maximumNumberOfSamplesBeforeOversampling;
    // The AVX2 passes keep the 2x signal in registers; only the others go through it.
    twiceRate.assign (usesAvx2 ? 0 : 2 * maxChannels * maximumSamples, 0.0f);
    twiceRate.shrink_to_fit();
    fourTimesRate.setSize (static_cast<int> (maxChannels), static_cast<int> (factor * maximumSamples));
    fourTimesRate.clear();
    isReady = true;
    reset();
}

void StereoHalfBandOversampler::reset() noexcept
{
    for (auto* cascade : { &upFirst, &upSecond, &downFirst, &downSecond })
        std::fill (cascade->states.begin(), cascade->states.end(), 0.0f);

    std::fill (std::begin (downFirstDelayed), std::end (downFirstDelayed), 0.0f);
    std::fill (std::begin (downSecondDelayed), std::end (downSecondDelayed), 0.0f);
}

juce::dsp::AudioBlock<float> StereoHalfBandOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& inputBlock) noexcept
{
    const auto numSamples = inputBlock.getNumSamples();
    const auto numChannels = juce::jmin (inputBlock.getNumChannels(), maxChannels);
    jassert (numSamples <= maximumSamples);

    // Like the framework's oversampler, a block without channels has nothing to process.
    if (! isReady || numChannels == 0)
        return {};

   #if VELMOR_HAS_AVX2_KERNELS
    if (usesAvx2)
    {
        // A mono block runs in the left lanes with its copy in the right ones, so that it gives
        // exactly the first channel of a stereo block and a stereo block after it continues from
        // the same state.
        const auto* left = inputBlock.getChannelPointer (0);
        half_band_passes::upAvx2 (cascadesForAvx2, left, numChannels > 1 ? inputBlock.getChannelPointer (1) : left,
                                  fourTimesRate.getWritePointer (0), numChannels > 1 ? fourTimesRate.getWritePointer (1) : nullptr,
                                  numSamples);
        return fourTimesRateBlock (numChannels, numSamples);
    }
   #endif

    if (numChannels == 1)
    {
        if (numSamples > 0)
            withSectionCount (juce::jmax (upFirst.numSections, upSecond.numSections), [&] (auto sections)
            {
                MonoSections<decltype (sections)::value> mono (upSecond.coefficients.data(), upSecond.states.data(), upSecond.numSections,
                                                               upFirst.coefficients.data(), upFirst.states.data(), upFirst.numSections);
                upsampleMono (mono, inputBlock.getChannelPointer (0), twiceRate.data(), fourTimesRate.getWritePointer (0), numSamples);
                mono.save (upSecond.states.data(), upSecond.numSections, upFirst.states.data(), upFirst.numSections);
            });

        snapToZero (upFirst.states);
        snapToZero (upSecond.states);
        return juce::dsp::AudioBlock<float> (fourTimesRate).getSingleChannelBlock (0).getSubBlock (0, factor * numSamples);
    }

    const auto* left = inputBlock.getChannelPointer (0);
    const auto* right = inputBlock.getChannelPointer (1);

    withSectionCount (upFirst.numSections, [&] (auto sections)
    {
        upsampleFirst<decltype (sections)::value> (upFirst.coefficients.data(), upFirst.states.data(), left, right, twiceRate.data(), numSamples);
    });

    withSectionCount (upSecond.numSections, [&] (auto sections)
    {
        upsampleSecond<decltype (sections)::value> (upSecond.coefficients.data(), upSecond.states.data(), twiceRate.data(),
                                    fourTimesRate.getWritePointer (0), fourTimesRate.getWritePointer (1), 2 * numSamples);
    });

    snapToZero (upFirst.states);
    snapToZero (upSecond.states);

    return fourTimesRateBlock (numChannels, numSamples);
}

void StereoHalfBandOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& outputBlock) noexcept
{
    const auto numSamples = outputBlock.getNumSamples();
    jassert (numSamples <= maximumSamples);

    if (! isReady || outputBlock.getNumChannels() == 0)
        return;

   #if VELMOR_HAS_AVX2_KERNELS
    if (usesAvx2)
    {
        const auto isStereo = outputBlock.getNumChannels() > 1;
        half_band_passes::downAvx2 (cascadesForAvx2, fourTimesRate.getReadPointer (0), fourTimesRate.getReadPointer (isStereo ? 1 : 0),
                                    outputBlock.getChannelPointer (0), isStereo ? outputBlock.getChannelPointer (1) : nullptr,
                                    numSamples);
        return;
    }
   #endif

    if (outputBlock.getNumChannels() == 1)
    {
        if (numSamples > 0)
            withSectionCount (juce::jmax (downFirst.numSections, downSecond.numSections), [&] (auto sections)
            {
                MonoSections<decltype (sections)::value> mono (downSecond.coefficients.data(), downSecond.states.data(), downSecond.numSections,
                                                               downFirst.coefficients.data(), downFirst.states.data(), downFirst.numSections);
                downsampleMono (mono, downSecondDelayed[2], downFirstDelayed[2],
                                fourTimesRate.getReadPointer (0), twiceRate.data(), outputBlock.getChannelPointer (0), numSamples);
                mono.save (downSecond.states.data(), downSecond.numSections, downFirst.states.data(), downFirst.numSections);
                downSecondDelayed[3] = downSecondDelayed[2];
                downFirstDelayed[3] = downFirstDelayed[2];
            });

        snapToZero (downFirst.states);
        snapToZero (downSecond.states);
        return;
    }

    withSectionCount (downSecond.numSections, [&] (auto sections)
    {
        downsampleSecond<decltype (sections)::value> (downSecond.coefficients.data(), downSecond.states.data(), downSecondDelayed,
                                      fourTimesRate.getReadPointer (0), fourTimesRate.getReadPointer (1), twiceRate.data(),
                                      2 * numSamples);
    });

    withSectionCount (downFirst.numSections, [&] (auto sections)
    {
        downsampleFirst<decltype (sections)::value> (downFirst.coefficients.data(), downFirst.states.data(), downFirstDelayed, twiceRate.data(),
                                     outputBlock.getChannelPointer (0), outputBlock.getChannelPointer (1), numSamples);
    });

    snapToZero (downFirst.states);
    snapToZero (downSecond.states);
}

void StereoHalfBandOversampler::processSamplesUpAndDown (const juce::dsp::AudioBlock<const float>& inputBlock,
                                                         juce::dsp::AudioBlock<float>& outputBlock) noexcept
{
    const auto numChannels = juce::jmin (inputBlock.getNumChannels(), outputBlock.getNumChannels(), maxChannels);
    const auto numSamples = juce::jmin (inputBlock.getNumSamples(), outputBlock.getNumSamples());

    if (! isReady || numChannels == 0)
        return;

   #if VELMOR_HAS_AVX2_KERNELS
    if (usesAvx2)
    {
        const auto* left = inputBlock.getChannelPointer (0);
        const auto isStereo = numChannels > 1;
        half_band_passes::upAndDownAvx2 (cascadesForAvx2, left, isStereo ? inputBlock.getChannelPointer (1) : left,
                                         outputBlock.getChannelPointer (0), isStereo ? outputBlock.getChannelPointer (1) : nullptr,
                                         numSamples);
        return;
    }
   #endif

    for (size_t start = 0; maximumSamples > 0 && start < numSamples; start += maximumSamples)
    {
        const auto length = juce::jmin (maximumSamples, numSamples - start);
        auto output = outputBlock.getSubsetChannelBlock (0, numChannels).getSubBlock (start, length);
        processSamplesUp (inputBlock.getSubsetChannelBlock (0, numChannels).getSubBlock (start, length));
        processSamplesDown (output);
    }
}

juce::dsp::AudioBlock<float> StereoHalfBandOversampler::fourTimesRateBlock (size_t numChannels, size_t numSamples) noexcept
{
    return juce::dsp::AudioBlock<float> (fourTimesRate).getSubsetChannelBlock (0, numChannels).getSubBlock (0, factor * numSamples);
}
