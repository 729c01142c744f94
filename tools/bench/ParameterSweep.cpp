#include "ParameterSweep.h"

namespace
{
// How far from its set value a moved parameter goes, as a share of its normalised range.
constexpr float sweepDistance = 0.05f;
} // namespace

std::vector<juce::AudioProcessorParameter*> ParameterSweep::everyContinuousParameter (juce::AudioProcessor& plugin)
{
    std::vector<juce::AudioProcessorParameter*> continuous;
    const auto* bypass = plugin.getBypassParameter();

    for (auto* parameter : plugin.getParameters())
        if (parameter != bypass && parameter->isAutomatable() && ! parameter->isDiscrete() && ! parameter->isBoolean()
            && ! parameter->isMetaParameter())
            continuous.push_back (parameter);

    return continuous;
}

ParameterSweep::ParameterSweep (std::vector<juce::AudioProcessorParameter*> parametersToMove)
{
    for (auto* parameter : parametersToMove)
    {
        const auto settled = parameter->getValue();
        moving.push_back ({ parameter, settled, settled > 0.5f ? settled - sweepDistance : settled + sweepDistance });
    }
}

void ParameterSweep::nextBlock()
{
    atAway = ! atAway;

    // setValue is what a host's automation calls: the plug-in hears it with its next block.
    for (const auto& entry : moving)
        entry.parameter->setValue (atAway ? entry.away : entry.settled);
}
