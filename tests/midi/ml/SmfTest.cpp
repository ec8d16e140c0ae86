/*
 * Unit tests for the standard MIDI file writer and reader, plus their helpers for variable-length
 * quantities and sysex spacing. Writer tests build files in memory through Begin, BeginTrack, the
 * Write calls, EndTrack and End, in that order, and compare the bytes with a golden file,
 * hand-built headers or midicsv output. Reader tests feed bytes to a recording reader that logs
 * each callback as a text line, both fetched in pieces and read in place, and check both give the
 * same lines. A seeded fuzz loop checks that malformed input ends the parse with bounded reads.
 */
#include "midi/ml/CSmfReader.h"
#include "midi/ml/CSmfWriter.h"
#include "midi/ml/CVantorMessage.h"
#include "tests/midi/ml/SmfFixtures.h"
#include "tests/support/BuildTree.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>

namespace
{
ML::Bytes GoldenFile(const std::string& name)
{
    // An environment variable can point the tests at another data folder; without it the build
    // tree's test data is used.
    const char* folder = std::getenv("Q9_TEST_DATA");
    const std::string bytes = ReadFileBytes((folder ? std::string(folder) : BuildTree::TestData()) + "/midi/" + name);
    return ML::Bytes(bytes.begin(), bytes.end());
}

ML::CLongMessage Sysex(const char* hex)
{
    ML::CLongMessage message;
    // The hex is streamed into the failure message so a bad literal is easy to find; the message
    // is returned even when Assign fails.
    EXPECT_TRUE(message.Assign(Hex(hex))) << hex;
    return message;
}

std::vector<std::string> ReadEvents(const ML::Bytes& image, bool expectOk = true)
{
    CRecordingSmfReader reader(image);
    // Parse's result is checked here, so callers only compare event lines; pass false for files
    // that must be rejected.
    EXPECT_EQ(reader.Parse(), expectOk);
    return reader.events;
}

// Header chunk with length 6, format 0, one track and division 0x60, which midicsv reports as 96
// ticks.
const char* kHeaderOneTrack = "4D 54 68 64 00 00 00 06 00 00 00 01 00 60";
// The declared track length is zero, yet the reader still reads the events that follow (see "track
// running past its declared length"), so tests can append any event bytes without fixing it up.
const char* kTrackHeader = "4D 54 72 6B 00 00 00 00";

// A one-track file around the given event bytes.
ML::Bytes FileWithEvents(const std::string& events)
{
    return Hex(std::string(kHeaderOneTrack) + " " + kTrackHeader + " " + events);
}
}

TEST(Smf, VariableLengthQuantity)
{
    struct Case
    {
        uint32_t value;
        const char* bytes;
    };
    // Seven bits per byte, high bit set on every byte but the last: 128 = 1·128 + 0 gives 81 00.
    // 0x10000081 keeps only its low 28 bits, 0x81 = 1·128 + 1, giving 81 01.
    const Case cases[] = {{0, "00"},           {127, "7F"},          {128, "81 00"},
                          {16383, "FF 7F"},    {16384, "81 80 00"},  {2097151, "FF FF 7F"},
                          {2097152, "81 80 80 00"}, {0x0FFFFFFF, "FF FF FF 7F"},
                          {0x10000000, "00"},  {0x10000081, "81 01"}};   // 2^28 and above lose their high bits
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        ML::Bytes bytes;
        ML::CSmf::AppendVariableLength(bytes, c.value);
        EXPECT_EQ(ToHex(bytes), c.bytes);
    }
}

TEST(Smf, SysexSpacing)
{
    struct Case
    {
        size_t bytes;
        uint32_t ticks;
    };
    // Zero bytes still needs 4 ticks; the larger sizes pin down how the spacing grows.
    const Case cases[] = {{0, 4}, {6, 5}, {15, 5}, {92, 10}, {2048, 130}, {1000000, 61444}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(ML::SysexSpacingTicks(c.bytes), c.ticks);
    }
}

TEST(SmfWriter, WritesTheGoldenFile)
{
    CMemorySmfWriter writer;
    ASSERT_TRUE(writer.Begin());
    ASSERT_TRUE(writer.BeginTrack());
    ASSERT_TRUE(writer.WriteSysexEvent(0, Sysex("F0 41 10 00 00 3C 12 1F 00 00 00 41 42 5E F7")));
    ASSERT_TRUE(writer.WriteSysexEvent(5, Sysex("F0 41 10 00 00 3C 12 1F 00 00 02 43 44 58 F7")));
    ASSERT_TRUE(writer.EndTrack());
    // 60 = 14 header + 8 track header + two events of 17 bytes (delta, F0, length, 14 bytes after
    // F0) + 4 for end of track.
    EXPECT_EQ(writer.End(), 60u);
    EXPECT_EQ(ToHex(writer.image), ToHex(GoldenFile("two-data-sets.mid")));
}

TEST(SmfWriter, FormatFollowsTheTrackCount)
{
    struct Case
    {
        int tracks;
        const char* header;
    };
    // Zero or one track gives format 0 and two or more give format 1. The track count is written
    // from the tracks actually ended, including zero.
    const Case cases[] = {{0, "4D 54 68 64 00 00 00 06 00 00 00 00 00 60"},
                          {1, "4D 54 68 64 00 00 00 06 00 00 00 01 00 60"},
                          {2, "4D 54 68 64 00 00 00 06 00 01 00 02 00 60"},
                          {3, "4D 54 68 64 00 00 00 06 00 01 00 03 00 60"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tracks);
        CMemorySmfWriter writer;
        ASSERT_TRUE(writer.Begin());
        for (int t = 0; t < c.tracks; ++t)
        {
            ASSERT_TRUE(writer.BeginTrack());
            ASSERT_TRUE(writer.WriteSysexEvent(0, Sysex("F0 41 10 42 12 F7")));
            ASSERT_TRUE(writer.EndTrack());
        }
        const size_t size = writer.End();
        // Each track is 8 header bytes, 8 for the event (delta, F0, length byte, 5 bytes after F0)
        // and 4 for end of track.
        EXPECT_EQ(size, 14u + static_cast<size_t>(c.tracks) * (8 + 8 + 4));
        EXPECT_EQ(ToHex(ML::Bytes(writer.image.begin(), writer.image.begin() + 14)), c.header);
        EXPECT_EQ(writer.image.size(), size);
    }
}

TEST(SmfWriter, MetaEventAndReuse)
{
    CMemorySmfWriter writer;
    ASSERT_TRUE(writer.Begin());
    ASSERT_TRUE(writer.BeginTrack());
    ML::CSmfMetaEvent tempo;
    tempo.type = 0x51;
    tempo.data = Hex("07 A1 20");
    // Delta 200 = 1·128 + 72, written as 81 48; the track length 0C counts those 2 bytes, 6 for
    // the meta event and 4 for end of track.
    ASSERT_TRUE(writer.WriteMetaEvent(200, tempo));
    ASSERT_TRUE(writer.EndTrack());
    ASSERT_EQ(writer.End(), 14u + 8 + 8 + 4);
    EXPECT_EQ(ToHex(ML::Bytes(writer.image.begin() + 14, writer.image.end())),
              "4D 54 72 6B 00 00 00 0C 81 48 FF 51 03 07 A1 20 00 FF 2F 00");

    // Begin starts a new file: no track is carried over.
    ASSERT_TRUE(writer.Begin());
    EXPECT_EQ(writer.GetTrackCount(), 0u);
    EXPECT_EQ(writer.End(), 14u);
}

TEST(SmfWriter, FailedWritesAreReported)
{
    // The steps of a one-event file, and how many of them succeed when the output takes only
    // `capacity` bytes.
    struct Case
    {
        const char* name;
        size_t capacity;
        int stepsDone;
    };
    // The event takes 11 bytes (delta, F0, length, 8 bytes), so the file needs 14, 22, 33 and 37
    // bytes after each step; each capacity falls just short of one of these, except the last.
    const Case cases[] = {
        {"header does not fit", 13, 0},
        {"track header does not fit", 20, 1},
        {"event does not fit", 30, 2},
        {"end of track does not fit", 36, 3},
        {"everything fits", 40, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMemorySmfWriter writer;
        writer.capacity = c.capacity;
        const ML::CLongMessage message = Sysex("F0 41 10 42 12 01 02 7D F7");
        int done = 0;
        // Each ++done yields a nonzero value, so it never cuts the chain; the count is how many
        // steps returned true before the first failure.
        if (writer.Begin() && ++done && writer.BeginTrack() && ++done && writer.WriteSysexEvent(0, message) &&
            ++done && writer.EndTrack())
            ++done;
        EXPECT_EQ(done, c.stepsDone);
        // End reports zero only when even the header could not be written.
        EXPECT_EQ(writer.End() == 0, c.stepsDone == 0);
    }
}

TEST(SmfReader, ReadsTheGoldenFile)
{
    const std::vector<std::string> expected = {
        "header 00 00 00 01 00 60",
        "track 0",
        "sysex 0 F0 41 10 00 00 3C 12 1F 00 00 00 41 42 5E F7",
        "sysex 5 F0 41 10 00 00 3C 12 1F 00 00 02 43 44 58 F7",
        "meta 0 2F",
    };
    EXPECT_EQ(ReadEvents(GoldenFile("two-data-sets.mid")), expected);
}

TEST(SmfReader, EventsAndMalformedFiles)
{
    struct Case
    {
        const char* name;
        ML::Bytes file;
        bool ok;
        // The first two lines, header and track, are checked only by count below.
        std::vector<std::string> events;   // after header and track lines
    };
    const Case cases[] = {
        {"running status", FileWithEvents("00 93 3C 64 05 3C 00 00 C2 05 01 07 00 FF 2F 00"), true,
         {"channel 0 93 3C 64", "channel 5 93 3C 00", "channel 0 C2 05", "channel 1 C2 07", "meta 0 2F"}},
        {"data bytes before any status are skipped", FileWithEvents("00 40 00 FF 2F 00"), true,
         {"meta 0 2F"}},
        {"system common statuses skipped without data", FileWithEvents("00 F2 00 FE 00 FF 2F 00"), true,
         {"meta 0 2F"}},
        {"system statuses keep the running status", FileWithEvents("00 B0 07 64 00 F8 00 0A 28 00 FF 2F 00"),
         true, {"channel 0 B0 07 64", "channel 0 B0 0A 28", "meta 0 2F"}},
        {"sysex and meta keep the running status",
         FileWithEvents("00 90 3C 64 00 F0 02 7E F7 00 FF 01 01 41 00 3C 00 00 FF 2F 00"), true,
         {"channel 0 90 3C 64", "sysex 0 F0 7E F7", "meta 0 01 41", "channel 0 90 3C 00", "meta 0 2F"}},
        {"F7 escape gives an empty sysex", FileWithEvents("00 F7 02 F8 F7 00 FF 2F 00"), true,
         {"sysex 0 F0 00 F7", "meta 0 2F"}},
        {"empty F7 escape gives an empty sysex", FileWithEvents("00 F7 00 00 FF 2F 00"), true,
         {"sysex 0 F0 00 F7", "meta 0 2F"}},
        {"empty F0 event gives an empty sysex", FileWithEvents("00 F0 00 00 FF 2F 00"), true,
         {"sysex 0 F0 00 F7", "meta 0 2F"}},
        {"sysex with a data byte 80h gives an empty sysex", FileWithEvents("00 F0 03 41 80 F7 00 FF 2F 00"), true,
         {"sysex 0 F0 00 F7", "meta 0 2F"}},
        {"sysex without its F7 gives an empty sysex", FileWithEvents("00 F0 02 41 10 00 FF 2F 00"), true,
         {"sysex 0 F0 00 F7", "meta 0 2F"}},
        {"F7 escape holding a whole sysex", FileWithEvents("00 F7 04 F0 41 10 F7 00 FF 2F 00"), true,
         {"sysex 0 F0 41 10 F7", "meta 0 2F"}},
        {"meta events we do not write are passed on",
         FileWithEvents("00 FF 51 03 07 A1 20 00 FF 58 04 04 02 18 08 00 FF 2F 00"), true,
         {"meta 0 51 07 A1 20", "meta 0 58 04 02 18 08", "meta 0 2F"}},
        {"track running past its declared length", FileWithEvents("83 60 F0 05 41 10 42 12 F7 00 FF 2F 00"), true,
         {"sysex 480 F0 41 10 42 12 F7", "meta 0 2F"}},
        {"events after the end of track are not read", FileWithEvents("00 FF 2F 00 00 F0 7F"), true,
         {"meta 0 2F"}},
        {"missing end of track", FileWithEvents("00 F0 05 41 10 42 12 F7"), false,
         {"sysex 0 F0 41 10 42 12 F7"}},
        {"empty track", FileWithEvents(""), false, {}},
        {"five-byte delta", FileWithEvents("81 81 81 81 01 FF 2F 00"), false, {}},
        {"five-byte sysex count", FileWithEvents("00 F0 81 81 81 81 01 F7"), false, {}},
        {"sysex past the end of the file", FileWithEvents("00 F0 05 41 10 F7"), false, {}},
        {"sysex length 2^28 - 1", FileWithEvents("00 F0 FF FF FF 7F 41 10 42 12 F7"), false, {}},
        {"meta length 2^28 - 1", FileWithEvents("00 FF 01 FF FF FF 7F 41"), false, {}},
        {"meta without type", FileWithEvents("00 FF"), false, {}},
        {"channel message cut short", FileWithEvents("00 90 3C"), false, {}},
        {"running status cut short", FileWithEvents("00 90 3C 64 00 3C"), false, {"channel 0 90 3C 64"}},
    };
    for (const Case& c : cases)
    {
        // The same events whether the bytes come in pieces or lie in memory whole.
        for (const bool inPlace : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (inPlace ? " (in place)" : " (in pieces)"));
            CRecordingSmfReader reader(c.file);
            reader.inPlace = inPlace;
            EXPECT_EQ(reader.Parse(), c.ok);
            // Guards the slice below; every case yields the header and track lines, even when it
            // fails.
            ASSERT_GE(reader.events.size(), 2u);
            EXPECT_EQ(std::vector<std::string>(reader.events.begin() + 2, reader.events.end()), c.events);
            EXPECT_LE(reader.largestRead, 4096u) << "bytes are fetched in bounded pieces";
        }
    }
}

// Events that straddle the edge of a 4 KiB piece: a system-exclusive message split across two
// pieces, and a running-status data byte that is the first byte of a new piece and is read again.
TEST(SmfReader, EventsAcrossPieceEdgesReadAsInPlace)
{
    // With 22 bytes of headers and 5 of meta event, the tail starts at byte 27 + padding, so
    // across this range the sysex and the running-status note fall on either side of the 4096-byte
    // piece edge.
    for (size_t padding = 4040; padding < 4080; ++padding)
    {
        SCOPED_TRACE(padding);
        ML::Bytes file = FileWithEvents("");
        // A meta event of `padding` bytes moves the events behind it to the piece edge.
        const ML::Bytes meta = {0x00, 0xFF, 0x01, static_cast<uint8_t>(0x80 | padding >> 7),
                                static_cast<uint8_t>(padding & 0x7F)};
        file.insert(file.end(), meta.begin(), meta.end());
        file.insert(file.end(), padding, 0x41);
        const ML::Bytes tail = Hex("00 F0 06 41 10 42 12 01 F7 00 90 3C 64 00 3C 00 00 FF 2F 00");
        file.insert(file.end(), tail.begin(), tail.end());

        std::vector<std::string> seen[2];
        for (const bool inPlace : {false, true})
        {
            CRecordingSmfReader reader(file);
            reader.inPlace = inPlace;
            EXPECT_TRUE(reader.Parse());
            EXPECT_LE(reader.largestRead, 4096u);
            // A bool indexes the array as 0 or 1: piecewise in seen[0], in place in seen[1].
            seen[inPlace] = reader.events;
        }
        EXPECT_EQ(seen[0], seen[1]);
        // Header, track, the padding meta, the sysex, two note events and end of track.
        ASSERT_EQ(seen[1].size(), 7u);
        EXPECT_EQ(seen[1][3], "sysex 0 F0 41 10 42 12 01 F7");
        EXPECT_EQ(seen[1][4], "channel 0 90 3C 64");
        EXPECT_EQ(seen[1][5], "channel 0 90 3C 00");
    }
}

TEST(SmfReader, RejectsBadHeadersAndChunks)
{
    struct Case
    {
        const char* name;
        const char* bytes;
    };
    // Each file fails on one thing in the header or the first chunk; the later cases stay
    // otherwise well formed so that only that fault is tested.
    const Case cases[] = {
        {"empty", ""},
        {"short header", "4D 54 68 64 00 00 00 06 00 00 00 01 00"},
        {"wrong magic", "4D 54 68 65 00 00 00 06 00 00 00 01 00 60 4D 54 72 6B 00 00 00 04 00 FF 2F 00"},
        {"header length 7", "4D 54 68 64 00 00 00 07 00 00 00 01 00 60 4D 54 72 6B 00 00 00 04 00 FF 2F 00"},
        {"no tracks", "4D 54 68 64 00 00 00 06 00 00 00 00 00 60"},
        {"second track missing", "4D 54 68 64 00 00 00 06 00 01 00 02 00 60 4D 54 72 6B 00 00 00 04 00 FF 2F 00"},
        {"another chunk where a track belongs",
         "4D 54 68 64 00 00 00 06 00 00 00 01 00 60 58 59 5A 5B 00 00 00 04 00 FF 2F 00"},
        {"track header cut short", "4D 54 68 64 00 00 00 06 00 00 00 01 00 60 4D 54 72 6B 00 00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ML::Bytes file = Hex(c.bytes);
        CRecordingSmfReader reader(file);
        EXPECT_FALSE(reader.Parse());
    }
}

TEST(SmfReader, HandlerCanStopTheReading)
{
    const ML::Bytes golden = GoldenFile("two-data-sets.mid");
    // Each value is the prefix of the event line on which the recording reader's handler returns
    // false.
    for (const char* stop : {"header", "track", "sysex 0", "meta"})
    {
        SCOPED_TRACE(stop);
        CRecordingSmfReader reader(golden);
        reader.stopAt = stop;
        EXPECT_FALSE(reader.Parse());
        // The stopping event is still recorded and is the last one, so no callback runs after a
        // refusal.
        EXPECT_EQ(reader.events.back().compare(0, std::string(stop).size(), stop), 0);
    }
}

// Bytes in memory are handed to the handler where they lie, with no copy; a handler that stops
// the reading in the middle of a run of messages is the last one called.
TEST(SmfReader, InMemoryMessagesAreSeenWhereTheyLie)
{
    class CTailReader : public ML::CSmfMemoryReader
    {
    public:
        using ML::CSmfMemoryReader::CSmfMemoryReader;
        std::vector<const uint8_t*> tails;
        std::vector<std::string> messages;
        size_t stopAfter = SIZE_MAX;

    protected:
        // Returning false once stopAfter messages have been seen stops the parse, which then
        // reports failure.
        bool OnSysex(uint32_t, const ML::CSysexView& message) override
        {
            tails.push_back(message.Tail());
            messages.push_back(ToHex(message.ToBytes()));
            return tails.size() < stopAfter;
        }
    };
    // An F0 event, an F7 escape holding a whole message, an F0 event without its F7.
    const ML::Bytes file = FileWithEvents("00 F0 03 41 10 F7 00 F7 04 F0 41 10 F7 00 F0 02 41 10 00 FF 2F 00");
    // 22 = 14 header bytes + 8 track header bytes, so event offsets below are relative to the
    // first delta.
    const size_t events = 22;   // the header and track header before them
    {
        CTailReader reader(file);
        EXPECT_TRUE(reader.Parse());
        EXPECT_EQ(reader.messages, (std::vector<std::string>{"F0 41 10 F7", "F0 41 10 F7", "F0 00 F7"}));
        ASSERT_EQ(reader.tails.size(), 3u);
        // Tail points at the byte after F0: delta at 22, F0 at 23, count at 24, data from 25.
        EXPECT_EQ(reader.tails[0], file.data() + events + 3);
        // The second event starts at 28; its F7 escape and count take 29 and 30, the F0 held
        // inside is at 31, so the tail is at 32.
        EXPECT_EQ(reader.tails[1], file.data() + events + 6 + 4);
        // Plain < on unrelated pointers is unspecified, while std::less gives a total order, so
        // the check is well defined even when the tail is elsewhere.
        const std::less<const uint8_t*> before;   // defined for pointers into different objects
        EXPECT_TRUE(before(reader.tails[2], file.data()) || !before(reader.tails[2], file.data() + file.size()))
            << "F0 00 F7 stands for no message; it is not in the file";
    }
    {
        // The pointer-and-size constructor takes the same path as the vector constructor above.
        CTailReader reader(file.data(), file.size());
        reader.stopAfter = 2;
        EXPECT_FALSE(reader.Parse());
        EXPECT_EQ(reader.messages, (std::vector<std::string>{"F0 41 10 F7", "F0 41 10 F7"}));
    }
}

// Every file we write is read back the same by midicsv, an independent reader.
TEST(SmfWriter, IndependentReaderAgrees)
{
    struct Case
    {
        const char* name;
        // Deltas are relative to the previous event in the track, while midicsv prints absolute
        // times.
        std::vector<std::vector<std::pair<uint32_t, std::string>>> tracks;   // delta, sysex hex
        std::vector<std::string> csv;
    };
    std::string longSysex = "F0 41 10 00 00 3C 12 10 00 00 00";
    std::string longCsv = "240, 65, 16, 0, 0, 60, 18, 16, 0, 0, 0";
    for (int i = 0; i < 300; ++i)
    {
        longSysex += " 55";
        longCsv += ", 85";
    }
    // 300 filler bytes make the length need a two-byte quantity.
    longSysex += " 4F F7";
    longCsv += ", 79, 247";
    const Case cases[] = {
        {"golden",
         {{{0, "F0 41 10 00 00 3C 12 1F 00 00 00 41 42 5E F7"}, {5, "F0 41 10 00 00 3C 12 1F 00 00 02 43 44 58 F7"}}},
         {"0, 0, Header, 0, 1, 96", "1, 0, Start_track",
          "1, 0, System_exclusive, 14, 65, 16, 0, 0, 60, 18, 31, 0, 0, 0, 65, 66, 94, 247",
          "1, 5, System_exclusive, 14, 65, 16, 0, 0, 60, 18, 31, 0, 0, 2, 67, 68, 88, 247", "1, 5, End_track",
          "0, 0, End_of_file"}},
        {"two tracks, long message, large deltas",
         {{{0, "F0 7E 7F 06 01 F7"}, {2097152, longSysex}}, {{130, "F0 41 10 42 12 F7"}}},
         {"0, 0, Header, 1, 2, 96", "1, 0, Start_track", "1, 0, System_exclusive, 5, 126, 127, 6, 1, 247",
          "1, 2097152, System_exclusive, " + std::to_string(Hex(longSysex).size() - 1) + ", " + longCsv.substr(5),
          "1, 2097152, End_track", "2, 0, Start_track", "2, 130, System_exclusive, 5, 65, 16, 66, 18, 247",
          "2, 130, End_track", "0, 0, End_of_file"}},
        {"empty track", {{}}, {"0, 0, Header, 0, 1, 96", "1, 0, Start_track", "1, 0, End_track", "0, 0, End_of_file"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMemorySmfWriter writer;
        ASSERT_TRUE(writer.Begin());
        for (const auto& track : c.tracks)
        {
            ASSERT_TRUE(writer.BeginTrack());
            for (const auto& [delta, hex] : track)
                ASSERT_TRUE(writer.WriteSysexEvent(delta, Sysex(hex.c_str())));
            ASSERT_TRUE(writer.EndTrack());
        }
        ASSERT_GT(writer.End(), 0u);
        EXPECT_EQ(MidiCsvOf(writer.image), c.csv);
    }
}

// Random and mutated files: the reader ends, never reads outside the data, and never asks for
// more than a bounded piece at once.
TEST(SmfFuzz, RandomAndMutatedFiles)
{
    // A fixed seed makes every round, and so any failure, repeatable.
    std::mt19937 random(31415);
    const ML::Bytes golden = GoldenFile("two-data-sets.mid");
    ASSERT_EQ(golden.size(), 60u);
    const ML::Bytes running = FileWithEvents("00 93 3C 64 05 3C 00 00 FF 51 03 07 A1 20 00 F7 02 F8 F7 00 FF 2F 00");
    for (int round = 0; round < 5000; ++round)
    {
        // Rounds cycle through the golden file, a running-status file and random bytes.
        ML::Bytes file = round % 3 == 0 ? golden : running;
        if (round % 3 == 2)
        {
            file.resize(random() % 64);
            for (uint8_t& b : file)
                b = static_cast<uint8_t>(random());
            // Half of the random files long enough get the golden header and track header, so the
            // fuzzing also reaches the event parser.
            if (file.size() >= 22 && random() % 2)
                std::copy(golden.begin(), golden.begin() + 22, file.begin());
        }
        // One to five mutations each overwrite a byte, set its high bit or truncate the file
        // there.
        const int mutations = 1 + static_cast<int>(random() % 5);
        for (int m = 0; m < mutations && !file.empty(); ++m)
        {
            const size_t at = random() % file.size();
            switch (random() % 3)
            {
            case 0:
                file[at] = static_cast<uint8_t>(random());
                break;
            case 1:
                file[at] = static_cast<uint8_t>(0x80 | random());   // long counts, five-byte quantities
                break;
            default:
                file.resize(at);
                break;
            }
        }
        CRecordingSmfReader reader(file);
        const bool parsed = reader.Parse();
        ASSERT_LE(reader.largestRead, 4096u);
        // The number of event lines cannot exceed the file size plus the header and track lines.
        ASSERT_LE(reader.events.size(), file.size() + 2);
        // Read in place, the same events and the same outcome.
        CRecordingSmfReader inPlace(file);
        inPlace.inPlace = true;
        ASSERT_EQ(inPlace.Parse(), parsed);
        ASSERT_EQ(inPlace.events, reader.events);
    }
}
