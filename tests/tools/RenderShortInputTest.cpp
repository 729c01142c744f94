// An input whose header claims more audio than the file holds: the renderer renders what is
// there, no more, says so, and fails unless told to accept it.

#include "RenderToolRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{
struct Case
{
    const char* name;
    const char* extension;
    int bits;
    int framesWritten;  // what the header announces
    int framesKept;     // what the file is cut to
    bool claimsBillions;  // the header's length set to billions of frames as well
    bool accept;
    int exitCode;
};

const Case cases[] = {
    { "wavCutInHalf", "wav", 32, 24000, 12000, false, false, 1 },
    { "wavCutInHalfAccepted", "wav", 32, 24000, 12000, false, true, 0 },
    { "wavClaimingBillionsOfFrames", "wav", 16, 4000, 4000, true, false, 1 },
    { "aiffCutShort", "aiff", 24, 9000, 5000, false, false, 1 },
    { "flacClaimingBillionsOfFrames", "flac", 16, 9000, 9000, true, false, 1 },
    { "honestWav", "wav", 16, 3000, 3000, false, false, 0 },
};

// Makes the header announce billions of frames: a WAV's data chunk size, or a FLAC's total
// sample count (the low 36 bits of the 64 that follow the frame sizes in its stream info,
// whose last four bytes are the count's low 32 bits).
void claimBillions (juce::MemoryBlock& file, const juce::String& extension)
{
    auto* const bytes = static_cast<char*> (file.getData());

    if (extension == "flac")
    {
        ASSERT_EQ (std::memcmp (bytes, "fLaC", 4), 0);
        const auto count = juce::ByteOrder::swapIfLittleEndian (0x7fffff00u);
        std::memcpy (bytes + 22, &count, sizeof (count));
        return;
    }

    const juce::String chunkName ("data");
    auto* const data = std::search (bytes, bytes + file.getSize(), chunkName.toRawUTF8(), chunkName.toRawUTF8() + 4);
    ASSERT_NE (data, bytes + file.getSize());
    const auto littleEndian = juce::ByteOrder::swapIfBigEndian (0xfffffff0u);
    std::memcpy (data + 4, &littleEndian, sizeof (littleEndian));
}

TEST (RenderShortInput, rendersWhatIsThereSaysSoAndFailsUnlessAccepted)
{
    const auto folder = juce::File::createTempFile ("render-short");
    ASSERT_TRUE (folder.createDirectory());

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        const auto name = juce::String (testCase.name);
        const auto channels = 2;
        const auto signal = render_tool::makeSignal (channels, testCase.framesWritten, 5);

        // The same audio, once with a header that tells the truth about what is kept.
        const auto liar = folder.getChildFile (name + "." + testCase.extension);
        const auto honest = folder.getChildFile (name + "-honest." + testCase.extension);
        render_tool::writeAudio (liar, signal, 44100.0, testCase.bits);
        juce::AudioBuffer<float> kept (channels, testCase.framesKept);

        for (int channel = 0; channel < channels; ++channel)
            kept.copyFrom (channel, 0, signal, channel, 0, testCase.framesKept);

        render_tool::writeAudio (honest, kept, 44100.0, testCase.bits);

        juce::MemoryBlock bytes;
        ASSERT_TRUE (liar.loadFileAsData (bytes));
        const auto bytesPerFrame = static_cast<size_t> (channels * testCase.bits / 8);
        bytes.setSize (bytes.getSize() - bytesPerFrame * static_cast<size_t> (testCase.framesWritten - testCase.framesKept));

        if (testCase.claimsBillions)
            claimBillions (bytes, testCase.extension);

        ASSERT_TRUE (liar.replaceWithData (bytes.getData(), bytes.getSize()));

        const auto output = folder.getChildFile (name + "-out.wav");
        const auto expected = folder.getChildFile (name + "-expected.wav");
        juce::StringArray arguments { liar.getFullPathName(), "-o", output.getFullPathName(), "--bits", "32f" };

        if (testCase.accept)
            arguments.add ("--accept-short-input");

        // Rendering what the header claims would write gigabytes.
        const auto result = render_tool::runWithFileSizeLimit (16 * 1024 * 1024, arguments);
        EXPECT_EQ (result.exitCode, testCase.exitCode) << result.output;

        const auto isShort = testCase.framesKept < testCase.framesWritten || testCase.claimsBillions;
        EXPECT_EQ (result.output.contains (liar.getFullPathName() + " is shorter than its header claims: "
                                           + juce::String (testCase.framesKept) + " of "),
                   isShort)
            << result.output;
        EXPECT_EQ (result.output.contains ("--accept-short-input"), isShort && ! testCase.accept) << result.output;

        ASSERT_EQ (render_tool::run ({ honest.getFullPathName(), "-o", expected.getFullPathName(), "--bits", "32f" }).exitCode, 0);
        const auto rendered = render_tool::readAudio (output).buffer;
        const auto reference = render_tool::readAudio (expected).buffer;
        ASSERT_EQ (rendered.getNumSamples(), testCase.framesKept);
        ASSERT_EQ (reference.getNumSamples(), testCase.framesKept);

        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < testCase.framesKept; ++i)
                ASSERT_EQ (rendered.getSample (channel, i), reference.getSample (channel, i)) << channel << ":" << i;
    }

    folder.deleteRecursively();
}
} // namespace
