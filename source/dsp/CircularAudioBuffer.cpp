/*
 * Sizes and zeroes the ring storage, so positions not yet written read as silence.
 */
#include "dsp/CircularAudioBuffer.h"

void CircularAudioBuffer::resize (int numSamples, int numChannels)
{
    if (numSamples != buffer.getNumSamples() || numChannels != buffer.getNumChannels())
        buffer.setSize (numChannels, numSamples);

    buffer.clear();
    writeIndex = 0;
}
