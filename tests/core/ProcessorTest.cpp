/*
 * Drives the whole processor the way a host does: questions before playback, bus layout checks,
 * prepareToPlay, then processBlock on consecutive blocks. Where audio is rendered, parameters are
 * set first and the processor is prepared next. Each render gets a new processor, so neither
 * parameters nor filter memory carry over, and results can be compared exactly instead of within a
 * tolerance.
 */
#include "core/ParamIDs.h"
#include "core/TindleSaturatorAudioProcessor.h"
#include "dsp/SaturationMode.h"
#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using testing_support::setParameter;

TEST (ProcessorTest, answersHostQuestionsBeforeBeingPrepared)
{
    // prepareToPlay is not called here: hosts that scan plug-ins ask such questions without
    // starting audio.
    TindleSaturatorAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "VELMOR");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), juce::String());
    // Null tells the host that the processor offers no bypass parameter of its own.
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
}

TEST (ProcessorTest, programChangesHaveNoEffect)
{
    TindleSaturatorAudioProcessor processor;
    // Moved away from its default of 0, so a program change that reset parameters would be
    // noticed.
    setParameter (processor, ParamIDs::saturation, 0.6f);

    processor.setCurrentProgram (0);
    processor.changeProgramName (0, "renamed");

    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), juce::String());
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (ParamIDs::saturation)->load(), 0.6f);
}

TEST (ProcessorTest, busesAreNamedAndStereoByDefault)
{
    TindleSaturatorAudioProcessor processor;

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabledByDefault());
}

TEST (ProcessorTest, acceptsOnlyMatchingMonoOrStereoLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set input, output;
        bool accepted;
    };
    const Case cases[] {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::stereo(), Set::create5point1(), false },
        { Set::disabled(), Set::stereo(), false },
    };

    TindleSaturatorAudioProcessor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        // This asks whether a layout would be accepted without applying it, so one processor can
        // serve the whole table.
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }
}

TEST (ProcessorTest, reportsNoLatencyAfterPreparingAtAnySampleRate)
{
    TindleSaturatorAudioProcessor processor;

    // One processor is prepared repeatedly, so a latency left over from an earlier rate would show
    // up as well.
    for (const auto rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
    {
        processor.prepareToPlay (rate, 512);
        EXPECT_EQ (processor.getLatencySamples(), 0) << rate;
    }
}

TEST (ProcessorTest, ignoresMidi)
{
    constexpr int blockSize = 256;
    const auto sine = testing_support::makeSine (440.0, 48000.0, blockSize, 0.5f);

    // Builds a new processor per render, so both start from the same state and the outputs can be
    // required to match exactly.
    auto render = [&] (bool withMidi)
    {
        TindleSaturatorAudioProcessor processor;
        setParameter (processor, ParamIDs::saturation, 0.8f);
        processor.prepareToPlay (48000.0, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int channel = 0; channel < 2; ++channel)
            buffer.copyFrom (channel, 0, sine.data(), blockSize);

        juce::MidiBuffer midi;
        // Sample 10 lies inside the 256-sample block, so the note is part of what processBlock
        // receives.
        if (withMidi)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.9f), 10);

        processor.processBlock (buffer, midi);
        return buffer;
    };

    const auto plain = render (false);
    const auto withMidi = render (true);
    for (int i = 0; i < blockSize; ++i)
        ASSERT_EQ (plain.getSample (0, i), withMidi.getSample (0, i)) << i;
}

TEST (ProcessorTest, silenceStaysSilentInEveryMode)
{
    // Runs through the modes by index. Saturation, odd/even mix, analog and tone sit at their
    // maxima, so an offset or noise added by a stage would show as a magnitude above zero.
    for (int mode = 0; mode < numSaturationModes; ++mode)
    {
        TindleSaturatorAudioProcessor processor;
        setParameter (processor, ParamIDs::saturationMode, static_cast<float> (mode));
        setParameter (processor, ParamIDs::saturation, 1.0f);
        setParameter (processor, ParamIDs::oddEvenMix, 1.0f);
        setParameter (processor, ParamIDs::analog, 1.0f);
        setParameter (processor, ParamIDs::tone, 12.0f);
        processor.prepareToPlay (48000.0, 512);

        juce::AudioBuffer<float> buffer (2, 4096);
        buffer.clear();
        testing_support::processInBlocks (processor, buffer, 512);

        EXPECT_EQ (buffer.getMagnitude (0, buffer.getNumSamples()), 0.0f) << "mode " << mode;
    }
}

// A block runs with denormals off whatever the host's thread runs with (a filter's state decaying
// through the denormal range costs many times a normal sample), and the host's own setting is
// the same afterwards.
TEST (ProcessorTest, processesWithDenormalsOffAndLeavesTheHostsSettingAsItWas)
{
    // The setting belongs to the thread, which later tests can share, so it is remembered here and
    // put back on each pass.
    const auto threadHadDenormalsOff = juce::FloatVectorOperations::areDenormalsDisabled();

    // Both starting states are needed: false catches a processor that leaves denormals off, true
    // catches one that switches them back on regardless.
    for (const auto hostHasDenormalsOff : { false, true })
    {
        TindleSaturatorAudioProcessor processor;
        setParameter (processor, ParamIDs::saturation, 0.5f);
        setParameter (processor, ParamIDs::oddEvenMix, 0.5f);
        processor.prepareToPlay (48000.0, 512);

        // Input wholly in the denormal range: only a block run with denormals on passes any of it.
        auto buffer = testing_support::makeNoise (2, 4096, 1.0f);
        // min() is the smallest normal float, about 1.18e-38, so half of it takes noise of
        // magnitude up to 1 below the normal range.
        buffer.applyGain (std::numeric_limits<float>::min() / 2.0f);

        juce::FloatVectorOperations::disableDenormalisedNumberSupport (hostHasDenormalsOff);
        testing_support::processInBlocks (processor, buffer, 512);
        // Read before the thread's own setting is restored, or the check would see the restored
        // value. Restoring comes before the assertions because a failing ASSERT leaves the
        // function at once.
        const auto hostSettingAfter = juce::FloatVectorOperations::areDenormalsDisabled();
        juce::FloatVectorOperations::disableDenormalisedNumberSupport (threadHadDenormalsOff);

        EXPECT_EQ (hostSettingAfter, hostHasDenormalsOff);

        // Zeros and normal values both pass; a single subnormal sample fails.
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_NE (std::fpclassify (buffer.getSample (channel, i)), FP_SUBNORMAL)
                    << "host has denormals " << (hostHasDenormalsOff ? "off" : "on") << ", channel " << channel << ", sample " << i;
    }
}
