#pragma once

#include "dsp/CircularAudioBuffer.h"

#include <juce_dsp/juce_dsp.h>

namespace stm
{
/** A whole-sample delay line over a fixed ring, used to line the dry path up with the wet one. */
class DelaySimple : public juce::dsp::ProcessorBase
{
public:
    DelaySimple() = default;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override;

    /** The delay in samples; must stay below the ring length. */
    int delaySamples = 0;

    const int ringLength = 1000;

private:
    CircularAudioBuffer ring;
};
} // namespace stm
