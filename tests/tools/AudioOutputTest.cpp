// The renderer's writer: a WAV takes the RF64 header exactly where a RIFF header's 32-bit sizes
// would no longer count the file, and such a file reads back whole.

#include "AudioOutput.h"
#include "OutputFile.h"
#include "RenderToolRunner.h"

#include <gtest/gtest.h>

namespace
{
constexpr juce::int64 fourGiB = juce::int64 (1) << 32;

struct SizeCase
{
    const char* name;
    juce::int64 audioBytes;
    bool rf64;
};

// A RIFF size counts everything after its own eight bytes: the audio, its chunk header and
// the format chunks, which the writer keeps within 4 KiB.
const SizeCase sizes[] = {
    { "empty", 0, false },
    { "oneGiB", fourGiB / 4, false },
    { "roomForTheLargestHeader", fourGiB - 1 - 4096, false },
    { "oneByteMore", fourGiB - 4096, true },
    // Half as much 16-bit input written as 32-bit float: the size that once wrapped round.
    { "twiceAlmostTwoGiB", 2 * ((juce::int64 (1) << 31) - 8), true },
    { "exactlyFourGiB", fourGiB, true },
    { "beyond", 3 * fourGiB, true },
};

TEST (AudioOutput, takesTheRf64HeaderWhereRiffSizesWouldOverflow)
{
    for (const auto& size : sizes)
        EXPECT_EQ (AudioOutput::needsRf64 (size.audioBytes), size.rf64) << size.name;
}

TEST (AudioOutput, anAiffTooLargeForItsSizesIsRefusedBeforeItIsWritten)
{
    AudioOutput::Format format { "AIFF", 2, 44100.0, 32, fourGiB / 8 };
    EXPECT_TRUE (AudioOutput::checkSize (format).contains ("more than an AIFF file can"));

    format.frames = fourGiB / 16;
    EXPECT_TRUE (AudioOutput::checkSize (format).isEmpty());

    format.name = "WAV";
    format.frames = fourGiB;
    EXPECT_TRUE (AudioOutput::checkSize (format).isEmpty());
}

TEST (AudioOutput, aFileWithTheRf64HeaderReadsBackWhole)
{
    const auto folder = juce::File::createTempFile ("audio-output");
    ASSERT_TRUE (folder.createDirectory());
    const auto target = folder.getChildFile ("large.wav");
    const auto signal = render_tool::makeSignal (2, 5000, 4);

    {
        // Announced as more than 4 GiB, so the header is RF64; the sizes are set to what was
        // written when the file is finished.
        OutputFile file (target.getFullPathName().toStdString());
        AudioOutput writer (file, { "WAV", 2, 48000.0, 32, fourGiB });
        writer.write (signal);
        writer.finish();
        file.finish();
        file.commit();
    }

    juce::MemoryBlock bytes;
    ASSERT_TRUE (target.loadFileAsData (bytes));
    EXPECT_EQ (juce::String (static_cast<const char*> (bytes.getData()), 4), "RF64");

    const auto readBack = render_tool::readAudio (target);
    ASSERT_EQ (readBack.buffer.getNumSamples(), 5000);
    EXPECT_TRUE (readBack.isFloat);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 5000; ++i)
            ASSERT_EQ (readBack.buffer.getSample (channel, i), signal.getSample (channel, i)) << channel << ":" << i;

    folder.deleteRecursively();
}
TEST (AudioOutput, theSameAudioWrittenAtAnotherTimeGivesTheSameBytes)
{
    const auto folder = juce::File::createTempFile ("audio-output");
    ASSERT_TRUE (folder.createDirectory());
    const auto signal = render_tool::makeSignal (2, 2000, 5);

    // Float, where a writer adds a peak chunk, in each format that has one.
    for (const auto* name : { "WAV", "AIFF" })
    {
        SCOPED_TRACE (name);
        juce::MemoryBlock written[2];

        for (auto& bytes : written)
        {
            const auto target = folder.getChildFile (juce::String ("out.") + (juce::String (name) == "WAV" ? "wav" : "aiff"));

            {
                OutputFile file (target.getFullPathName().toStdString());
                AudioOutput writer (file, { name, 2, 48000.0, 32, signal.getNumSamples() });
                writer.write (signal);
                writer.finish();
                file.finish();
                file.commit();
            }

            ASSERT_TRUE (target.loadFileAsData (bytes));

            // The clock moves on by more than the one-second steps a file's timestamp counts in.
            juce::Thread::sleep (1100);
        }

        EXPECT_GT (written[0].getSize(), static_cast<size_t> (2000 * 2 * 4));
        EXPECT_TRUE (written[0] == written[1]);
    }

    folder.deleteRecursively();
}
} // namespace
