#include "dsp/DryWetMix.h"

#include "dsp/RampSchedule.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ramp_schedule;

namespace
{
// One sample at a time, with a smoother value per sample: the plain form.
void plainMix (juce::dsp::AudioBlock<float>& block, const juce::dsp::AudioBlock<float>& dry, Smoother& smoother)
{
    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        const auto wet = smoother.getNextValue();

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
            block.setSample (static_cast<int> (channel), static_cast<int> (i),
                             (1.0f - wet) * dry.getSample (static_cast<int> (channel), static_cast<int> (i))
                                 + wet * block.getSample (static_cast<int> (channel), static_cast<int> (i)));
    }
}

Stage stageOf (stm::DryWetMix& mix)
{
    // The lambdas outlive this call: they hold the unit by its address.
    auto* unit = &mix;
    return { [unit] (int channels, float start) { unit->prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), static_cast<juce::uint32> (channels) }, start); },
             [unit] (float wet) { unit->setWetProportion (wet); },
             [unit] (Block& block, const Block& dry) { unit->process (dry, Context (block)); },
             [unit] (float start) { unit->reset (start); } };
}
} // namespace

TEST (DryWetMixTest, matchesItsPerSampleFormSteadyAndRamping)
{
    for (const int numChannels : { 1, 2 })
    {
        SCOPED_TRACE (testing::Message() << numChannels << " channels");
        stm::DryWetMix mix;
        EXPECT_LE (largestDifferenceFromPlainForm (stageOf (mix), plainMix, 1.0f, 0.3f, numChannels), roundingTolerance);
    }
}

TEST (DryWetMixTest, resetJumpsToTheTargetWithoutARamp)
{
    // Fully dry at once: the left channel's dry sample.
    stm::DryWetMix mix;
    EXPECT_NEAR (leftAfterReset (stageOf (mix), 1.0f, 0.0f), 0.1f, 1.0e-6f);
}

TEST (DryWetMixTest, mixHearsDryUnlessFullyWetAndSettled)
{
    struct Case
    {
        float start, target;
        bool hearsDry;
    };
    const Case cases[] { { 1.0f, 1.0f, false }, { 0.0f, 0.0f, true }, { 0.99f, 0.99f, true }, { 0.5f, 1.0f, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.start << " to " << c.target);
        stm::DryWetMix mix;
        mix.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 2 }, c.start);
        mix.setWetProportion (c.target);

        EXPECT_EQ (mix.hearsDry(), c.hearsDry);
    }
}

