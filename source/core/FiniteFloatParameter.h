#pragma once

#include "core/FiniteParameter.h"

/** A float parameter that never holds a value that is not a number, and that answers for its
    normalised value without converting its real value again.

    Under automation every change of a value is read back several times (by the host's wrapper
    before it sets it, by the parameter state after), each read a conversion through the range's
    snap and skew. The last valid normalised value, which this parameter keeps anyway, is that
    conversion of the value it holds: every change of the value comes through valueChanged, which
    keeps it up to date.
*/
class FiniteFloatParameter : public FiniteParameter<juce::AudioParameterFloat, float>
{
public:
    using FiniteParameter::FiniteParameter;

private:
    float getValue() const override { return lastValidNormalised(); }

    void valueChanged (float newValue) override
    {
        // The framework's float answers with this conversion of the value it holds.
        if (std::isnan (newValue))
            restoreLastValid();
        else
            keepValid (convertTo0to1 (newValue));
    }
};
