#pragma once

#include <vector>

/** The oversampler's four half-band filters, designed as the framework's oversampler designs them
    at maximum quality (its first stage's filters twice as steep), and each one's polyphase
    branches as the coefficients of their first-order allpass sections. The oversampler runs
    them; the dry path's filter derives its response from them.
*/
struct HalfBandDesign
{
    float normalisedTransitionWidth;
    float stopbandAmplitudeDb;

    static const HalfBandDesign firstUp, secondUp, secondDown, firstDown;

    /** The direct branch's sections, then the delayed branch's after its pure delay, z^-1 being
        the delay of the rate below the filter's. */
    struct Branches
    {
        std::vector<float> direct, delayed;
    };

    Branches designBranches() const;
};
