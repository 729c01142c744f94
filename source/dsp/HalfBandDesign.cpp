#include "dsp/HalfBandDesign.h"

#include <juce_dsp/juce_dsp.h>

const HalfBandDesign HalfBandDesign::firstUp { 0.10f * 0.5f, -90.0f };
const HalfBandDesign HalfBandDesign::secondUp { 0.10f, -80.0f };
const HalfBandDesign HalfBandDesign::secondDown { 0.12f, -65.0f };
const HalfBandDesign HalfBandDesign::firstDown { 0.12f * 0.5f, -75.0f };

HalfBandDesign::Branches HalfBandDesign::designBranches() const
{
    const auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (normalisedTransitionWidth,
                                                                                                         stopbandAmplitudeDb);
    Branches branches;

    for (int i = 0; i < structure.directPath.size(); ++i)
        branches.direct.push_back (structure.directPath.getObjectPointer (i)->coefficients[0]);

    // The delayed path starts with its pure delay.
    for (int i = 1; i < structure.delayedPath.size(); ++i)
        branches.delayed.push_back (structure.delayedPath.getObjectPointer (i)->coefficients[0]);

    return branches;
}
