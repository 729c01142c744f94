// Real-world input files as users hand them to the renderer: each is either rendered whole and
// exactly, or refused with one line saying what is wrong with it, exit code 1 and no output.

#include "RenderToolRunner.h"
#include "support/TemporaryFolderTest.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
constexpr int fileFault = 1;
constexpr int sampleRate = 44100;
constexpr int oneSecond = sampleRate;

void appendLittleEndian (juce::MemoryOutputStream& out, juce::uint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.writeByte (static_cast<char> ((value >> (8 * i)) & 0xff));
}

struct Chunk
{
    juce::String id;
    juce::MemoryBlock body;
    bool padded = true;            // an odd-sized body followed by its pad byte
    juce::uint32 statedSize = 0;   // 0: the body's own size
};

juce::MemoryBlock riffWave (const std::vector<Chunk>& chunks)
{
    juce::MemoryOutputStream body;
    body.write ("WAVE", 4);

    for (const auto& chunk : chunks)
    {
        body.write (chunk.id.toRawUTF8(), 4);
        appendLittleEndian (body, chunk.statedSize != 0 ? chunk.statedSize : static_cast<juce::uint32> (chunk.body.getSize()), 4);
        body << chunk.body;

        if (chunk.padded && chunk.body.getSize() % 2 != 0)
            body.writeByte (0);
    }

    juce::MemoryOutputStream file;
    file.write ("RIFF", 4);
    appendLittleEndian (file, static_cast<juce::uint32> (body.getDataSize()), 4);
    file << body.getMemoryBlock();
    return file.getMemoryBlock();
}

juce::MemoryBlock formatChunk (int channels, int extraBytes = 0)
{
    juce::MemoryOutputStream fmt;
    appendLittleEndian (fmt, 1, 2); // integer PCM
    appendLittleEndian (fmt, static_cast<juce::uint32> (channels), 2);
    appendLittleEndian (fmt, sampleRate, 4);
    appendLittleEndian (fmt, static_cast<juce::uint32> (sampleRate) * static_cast<juce::uint32> (channels) * 2, 4);
    appendLittleEndian (fmt, static_cast<juce::uint32> (channels * 2), 2);
    appendLittleEndian (fmt, 16, 2);

    for (int i = 0; i < extraBytes; ++i)
        fmt.writeByte (0);

    return fmt.getMemoryBlock();
}

// One second of stereo 16-bit audio: a sine under noise, different in each channel.
juce::MemoryBlock audioChunk()
{
    const auto signal = render_tool::makeSignal (2, oneSecond, 7);
    juce::MemoryOutputStream data;

    for (int i = 0; i < oneSecond; ++i)
        for (int channel = 0; channel < 2; ++channel)
            appendLittleEndian (data, static_cast<juce::uint32> (static_cast<juce::int16> (juce::roundToInt (signal.getSample (channel, i) * 32000.0f))), 2);

    return data.getMemoryBlock();
}

juce::MemoryBlock text (const char* characters)
{
    return { characters, std::strlen (characters) };
}

// A LIST chunk that says it runs on for ten megabytes the file does not have.
Chunk listRunningPastTheEnd()
{
    return { "LIST", text ("INFOISFT"), true, 10 * 1024 * 1024 };
}

// An AIFF whose samples are a single bit each, which no reader of the renderer decodes.
juce::MemoryBlock oneBitAiff()
{
    juce::MemoryOutputStream common;
    common.writeShortBigEndian (1);
    common.writeIntBigEndian (oneSecond);
    common.writeShortBigEndian (1);
    const char rate[10] = { 0x40, 0x0e, static_cast<char> (0xac), 0x44, 0, 0, 0, 0, 0, 0 }; // 44100 as an 80-bit float
    common.write (rate, sizeof (rate));

    juce::MemoryOutputStream file;
    file.write ("FORM", 4);
    file.writeIntBigEndian (4 + 8 + 18 + 8 + 8 + oneSecond / 8);
    file.write ("AIFFCOMM", 8);
    file.writeIntBigEndian (18);
    file << common.getMemoryBlock();
    file.write ("SSND", 4);
    file.writeIntBigEndian (8 + oneSecond / 8);
    file.writeIntBigEndian (0);
    file.writeIntBigEndian (0);

    for (int i = 0; i < oneSecond / 8; ++i)
        file.writeByte (0x55);

    return file.getMemoryBlock();
}

class RenderInputFilesTest : public testing_support::TemporaryFolderTest
{
protected:
    RenderInputFilesTest() : TemporaryFolderTest ("render-inputs") {}

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    void write (const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        ASSERT_TRUE (file (name).replaceWithData (bytes.getData(), bytes.getSize()));
    }

    render_tool::Result render (const juce::String& input, const juce::String& output) const
    {
        return render_tool::run ({ file (input).getFullPathName(), "-o", file (output).getFullPathName(), "--bits", "32f", "--quiet" });
    }

    // The input is refused with one line naming it, and nothing is written.
    void expectRefused (const render_tool::Result& result, const juce::String& input, const juce::String& output,
                        const juce::String& reasonPart) const
    {
        const auto message = result.output.trimEnd();
        EXPECT_EQ (result.exitCode, fileFault) << message;
        EXPECT_FALSE (message.containsChar ('\n')) << message;
        EXPECT_TRUE (message.startsWith ("velmor-render: cannot read " + file (input).getFullPathName() + ": ")) << message;
        EXPECT_TRUE (message.contains (reasonPart)) << "\"" << reasonPart << "\" not in: " << message;
        EXPECT_FALSE (file (output).exists());
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*_temp*"), 0);
    }

    void expectSameAudio (const juce::String& rendered, const juce::String& reference) const
    {
        const auto actual = render_tool::readAudio (file (rendered)).buffer;
        const auto expected = render_tool::readAudio (file (reference)).buffer;
        ASSERT_EQ (actual.getNumChannels(), expected.getNumChannels());
        ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples());

        for (int channel = 0; channel < expected.getNumChannels(); ++channel)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                ASSERT_EQ (actual.getSample (channel, i), expected.getSample (channel, i)) << channel << ":" << i;
    }
};

struct DamagedWave
{
    const char* name;
    std::vector<Chunk> chunks;
    bool readable;            // rendered whole, or else refused
    const char* reasonPart;   // of the refusal
};

TEST_F (RenderInputFilesTest, aWavWithOddChunksIsRenderedWholeOrRefusedNeverCut)
{
    const auto audio = audioChunk();
    const DamagedWave cases[] = {
        { "listPastTheEndAfterTheAudio", { { "fmt ", formatChunk (2) }, { "data", audio }, listRunningPastTheEnd() }, true, "" },
        { "oversizedFormatChunk", { { "fmt ", formatChunk (2, 22) }, { "data", audio } }, true, "" },
        { "oddChunkWithoutItsPadByte", { { "fmt ", formatChunk (2) }, { "junk", text ("odd"), false }, { "data", audio } }, false, "WAV" },
        { "listPastTheEndBeforeTheAudio", { { "fmt ", formatChunk (2) }, listRunningPastTheEnd(), { "data", audio } }, false, "WAV" },
        { "audioBeforeItsFormat", { { "data", audio }, { "fmt ", formatChunk (2) } }, false, "WAV" },
        { "formatSizeRunningIntoTheAudio", { { "fmt ", formatChunk (2), true, 40 }, { "data", audio } }, false, "WAV" },
    };

    write ("clean.wav", riffWave ({ { "fmt ", formatChunk (2) }, { "data", audio } }));
    ASSERT_EQ (render ("clean.wav", "clean-out.wav").exitCode, 0);
    ASSERT_EQ (render_tool::readAudio (file ("clean-out.wav")).buffer.getNumSamples(), oneSecond);

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        const auto input = juce::String (testCase.name) + ".wav";
        const auto output = juce::String (testCase.name) + "-out.wav";
        write (input, riffWave (testCase.chunks));
        const auto result = render (input, output);

        if (! testCase.readable)
        {
            expectRefused (result, input, output, testCase.reasonPart);
            continue;
        }

        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (result.output.isEmpty()) << result.output;
        expectSameAudio (output, "clean-out.wav");
    }
}

TEST_F (RenderInputFilesTest, aOneBitAiffIsRefused)
{
    write ("one-bit.aiff", oneBitAiff());
    expectRefused (render ("one-bit.aiff", "out.wav"), "one-bit.aiff", "out.wav", "format");
}

TEST_F (RenderInputFilesTest, aWavWithTensOfThousandsOfChannelsIsRefusedWithoutInventedNumbers)
{
    write ("many.wav", riffWave ({ { "fmt ", formatChunk (65535) }, { "data", audioChunk() } }));
    const auto result = render ("many.wav", "out.wav");
    expectRefused (result, "many.wav", "out.wav", "channels");
    EXPECT_FALSE (result.output.contains ("4294967295")) << result.output;
}

// A FLAC file of two channels, 16 bits, with its stream info's total sample count (the low 36
// bits of the eight bytes after the block and frame sizes) set as given.
class FlacInputTest : public RenderInputFilesTest
{
protected:
    static constexpr int frames = 20000;

    juce::MemoryBlock flacBytes()
    {
        render_tool::writeAudio (file ("made.flac"), render_tool::makeSignal (2, frames, 9), sampleRate, 16);
        juce::MemoryBlock bytes;
        EXPECT_TRUE (file ("made.flac").loadFileAsData (bytes));
        EXPECT_EQ (std::memcmp (bytes.getData(), "fLaC", 4), 0);
        return bytes;
    }

    static void setTotalFrames (juce::MemoryBlock& bytes, juce::uint64 total)
    {
        auto* const field = static_cast<unsigned char*> (bytes.getData()) + 8 + 10;
        juce::uint64 packed = 0;

        for (int i = 0; i < 8; ++i)
            packed = (packed << 8) | field[i];

        packed = (packed & ~((juce::uint64 (1) << 36) - 1)) | total;

        for (int i = 7; i >= 0; --i, packed >>= 8)
            field[i] = static_cast<unsigned char> (packed & 0xff);
    }
};

TEST_F (FlacInputTest, aFlacHoldingMoreThanItsHeaderSaysIsRefused)
{
    auto bytes = flacBytes();
    setTotalFrames (bytes, frames / 2);
    write ("undercounted.flac", bytes);

    expectRefused (render ("undercounted.flac", "out.wav"), "undercounted.flac", "out.wav",
                   "it holds 20000 frames, but its header says 10000");
}

TEST_F (FlacInputTest, aDamagedFlacIsRefusedInsteadOfRenderedShifted)
{
    auto bytes = flacBytes();
    auto* const middle = static_cast<char*> (bytes.getData()) + bytes.getSize() / 2;

    for (int i = 0; i < 2000; ++i)
        middle[i] = static_cast<char> ((i * 37) & 0xff);

    write ("damaged.flac", bytes);
    expectRefused (render ("damaged.flac", "out.wav"), "damaged.flac", "out.wav", "damaged");
}

TEST_F (FlacInputTest, aHeaderClaimingTheLargestCountIsPrintedAsItIs)
{
    auto bytes = flacBytes();
    setTotalFrames (bytes, (juce::uint64 (1) << 36) - 1);
    write ("claims-all.flac", bytes);

    const auto result = render ("claims-all.flac", "out.wav");
    EXPECT_EQ (result.exitCode, fileFault) << result.output;
    EXPECT_TRUE (result.output.contains ("20000 of 68719476735 frames")) << result.output;
}

TEST_F (FlacInputTest, aFlacThatLeavesItsLengthOutIsRenderedWhole)
{
    // A streaming encoder writes 0, for a length it does not know.
    auto bytes = flacBytes();
    setTotalFrames (bytes, 0);
    write ("streamed.flac", bytes);

    const auto result = render ("streamed.flac", "out.wav");
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.isEmpty()) << result.output;
    EXPECT_EQ (render_tool::readAudio (file ("out.wav")).buffer.getNumSamples(), frames);

    // A loudness match reads it twice, each time whole.
    const auto matched = render_tool::run ({ file ("streamed.flac").getFullPathName(), "-o", file ("matched.wav").getFullPathName(),
                                             "--match-loudness", "--quiet" });
    ASSERT_EQ (matched.exitCode, 0) << matched.output;
    EXPECT_TRUE (matched.output.isEmpty()) << matched.output;
    EXPECT_EQ (render_tool::readAudio (file ("matched.wav")).buffer.getNumSamples(), frames);
}

TEST_F (FlacInputTest, anHonestFlacIsRenderedWhole)
{
    write ("honest.flac", flacBytes());
    ASSERT_EQ (render ("honest.flac", "out.wav").exitCode, 0);
    EXPECT_EQ (render_tool::readAudio (file ("out.wav")).buffer.getNumSamples(), frames);
}
} // namespace
