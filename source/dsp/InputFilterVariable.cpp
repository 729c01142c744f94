#include "dsp/InputFilterVariable.h"
#include "dsp/ChannelPairs.h"
#include "dsp/ExactlyEqual.h"
#include "dsp/SnapToZero.h"

#include "core/ParamIDs.h"

#include <xsimd/xsimd.hpp>

#include <cmath>
#include <cstdint>

namespace
{
using Lanes = xsimd::make_sized_batch_t<float, 4>;
using LanePairs = xsimd::batch<double, Lanes::arch_type>;
using Mask = xsimd::batch_bool<float, Lanes::arch_type>;
using Indices = xsimd::batch<uint32_t, Lanes::arch_type>;

// Lanes 0 and 1 of a, then lanes 0 and 1 of b.
Lanes lowerHalves (const Lanes& a, const Lanes& b) noexcept
{
    return xsimd::bitwise_cast<Lanes> (xsimd::zip_lo (xsimd::bitwise_cast<LanePairs> (a), xsimd::bitwise_cast<LanePairs> (b)));
}

// Butterworth damping.
const auto butterworthResonance = static_cast<float> (1.0 / std::sqrt (2.0));

// The state-variable filter has no valid coefficients at or above half the sample rate, and the
// cutoff parameters reach 20 kHz, beyond that below 40 kHz: cutoffs stop just short of it.
constexpr double maximumCutoffPerSampleRate = 0.49;
} // namespace

InputFilterVariable::Coefficients InputFilterVariable::Coefficients::forCutoff (float cutoffHz, double rate, float resonance)
{
    // The framework's update(), operation for operation, so that the results are the same floats.
    Coefficients c;
    c.g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoffHz / rate));
    c.R2 = static_cast<float> (1.0 / resonance);
    c.h = static_cast<float> (1.0 / (1.0 + c.R2 * c.g + c.g * c.g));
    return c;
}

InputFilterVariable::InputFilterVariable (juce::AudioProcessorValueTreeState& state)
    : apvts (state)
{
    apvts.addParameterListener (ParamIDs::lowPassFreq, this);
    apvts.addParameterListener (ParamIDs::hiPassFreq, this);
}

InputFilterVariable::~InputFilterVariable()
{
    apvts.removeParameterListener (ParamIDs::lowPassFreq, this);
    apvts.removeParameterListener (ParamIDs::hiPassFreq, this);
}

void InputFilterVariable::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    maximumCutoff = static_cast<float> (maximumCutoffPerSampleRate * spec.sampleRate);

    lowPassCutoff = apvts.getRawParameterValue (ParamIDs::lowPassFreq)->load();
    highPassCutoff = apvts.getRawParameterValue (ParamIDs::hiPassFreq)->load();

    highPassStates.assign (2 * spec.numChannels, 0.0f);
    lowPassStates.assign (2 * spec.numChannels, 0.0f);

    // A new sample rate changes every coefficient.
    lowPassApplied = highPassApplied = -1.0f;
    applyCutoffs();
}

void InputFilterVariable::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    applyCutoffs();

    auto& block = context.getOutputBlock();
    const auto numChannels = juce::jmin (block.getNumChannels(), highPassStates.size() / 2);
    const auto numSamples = block.getNumSamples();

    // The low-pass lanes' skew needs a sample to start on; an empty block leaves the states as
    // they were, already flushed.
    if (numSamples == 0)
        return;

    stm::forEachChannelPair (block, numChannels, [&] (auto count, float* const* channels, size_t first)
                             {
                                 processChannels<decltype (count)::value> (channels,
                                                                           highPassStates.data() + 2 * first,
                                                                           lowPassStates.data() + 2 * first,
                                                                           numSamples);
                             });

    finishBlock();
}

InputFilterLanes InputFilterVariable::beginBlock (size_t numChannels) noexcept
{
    jassert (numChannels >= 1 && numChannels <= 2 && 2 * numChannels <= highPassStates.size());
    applyCutoffs();

    const auto isPair = numChannels == 2;
    const auto& lanes = isPair ? pairLanes : singleLanes;
    return { lanes.g.data(), lanes.h.data(), lanes.damping.data(), highPassStates.data(), lowPassStates.data(), isPair };
}

void InputFilterVariable::finishBlock() noexcept
{
    // Integrator states this small are flushed at the end of each block, as the framework does,
    // so that silence after a signal does not leave them decaying through denormals.
    for (auto* states : { &highPassStates, &lowPassStates })
        for (auto& state : *states)
            stm::snapToZero (state);
}

template <size_t numChannels>
void InputFilterVariable::processChannels (float* const* channels,
                                           float* highPassState,
                                           float* lowPassState,
                                           size_t numSamples) const noexcept
{
    static_assert (numChannels == 1 || numChannels == 2);
    constexpr auto isPair = numChannels == 2;

    const auto& coefficients = isPair ? pairLanes : singleLanes;
    const auto g = Lanes::load_unaligned (coefficients.g.data());
    const auto h = Lanes::load_unaligned (coefficients.h.data());
    const auto damping = Lanes::load_unaligned (coefficients.damping.data());
    const Mask highPassLanes { true, isPair, false, false };

    float* const first = channels[0];
    float* const second = channels[numChannels - 1];

    // Each filter's s1 and s2 from its stored states, s1 then s2 of each channel; the lanes of
    // the other filter are filled too, but with values that are not its own.
    const auto load = [] (const float* state, Lanes& s1, Lanes& s2) noexcept
    {
        if constexpr (isPair)
        {
            const auto both = Lanes::load_unaligned (state);
            s1 = xsimd::swizzle (both, xsimd::batch_constant<Indices, 0, 2, 0, 2>());
            s2 = xsimd::swizzle (both, xsimd::batch_constant<Indices, 1, 3, 1, 3>());
        }
        else
        {
            s1 = Lanes (state[0]);
            s2 = Lanes (state[1]);
        }
    };

    Lanes s1, s2, highPassed (0.0f), lowPassed (0.0f);

    // The framework's processSample on every lane, with its expressions in its order of operations.
    const auto step = [&] (const Lanes& samples) noexcept
    {
        // The high-pass lanes take the new samples, the low-pass lanes the high-pass outputs of
        // the sample before.
        const auto input = isPair ? lowerHalves (samples, highPassed) : xsimd::zip_lo (samples, highPassed);

        highPassed = h * (input - s1 * damping - s2);
        const auto band = highPassed * g + s1;
        s1 = highPassed * g + band;
        lowPassed = band * g + s2;
        s2 = band * g + lowPassed;
    };

    const auto samplesAt = [&] (size_t i) noexcept { return isPair ? Lanes { first[i], second[i], 0.0f, 0.0f } : Lanes { first[i], 0.0f, 0.0f, 0.0f }; };

    // The low-pass outputs of sample i, written once the step after it has computed them.
    const auto write = [&] (size_t i) noexcept
    {
        first[i] = lowPassed.get (isPair ? 2 : 1);

        if constexpr (isPair)
            second[i] = lowPassed.get (3);
    };

    // Sample 0 reaches only the high-pass lanes: the low-pass lanes have no input yet. Their
    // states join in after this step, so that this block's high-pass can start on its first
    // sample while the low-pass lanes of the block before are still finishing.
    load (highPassState, s1, s2);
    step (samplesAt (0));

    Lanes lowPassS1, lowPassS2;
    load (lowPassState, lowPassS1, lowPassS2);
    s1 = xsimd::select (highPassLanes, s1, lowPassS1);
    s2 = xsimd::select (highPassLanes, s2, lowPassS2);

    for (size_t i = 1; i < numSamples; ++i)
    {
        step (samplesAt (i));
        write (i - 1);
    }

    // The high-pass is done; its states are stored before the low-pass lanes take its last output.
    if constexpr (isPair)
    {
        xsimd::zip_lo (s1, s2).store_unaligned (highPassState);
    }
    else
    {
        highPassState[0] = s1.get (0);
        highPassState[1] = s2.get (0);
    }

    step (Lanes (0.0f));
    write (numSamples - 1);

    if constexpr (isPair)
    {
        xsimd::zip_hi (s1, s2).store_unaligned (lowPassState);
    }
    else
    {
        lowPassState[0] = s1.get (1);
        lowPassState[1] = s2.get (1);
    }
}

void InputFilterVariable::reset()
{
    std::fill (highPassStates.begin(), highPassStates.end(), 0.0f);
    std::fill (lowPassStates.begin(), lowPassStates.end(), 0.0f);
}

void InputFilterVariable::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID == ParamIDs::lowPassFreq)
        lowPassCutoff = newValue;
    else if (parameterID == ParamIDs::hiPassFreq)
        highPassCutoff = newValue;
}

void InputFilterVariable::applyCutoffs()
{
    const auto lowPassHz = juce::jmin (lowPassCutoff.load(), maximumCutoff);
    const auto highPassHz = juce::jmin (highPassCutoff.load(), maximumCutoff);

    // The same cutoff gives the same coefficients: small blocks need not pay two tangents each.
    if (! stm::exactlyEqual (lowPassHz, lowPassApplied))
        lowPass = Coefficients::forCutoff (lowPassHz, sampleRate, butterworthResonance);

    if (! stm::exactlyEqual (highPassHz, highPassApplied))
        highPass = Coefficients::forCutoff (highPassHz, sampleRate, butterworthResonance);

    if (! (stm::exactlyEqual (lowPassHz, lowPassApplied) && stm::exactlyEqual (highPassHz, highPassApplied)))
        spreadOverLanes();

    lowPassApplied = lowPassHz;
    highPassApplied = highPassHz;
}

void InputFilterVariable::spreadOverLanes()
{
    // The framework's damping term, g + R2, rounded as it rounds it.
    const auto highPassDamping = highPass.g + highPass.R2;
    const auto lowPassDamping = lowPass.g + lowPass.R2;

    pairLanes = { { highPass.g, highPass.g, lowPass.g, lowPass.g },
                  { highPass.h, highPass.h, lowPass.h, lowPass.h },
                  { highPassDamping, highPassDamping, lowPassDamping, lowPassDamping } };
    singleLanes = { { highPass.g, lowPass.g, 0.0f, 0.0f },
                    { highPass.h, lowPass.h, 0.0f, 0.0f },
                    { highPassDamping, lowPassDamping, 0.0f, 0.0f } };
}
