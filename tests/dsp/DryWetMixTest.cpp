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
} // namespace

TEST (DryWetMixTest, matchesItsPerSampleFormSteadyAndRamping)
{
    for (const int numChannels : { 1, 2 })
    {
        SCOPED_TRACE (testing::Message() << numChannels << " channels");
        stm::DryWetMix mix;
        const Stage stage { [&] (int channels) { mix.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), static_cast<juce::uint32> (channels) }); },
                            [&] (float wet) { mix.setWetProportion (wet); },
                            [&] (Block& block, const Block& dry) { mix.process (dry, Context (block)); } };

        EXPECT_LE (largestDifferenceFromPlainForm (stage, plainMix, 1.0f, 0.3f, numChannels), roundingTolerance);
    }
}

TEST (DryWetMixTest, resetJumpsToTheTargetWithoutARamp)
{
    // Left: wet 0.9, dry 0.1; right: wet 0.1, dry 0.9. The wet pair has mid 0.5, side 0.4.
    stm::DryWetMix stage;
    stage.setWetProportion (1.0f);
    stage.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 2 });
    stage.setWetProportion (0.0f);
    stage.reset();

    juce::AudioBuffer<float> wet (2, 1), dry (2, 1);
    wet.setSample (0, 0, 0.9f);
    wet.setSample (1, 0, 0.1f);
    dry.setSample (0, 0, 0.1f);
    dry.setSample (1, 0, 0.9f);
    Block block (wet);
    stage.process (Block (dry), Context (block));

    EXPECT_NEAR (wet.getSample (0, 0), 0.1f, 1.0e-6f);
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
        mix.setWetProportion (c.start);
        mix.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 2 });
        mix.setWetProportion (c.target);

        EXPECT_EQ (mix.hearsDry(), c.hearsDry);
    }
}

