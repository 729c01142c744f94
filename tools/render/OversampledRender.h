#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

struct soxr;

/** The effect's whole chain run at a multiple of the material's rate, for an offline render in
    which the stages after the curves (the glue above all) alias no more than the curves do.

    Each block is resampled up by libsoxr (very high quality, linear phase), run through a
    processor prepared at the higher rate, and resampled down again. The processor's own delay,
    whole samples at the higher rate, is cut there, so that its output lines up with the input
    exactly; what is left is the resamplers' buffering, which this unit turns into a fixed delay
    of whole samples at the base rate: each block comes out as long as it went in, late by
    getDelaySamples().
*/
class OversampledRender
{
public:
    /** The processor must be prepared at multiple times sampleRate, for blocks of multiple
        times blockSize, with its delay at that rate given. */
    OversampledRender (juce::AudioProcessor& processor, int processorDelay, int numChannels, double sampleRate, int multiple,
                       int blockSize);
    ~OversampledRender();

    /** How late every output sample is, at the base rate. */
    int getDelaySamples() const noexcept { return delaySamples; }

    /** One block of at most blockSize samples, in place. */
    void process (juce::AudioBuffer<float>& block);

private:
    struct Release
    {
        void operator() (soxr* resampler) const noexcept;
    };

    using Resampler = std::unique_ptr<soxr, Release>;

    static Resampler makeResampler (double inputRate, double outputRate, int numChannels);

    /** Feeds numSamples of every channel to the resampler and appends all it gives to output
        from its write position on. */
    void resample (soxr* resampler, const float* const* input, size_t numSamples, std::vector<std::vector<float>>& output);

    void runProcessor (size_t numSamples);

    juce::AudioProcessor& processor;
    const int channels, multiple, highRateBlockSize;
    int delaySamples = 0;
    int highRateToCut = 0;

    Resampler up, down;
    std::vector<std::vector<float>> highRate, baseRate; // the samples between the stages
    size_t baseRateRead = 0;                             // baseRate's samples before this are out
    juce::AudioBuffer<float> chunk;
    juce::MidiBuffer midi;

    JUCE_DECLARE_NON_COPYABLE (OversampledRender)
};
