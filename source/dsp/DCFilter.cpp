#include "dsp/DCFilter.h"

namespace stm
{
DCFilter::DCFilter()
    : filter (new juce::dsp::IIR::Coefficients<float>())
{
}

void DCFilter::prepare (const juce::dsp::ProcessSpec& spec)
{
    *filter.state = *juce::dsp::IIR::Coefficients<float>::makeFirstOrderHighPass (spec.sampleRate, cutoffHz);
    filter.prepare (spec);
}

void DCFilter::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    filter.process (context);
}

void DCFilter::reset()
{
    filter.reset();
}
} // namespace stm
