#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <utility>

/** One of the framework's parameter types (`juce::AudioParameterFloat`, `juce::AudioParameterChoice`
    or `juce::AudioParameterBool`, with `Value` the type its valueChanged takes) that never holds a
    value that is not a number.

    The framework's range limits let a NaN through, whether a host hands it over as a normalised
    value, as a real value or as the result of a text; the parameter would hold it and the chain
    would play it. Here a NaN leaves the parameter at its last valid value (its default before any),
    so the parameter state's raw values, and with them the audio, only ever see numbers.
*/
template <typename Base, typename Value>
class FiniteParameter : public Base
{
public:
    template <typename... Args>
    explicit FiniteParameter (Args&&... args)
        : Base (std::forward<Args> (args)...),
          finiteRange (makeFiniteRange (Base::getNormalisableRange())),
          lastValidValue (asParameter().getDefaultValue())
    {
    }

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return finiteRange; }

protected:
    void valueChanged (Value) override
    {
        // The framework's bool stores a host's normalised value as it comes, without its range.
        const auto normalised = asParameter().getValue();

        if (std::isnan (normalised))
            restoreLastValid();
        else
            keepValid (normalised);
    }

    float lastValidNormalised() const noexcept { return lastValidValue.load (std::memory_order_relaxed); }

    void keepValid (float normalised) noexcept { lastValidValue.store (normalised, std::memory_order_relaxed); }

    void restoreLastValid() { asParameter().setValue (lastValidNormalised()); }

private:
    // The framework's parameter types keep their value functions private; every parameter reaches them through its base.
    juce::AudioProcessorParameter& asParameter() { return *this; }

    juce::NormalisableRange<float> makeFiniteRange (const juce::NormalisableRange<float>& base)
    {
        // The framework's range asserts on a NaN; it goes on to the snap, which replaces it.
        juce::NormalisableRange<float> finite { base.start,
                                                base.end,
                                                [base] (float, float, float proportion)
                                                { return std::isnan (proportion) ? proportion : base.convertFrom0to1 (proportion); },
                                                [base] (float, float, float realValue) { return base.convertTo0to1 (realValue); },
                                                [this, base] (float, float, float realValue)
                                                { return std::isnan (realValue) ? base.convertFrom0to1 (lastValidNormalised()) : base.snapToLegalValue (realValue); } };
        finite.interval = base.interval;
        finite.skew = base.skew;
        finite.symmetricSkew = base.symmetricSkew;
        return finite;
    }

    juce::NormalisableRange<float> finiteRange;

    // Normalised; written on whichever thread sets the parameter, the audio thread under automation.
    // It orders nothing else, so it is read and written without fences.
    std::atomic<float> lastValidValue;
};
