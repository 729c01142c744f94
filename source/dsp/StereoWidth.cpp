#include "dsp/StereoWidth.h"

#include "dsp/ExactlyEqual.h"
#include "dsp/ParameterRamp.h"

namespace stm
{
void StereoWidth::prepare (const juce::dsp::ProcessSpec& spec, float startingWidth)
{
    width.reset (spec.sampleRate, parameterRampSeconds);
    reset (startingWidth);
}

void StereoWidth::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    const auto numSamples = block.getNumSamples();

    if (block.getNumChannels() < 2)
    {
        width.skip (static_cast<int> (numSamples));
        return;
    }

    auto* left = block.getChannelPointer (0);
    auto* right = block.getChannelPointer (1);

    const auto widen = [left, right] (size_t i, float sideGain)
    {
        const auto mid = 0.5f * (left[i] + right[i]);
        const auto side = 0.5f * (left[i] - right[i]) * sideGain;
        left[i] = mid + side;
        right[i] = mid - side;
    };

    if (! width.isSmoothing())
    {
        const auto steadyWidth = width.getTargetValue();

        // Width 1 gives back each pair as it came, only rounded on the way through mid and side.
        if (exactlyEqual (steadyWidth, 1.0f))
            return;

        for (size_t i = 0; i < numSamples; ++i)
            widen (i, steadyWidth);

        return;
    }

    width.forEachStretch (numSamples, [&] (size_t start, const float* widths, size_t length)
    {
        for (size_t i = 0; i < length; ++i)
            widen (start + i, widths[i]);
    });
}

void StereoWidth::reset (float startingWidth)
{
    width.setCurrentAndTargetValue (startingWidth);
}
} // namespace stm
