/*
 * Shapes each sample with a power curve. setParameters applies its values at once for direct
 * processSample calls, while process overwrites them, sample by sample, with the rampers' gliding
 * values.
 */
#include "dsp/SaturatorTindle.h"

#include <algorithm>
#include <cmath>

namespace stm
{
SaturatorTindle::SaturatorTindle() = default;

void SaturatorTindle::setParameters (float newBlend, float amount)
{
    blend = newBlend;
    blendRamper.setTarget (newBlend);

    // An amount of 0.5 gives 2, and so an exponent of 16.
    const auto base = amount + amount + 1.0f;
    exponent = base * base * base * base;
    exponentRamper.setTarget (exponent);
}

float SaturatorTindle::processSample (float x) const
{
    // The clamp keeps the base of each power from going negative for blends in 0 to 1.
    const auto clamped = x < -1.0f ? -1.0f : std::min (x, 1.0f);
    const auto blended = clamped * clamped * blend + (1.0f - blend) * clamped;

    if (blended > 0.0f)
        return 1.0f - std::pow (1.0f - blended, exponent);

    // Mirrors the positive side: at exponent 16 and blend 0, 0.1 gives about 0.815 and -0.1 about
    // -0.815.
    return -(1.0f - std::pow (1.0f + blended, exponent));
}

void SaturatorTindle::prepare (const juce::dsp::ProcessSpec&)
{
}

void SaturatorTindle::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    const auto& input = context.getInputBlock();
    auto& output = context.getOutputBlock();
    const auto numChannels = output.getNumChannels();

    for (size_t i = 0; i < output.getNumSamples(); ++i)
    {
        // Advanced outside the channel loop, so that all channels share the settings.
        exponent = exponentRamper.getNextValue();
        blend = blendRamper.getNextValue();

        for (size_t channel = 0; channel < numChannels; ++channel)
            output.setSample (static_cast<int> (channel), static_cast<int> (i),
                              processSample (input.getSample (static_cast<int> (channel), static_cast<int> (i))));
    }
}

void SaturatorTindle::reset()
{
    exponentRamper.skipToTarget();
    blendRamper.skipToTarget();
}
} // namespace stm
