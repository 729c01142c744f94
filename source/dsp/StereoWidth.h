#pragma once

#include "dsp/ParameterRamp.h"

#include <juce_dsp/juce_dsp.h>

namespace stm
{
/** Stereo width by mid and side on channels 0 and 1: the side signal is scaled by the width
    (0 folds to mono, 1 leaves the pair unchanged, 2 doubles the side).
    The width moves linearly to a new value. A block of one channel is left as it is, and the
    width still moves on with it; channels beyond the first two are not touched.
*/
class StereoWidth
{
public:
    StereoWidth() = default;

    /** The width to move to, 0 and up. */
    void setWidth (float newWidth) noexcept { width.setTargetValue (newWidth); }

    /** Takes the sample rate for the ramp and starts the width at startingWidth, with no ramp. */
    void prepare (const juce::dsp::ProcessSpec& spec, float startingWidth);

    void process (const juce::dsp::ProcessContextReplacing<float>& context);

    /** Starts the width at startingWidth, with no ramp. */
    void reset (float startingWidth);

private:

    ParameterRamp width;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoWidth)
};
} // namespace stm
