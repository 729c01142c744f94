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

    // As a host's automation moves it: a hosted plug-in hears it with its next block, and a
    // processor's own parameter state hears it through its listeners, as from its editor.
    for (const auto& entry : moving)
        entry.parameter->setValueNotifyingHost (atAway ? entry.away : entry.settled);
}
