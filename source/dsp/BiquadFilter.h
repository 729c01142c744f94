#pragma once

#include <juce_dsp/juce_dsp.h>
#include <xsimd/xsimd.hpp>

#include <array>
#include <vector>

namespace stm
{
/** A second-order IIR filter over every channel of a block: the framework's IIR filter (its
    coefficient normalisation and its transposed direct form, sample for sample), with the two
    channels of each pair in the lanes of one register, so that one instruction advances both
    recursions.
*/
class BiquadFilter : public juce::dsp::ProcessorBase
{
public:
    using Lanes = xsimd::make_sized_batch_t<float, 4>;

private:
    struct State
    {
        float v1 = 0.0f, v2 = 0.0f;
    };

    struct LaneCoefficients
    {
        Lanes b0, b1, b2, a1, a2;
    };

    // One sample of the framework's transposed direct form II, in its order of operations, in
    // every lane.
    static Lanes step (Lanes input, const LaneCoefficients& c, Lanes& v1, Lanes& v2) noexcept
    {
        const auto output = (input * c.b0) + v1;
        v1 = (input * c.b1) - (output * c.a1) + v2;
        v2 = (input * c.b2) - (output * c.a2);
        return output;
    }

    LaneCoefficients laneCoefficients() const noexcept;

public:
    /** The filter's recursion on a stereo block one sample at a time, for a stage that runs it
        inside a per-sample loop of its own so that the two chains of dependent steps overlap:
        each output is the one process gives. Takes the state of channels 0 and 1 when made;
        finish hands it back, flushed as process leaves it. A copy steps on from where the
        original is, so that a loop can keep its state in registers and hand it back. */
    class PairSteps
    {
    public:
        explicit PairSteps (BiquadFilter& filter) noexcept;

        /** One sample in the lanes [left, right, left, right]; returns the output in the same lanes. */
        Lanes operator() (Lanes input) noexcept { return step (input, coefficients, v1, v2); }

        void finish() noexcept;

    private:
        BiquadFilter* filter;
        LaneCoefficients coefficients;
        Lanes v1, v2;
    };

    BiquadFilter() = default;

    /** Takes b0, b1, b2, a0, a1, a2 as the framework's array designs return them. Never allocates. */
    void setCoefficients (const std::array<float, 6>& design) noexcept;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override;

    /** Whether a block of numChannels can run through PairSteps instead of process: a stereo
        block, while the filter changes samples at all. */
    bool stepsAsPair (size_t numChannels) const noexcept;

private:
    /** True while the filter would return every sample unchanged, as a flat shelf at rest does. */
    bool passesThroughUnchanged() const noexcept;

    void flushStates() noexcept;

    template <size_t numChannels>
    void processChannels (float* const* channels, State* channelStates, size_t numSamples) const noexcept;

    // Normalised by the framework's own coefficient object; its storage is reserved when constructed.
    juce::dsp::IIR::Coefficients<float> coefficients { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
    std::vector<State> states;
};
} // namespace stm
