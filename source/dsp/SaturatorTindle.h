#pragma once

#include "dsp/RamperLinear.h"

#include <juce_dsp/juce_dsp.h>

namespace stm
{
/** A power-law soft clipper whose symmetry blends an odd term with an even (squared) one.

    The exponent k = (2 * amount + 1)^4 runs from 1 (no change) to 81 (nearly square) as the
    amount goes from 0 to 1. In process() both settings glide per sample through rampers.
*/
class SaturatorTindle : public juce::dsp::ProcessorBase
{
public:
    SaturatorTindle();

    /** Takes the new blend (0 = odd term only, 1 = even term only) and amount at once. */
    void setParameters (float newBlend, float amount);

    /** The transfer of one value with the current exponent and blend. */
    float processSample (float x) const;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override;

    float getExponent() const { return exponent; }
    float getBlend() const { return blend; }

private:
    RamperLinear exponentRamper { 0.1f };
    RamperLinear blendRamper { 0.01f };
    float exponent = 1.0f;
    float blend = 0.0f;
};
} // namespace stm
