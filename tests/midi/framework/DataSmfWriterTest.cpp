/*
 * Checks a writer that builds a single-track standard MIDI file in memory from SysEx messages. It
 * is called in the order Begin, BeginTrack, Send for each message, EndTrack and End, and GetImage
 * then holds the file. The image is compared with a stored golden file and with what a recording
 * reader and a CSV conversion read back. Reuse, reserved capacity and rejected messages are
 * checked too.
 */
#include "midi/framework/CVeyDataSmfWriter.h"
#include "tests/midi/ml/SmfFixtures.h"
#include "tests/support/BuildTree.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace
{
ML::Bytes GoldenFile(const std::string& name)
{
    // Q9_TEST_DATA, when set, replaces the build tree's test data folder.
    const char* folder = std::getenv("Q9_TEST_DATA");
    const std::string bytes = ReadFileBytes((folder ? std::string(folder) : BuildTree::TestData()) + "/midi/" + name);
    return ML::Bytes(bytes.begin(), bytes.end());
}

// The two messages whose export is the golden file; each is 15 bytes long.
const char* kFirst = "F0 41 10 00 00 3C 12 1F 00 00 00 41 42 5E F7";
const char* kSecond = "F0 41 10 00 00 3C 12 1F 00 00 02 43 44 58 F7";

ML::Bytes Export(CVeyDataSmfWriter& writer, const std::vector<ML::Bytes>& messages)
{
    EXPECT_TRUE(writer.Begin());
    EXPECT_TRUE(writer.BeginTrack());
    for (const ML::Bytes& message : messages)
        writer.Send(message);
    EXPECT_TRUE(writer.EndTrack());
    // End returns the file size, which must equal the size of the image it left.
    const size_t size = writer.End();
    EXPECT_EQ(size, writer.GetImage().size());
    return writer.GetImage();
}
}

TEST(DataSmfWriter, ExportsTheGoldenFile)
{
    CVeyDataSmfWriter writer;
    EXPECT_TRUE(writer.Open());
    EXPECT_TRUE(writer.IsOpen());
    EXPECT_EQ(writer.GetName(), "");
    EXPECT_EQ(ToHex(Export(writer, {Hex(kFirst), Hex(kSecond)})), ToHex(GoldenFile("two-data-sets.mid")));
}

TEST(DataSmfWriter, EveryExportStartsAtDeltaZero)
{
    // A writer reused for a second export (after messages left a spacing behind) writes the same
    // bytes as a fresh one, with nothing of the first file left in the image.
    CVeyDataSmfWriter writer;
    Export(writer, {Hex(kFirst), Hex(kSecond), Hex(kSecond), Hex(kFirst)});
    // A message sent after End must leave no trace in the next export.
    writer.Send(Hex(kFirst));
    EXPECT_EQ(ToHex(Export(writer, {Hex(kFirst), Hex(kSecond)})), ToHex(GoldenFile("two-data-sets.mid")));
}

TEST(DataSmfWriter, AReservedImageTakesTheWholeFileWhereItIs)
{
    CVeyDataSmfWriter writer;
    // Reserves room for 2 messages of 15 bytes, the sizes of kFirst and kSecond. The image's
    // address is taken after Begin and must not change through the export.
    writer.Reserve(2, 2 * 15);
    ASSERT_TRUE(writer.Begin());
    const uint8_t* reserved = writer.GetImage().data();
    ASSERT_NE(reserved, nullptr);
    EXPECT_EQ(ToHex(Export(writer, {Hex(kFirst), Hex(kSecond)})), ToHex(GoldenFile("two-data-sets.mid")));
    EXPECT_EQ(writer.GetImage().data(), reserved) << "the image was moved while it grew";

    // An estimate no export could reach (or one that would overflow) is ignored, not allocated.
    CVeyDataSmfWriter other;
    other.Reserve(SIZE_MAX, SIZE_MAX);
    other.Reserve(1, size_t(1) << 40);
    EXPECT_EQ(ToHex(Export(other, {Hex(kFirst), Hex(kSecond)})), ToHex(GoldenFile("two-data-sets.mid")));
}

TEST(DataSmfWriter, OnlyValidSysexBecomesAnEvent)
{
    struct Case
    {
        const char* name;
        const char* bytes;
        bool written;
    };
    const Case cases[] = {
        {"data set", kFirst, true},
        {"universal", "F0 7E 10 06 01 F7", true},
        {"control change", "B0 07 64", false},
        {"continuation piece", "41 10 42 12 F7", false},
        {"unterminated", "F0 41 10 42 12", false},
        {"data byte 80h", "F0 41 10 80 12 F7", false},
        {"empty", "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CVeyDataSmfWriter writer;
        ASSERT_TRUE(writer.Begin());
        ASSERT_TRUE(writer.BeginTrack());
        // Only a complete F0 to F7 message, with every byte between them below 0x80, is written.
        EXPECT_EQ(writer.Send(Hex(c.bytes)), c.written);
        // An ignored message leaves no spacing behind: the next one still goes at delta 0.
        EXPECT_TRUE(writer.Send(Hex(kFirst)));
        ASSERT_TRUE(writer.EndTrack());
        ASSERT_GT(writer.End(), 0u);

        CRecordingSmfReader reader(writer.GetImage());
        ASSERT_TRUE(reader.Parse());
        // The header gives format 0, one track and 0x60 = 96 ticks per quarter note.
        std::vector<std::string> expected = {"header 00 00 00 01 00 60", "track 0"};
        if (c.written)
            expected.push_back("sysex 0 " + ToHex(Hex(c.bytes)));
        // After a written message, the next one lies 5 ticks later, for the 15-byte data set as
        // for the 6-byte universal message.
        expected.push_back(std::string("sysex ") + (c.written ? "5 " : "0 ") + kFirst);
        expected.push_back("meta 0 2F");
        EXPECT_EQ(reader.events, expected);
    }
}

TEST(DataSmfWriter, IndependentReaderAgreesOnSpacing)
{
    // Messages of 6, 92 and 2048 bytes leave 5, 10 and 130 ticks before the next event.
    ML::Bytes m92(92, 0x01), m2048(2048, 0x02);
    m92.front() = m2048.front() = 0xF0;
    m92.back() = m2048.back() = 0xF7;
    CVeyDataSmfWriter writer;
    const ML::Bytes image = Export(writer, {Hex("F0 41 10 42 12 F7"), m92, m2048, Hex("F0 7E 10 06 01 F7")});

    const std::vector<std::string> csv = MidiCsvOf(image);
    // Header, track start, four SysEx events, end of track and end of file make 8 rows.
    ASSERT_EQ(csv.size(), 8u);
    EXPECT_EQ(csv[0], "0, 0, Header, 0, 1, 96");
    EXPECT_EQ(csv[2], "1, 0, System_exclusive, 5, 65, 16, 66, 18, 247");
    // The length 91 for the 92-byte message counts the bytes after F0. Times are absolute: 0, 5,
    // 15 and 145 are the 5, 10 and 130 ticks added up, and the end of track follows at delta 0.
    EXPECT_EQ(csv[3].substr(0, 29), "1, 5, System_exclusive, 91, 1");
    EXPECT_EQ(csv[4].substr(0, 33), "1, 15, System_exclusive, 2047, 2,");
    EXPECT_EQ(csv[5], "1, 145, System_exclusive, 5, 126, 16, 6, 1, 247");
    EXPECT_EQ(csv[6], "1, 145, End_track");
}
