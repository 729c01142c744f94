#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Integrated loudness by ITU-R BS.1770-4, written out from the standard for the tests: the
    K-weighting filters, 400 ms blocks every 100 ms, the absolute gate at -70 LUFS and the
    relative gate 10 LU below. Left and right weigh 1; a mono signal counts twice (dual mono).
    Minus infinity when every block is gated out. */
double plainIntegratedLufs (const juce::AudioBuffer<float>& buffer, double sampleRate);
