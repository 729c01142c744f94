// A NaN or infinity from the host must not poison the chain: it counts as silence.
#include "dsp/NonFiniteGuard.h"
#include "robustness/RobustnessHelpers.h"
#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <tuple>

namespace
{
// Copies the bit pattern instead of converting the number: 0x3f800000 becomes 1.0f, where a cast
// would give 1065353216.0f.
float fromBits (juce::uint32 bits)
{
    float value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

// Lets results be compared as bits, since as floats -0 equals +0 and a NaN does not even equal
// itself.
juce::uint32 toBits (float value)
{
    juce::uint32 bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

// Runs the guard alone over a table of bit patterns. The boundary lies between neighbours:
// 0x7f7fffff must survive, while 0x7f800000, the next pattern up, must become zero.
TEST (NonFiniteGuardTest, replacesNaNAndInfinityByZeroAndKeepsEveryFiniteBitPattern)
{
    struct Case
    {
        juce::uint32 bits;
        juce::uint32 expected;
    };

    // Replacements must be +0 whatever the sign of the bad value, so -infinity may not turn into
    // -0.
    constexpr juce::uint32 positiveZero = 0x00000000;
    const Case cases[] {
        { 0x00000000, 0x00000000 }, // +0
        { 0x80000000, 0x80000000 }, // -0 stays negative zero
        { 0x00000001, 0x00000001 }, // smallest subnormal
        { 0x807fffff, 0x807fffff }, // largest negative subnormal
        { 0x00800000, 0x00800000 }, // smallest normal
        { 0x3f800000, 0x3f800000 }, // 1
        { 0xbf000000, 0xbf000000 }, // -0.5
        { 0x7f7fffff, 0x7f7fffff }, // largest finite
        { 0xff7fffff, 0xff7fffff }, // lowest finite
        { 0x7f800000, positiveZero }, // +infinity
        { 0xff800000, positiveZero }, // -infinity
        { 0x7fc00000, positiveZero }, // quiet NaN
        { 0xffc00000, positiveZero }, // negative quiet NaN
        { 0x7f800001, positiveZero }, // signalling NaN
        { 0x7fffffff, positiveZero }, // NaN with a full payload
    };

    constexpr auto numCases = std::size (cases);
    juce::AudioBuffer<float> buffer (2, static_cast<int> (numCases));

    // Each value on channel 0, reversed on channel 1, so position within a channel plays no part.
    for (size_t i = 0; i < numCases; ++i)
    {
        buffer.setSample (0, static_cast<int> (i), fromBits (cases[i].bits));
        // With 15 cases, case 0 sits at sample 0 on the left and at sample 14 on the right; the
        // check below mirrors the index in the same way.
        buffer.setSample (1, static_cast<int> (numCases - 1 - i), fromBits (cases[i].bits));
    }

    // The block refers to the buffer's own samples, so the results are read back from the buffer.
    stm::NonFiniteGuard::process (juce::dsp::AudioBlock<float> (buffer));

    for (size_t i = 0; i < numCases; ++i)
    {
        EXPECT_EQ (toBits (buffer.getSample (0, static_cast<int> (i))), cases[i].expected) << "case " << i;
        EXPECT_EQ (toBits (buffer.getSample (1, static_cast<int> (numCases - 1 - i))), cases[i].expected) << "case " << i;
    }
}

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
// One second of audio, which leaves a long stretch after the last bad sample, at 1519, for the
// recovery check.
constexpr int totalSamples = 48000;

// The name becomes the test's suffix, so it must be unique and made of characters that googletest
// accepts in test names.
struct BadInput
{
    const char* name;
    float value;
};

const BadInput badInputs[] {
    { "NaN", std::numeric_limits<float>::quiet_NaN() },
    { "plusInfinity", std::numeric_limits<float>::infinity() },
    { "minusInfinity", -std::numeric_limits<float>::infinity() },
};

class NonFiniteInputTest : public testing::TestWithParam<BadInput>
{
};

// The bad samples: a single one on the left, a burst on the right, both early in the run.
void overwriteBadSamples (juce::AudioBuffer<float>& buffer, float value)
{
    // Sample 785, inside the fourth block and away from its edges.
    buffer.setSample (0, 3 * blockSize + 17, value);

    // Samples 1480 to 1519, all within the sixth block, which spans 1280 to 1535.
    for (int i = 0; i < 40; ++i)
        buffer.setSample (1, 5 * blockSize + 200 + i, value);
}

// The reference run has plain zeros at the very positions of the bad samples. Identical bits over
// the whole second mean that a bad sample leaves no trace in its own block, in later ones or on
// the other channel.
TEST_P (NonFiniteInputTest, badSamplesSoundAsSilenceAndTheOutputRecovers)
{
    TindleSaturatorAudioProcessor withBadSamples, withSilence;

    for (auto* processor : { &withBadSamples, &withSilence })
    {
        robustness::setColouredSound (*processor);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    auto bad = robustness::makeStereoSignal (totalSamples, sampleRate);
    auto silenced = bad;
    overwriteBadSamples (bad, GetParam().value);
    overwriteBadSamples (silenced, 0.0f);

    testing_support::processInBlocks (withBadSamples, bad, blockSize);
    testing_support::processInBlocks (withSilence, silenced, blockSize);

    // Needed beside the bit comparison, which would also pass if both outputs held the same NaN.
    EXPECT_TRUE (robustness::allFinite (bad));
    EXPECT_TRUE (robustness::bitIdentical (bad, silenced));

    // Still sounding at the end: the filters and envelopes came back.
    const auto tailStart = totalSamples - 4800;
    EXPECT_GT (bad.getRMSLevel (0, tailStart, 4800), 0.05f);
    EXPECT_GT (bad.getRMSLevel (1, tailStart, 4800), 0.05f);
}

INSTANTIATE_TEST_SUITE_P (Values, NonFiniteInputTest, testing::ValuesIn (badInputs),
                          [] (const testing::TestParamInfo<BadInput>& testInfo) { return std::string (testInfo.param.name); });

// Every way a host hands a parameter a value, each with a NaN or a text that is not a number.
struct HostValue
{
    const char* what;
    // True for the text routes, which are tried on AudioParameterFloat parameters only; the other
    // routes go to every parameter.
    bool floatsOnly;
    // Yields the normalised value that is then sent to the parameter, so a text or a real value is
    // first converted by the parameter itself.
    std::function<float (juce::RangedAudioParameter&)> normalisedValue;
};

const HostValue nonNumbers[] {
    { "NaN normalised value", false, [] (auto&) { return std::numeric_limits<float>::quiet_NaN(); } },
    { "negative NaN normalised value", false, [] (auto&) { return -std::numeric_limits<float>::quiet_NaN(); } },
    { "NaN real value", false, [] (auto& parameter) { return parameter.convertTo0to1 (std::numeric_limits<float>::quiet_NaN()); } },
    { "text nan", true, [] (auto& parameter) { return parameter.getValueForText ("nan"); } },
    { "text -nan", true, [] (auto& parameter) { return parameter.getValueForText ("-nan"); } },
    { "text inf", true, [] (auto& parameter) { return parameter.getValueForText ("inf"); } },
    { "text 1e999", true, [] (auto& parameter) { return parameter.getValueForText ("1e999"); } },
    { "text abc", true, [] (auto& parameter) { return parameter.getValueForText ("abc"); } },
    { "empty text", true, [] (auto& parameter) { return parameter.getValueForText (""); } },
};

// Lists two numbers per parameter, the normalised value the host sees and the value held by apvts,
// so a change to only one of them shows up too. Each parameter must be a RangedAudioParameter, as
// the cast result is used directly.
std::vector<float> rawValues (TindleSaturatorAudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
    {
        values.push_back (parameter->getValue());
        values.push_back (processor.apvts.getRawParameterValue (dynamic_cast<juce::RangedAudioParameter*> (parameter)->paramID)->load());
    }
    return values;
}

// The coloured settings do not touch moreControl, so it is set to 0 here for both processors.
void setColouredSoundWithMoreControlOff (TindleSaturatorAudioProcessor& processor)
{
    robustness::setColouredSound (processor);
    testing_support::setParameter (processor, "moreControl", 0.0f);
}

// Each route starts with a fresh pair of processors, so an effect of one route cannot carry over
// to the next. Parameter values are compared first, then the sound.
TEST (NonFiniteParameterTest, aValueThatIsNotANumberLeavesEveryParameterAndTheSoundAsTheyWere)
{
    for (const auto& route : nonNumbers)
    {
        SCOPED_TRACE (route.what);
        TindleSaturatorAudioProcessor processor, reference;
        setColouredSoundWithMoreControlOff (processor);
        setColouredSoundWithMoreControlOff (reference);

        for (auto* parameter : processor.getParameters())
        {
            auto& ranged = *dynamic_cast<juce::RangedAudioParameter*> (parameter);
            const auto isFloat = dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr;
            if (isFloat || ! route.floatsOnly)
                ranged.setValueNotifyingHost (route.normalisedValue (ranged));
        }

        // The lists are compared as floats, so a NaN that got stored fails the check, even against
        // another NaN.
        EXPECT_EQ (rawValues (processor), rawValues (reference));

        auto output = robustness::makeStereoSignal (4096, sampleRate);
        auto expected = output;
        // Prepared only after the values were sent, so both processors start playing from their
        // final settings.
        processor.prepareToPlay (sampleRate, blockSize);
        reference.prepareToPlay (sampleRate, blockSize);
        testing_support::processInBlocks (processor, output, blockSize);
        testing_support::processInBlocks (reference, expected, blockSize);
        EXPECT_TRUE (robustness::bitIdentical (output, expected));
    }
}

// Unlike the test above, no parameter has been set before, so the only values to fall back on are
// the defaults of the untouched processor.
TEST (NonFiniteParameterTest, aNaNBeforeAnyValidValueLeavesTheDefault)
{
    TindleSaturatorAudioProcessor fresh, untouched;

    for (auto* parameter : fresh.getParameters())
        parameter->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());

    EXPECT_EQ (rawValues (fresh), rawValues (untouched));
}

// Each text goes to a normalised value, into the parameter and back out as a real value. Leading
// spaces and a trailing unit are ignored, so " -3.5 dB" gives -3.5, and "99" for the output ends
// at 24.
TEST (NonFiniteParameterTest, textsStillSetTheNumberTheyStartWith)
{
    const std::tuple<const char*, const char*, float> cases[] {
        { "mix", "0.25", 0.25f }, { "tone", " -3.5 dB", -3.5f }, { "width", "1e0", 1.0f }, { "lowPassFreq", "640", 640.0f },
        { "output", "99", 24.0f },
    };

    TindleSaturatorAudioProcessor processor;
    for (const auto& [id, text, expected] : cases)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->getValueForText (text));
        // The trip through the normalised range can round, so the comparison allows a few units in
        // the last place.
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (id)->load(), expected) << id << " " << text;
    }
}
} // namespace
