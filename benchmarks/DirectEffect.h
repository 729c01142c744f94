#pragma once

// The effect's processor called directly, for the hosted benchmark. That program links the
// framework with plug-in hosting, a copy of the framework that cannot sit beside the product's in
// one program; this library keeps the product's code and its framework to itself and shows only
// these functions.

#define VELMOR_DIRECT_EFFECT_API extern "C" __attribute__ ((visibility ("default")))

struct DirectEffect;

/** A processor prepared for the given rate, block size and channel count, with "saturation" and
    "oddEvenMix" at the given values and every other parameter at its default. */
VELMOR_DIRECT_EFFECT_API DirectEffect* directEffectCreate (double sampleRate, int blockSize, int numChannels,
                                                           float saturation, float oddEvenMix);

/** One call of the processor's processBlock on these channels, in place. */
VELMOR_DIRECT_EFFECT_API void directEffectProcess (DirectEffect* effect, float* const* channels, int numChannels, int numSamples);

VELMOR_DIRECT_EFFECT_API void directEffectDestroy (DirectEffect* effect);
