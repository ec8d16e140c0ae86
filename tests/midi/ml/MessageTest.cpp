/*
 * Checks the ML message classes byte by byte: short channel and system messages with their packed
 * word, sysex long messages with their validation and accessors, the CVantorMessage layout of
 * device ID, model ID, command, address, data and checksum, and the identity request and reply
 * helpers. Most expectations compare ToHex text with literal byte strings built by Hex. Dumps are
 * captured through a text output that counts its writes, so each Dump must produce its text in a
 * single write. Table-driven cases carry a SCOPED_TRACE name, and the randomized tests use fixed
 * seeds so that a failure repeats. A fuzz test feeds mutated and random bytes to both parsers and
 * checks that whatever they accept stays inside the bytes.
 */
#include "midi/ml/CLongMessage.h"
#include "midi/ml/CShortMessage.h"
#include "midi/ml/CVantorMessage.h"
#include "midi/ml/IdentityMessage.h"
#include "tests/midi/ml/HexBytes.h"
#include "toolkit/gt/TextOut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace
{
// Collects everything a dump writes into one string and counts the WriteRaw calls.
class CStringTextOut : public GT::ATextOut
{
public:
    std::string text;
    int writes = 0;

protected:
    void WriteRaw(const std::string& raw) override
    {
        text += raw;
        ++writes;
    }
};

// Works for any message type whose Dump takes an ATextOut. The write-count check is recorded
// against whichever test calls it.
template <class TMessage>
std::string DumpOf(const TMessage& message)
{
    CStringTextOut out;
    message.Dump(out);
    EXPECT_EQ(out.writes, 1) << "a dump reaches the text output as one text";
    return out.text;
}

// The column header that long and CVantorMessage dumps print after their first line.
const std::string kColumns = "+0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F\n";
}

// ---------------------------------------------------------------------------------------------
// Short messages

TEST(ShortMessage, LengthFollowsTheStatusByte)
{
    struct Case
    {
        uint8_t status;
        size_t length;
    };
    // Kinds 8x, 9x, Ax, Bx, Ex and F2 carry two data bytes; Cx, Dx, F1 and F3 carry one; F0, F4,
    // F6 and F8 and above carry none. The data getters return 0 past the length, even though 0x11
    // and 0x22 were given.
    const Case cases[] = {{0x80, 3}, {0x93, 3}, {0xA0, 3}, {0xBF, 3}, {0xE5, 3}, {0xF2, 3},
                          {0xC5, 2}, {0xD0, 2}, {0xF1, 2}, {0xF3, 2},
                          {0xF0, 1}, {0xF4, 1}, {0xF6, 1}, {0xF8, 1}, {0xFE, 1}, {0xFF, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.status);
        const ML::CShortMessage message(c.status, 0x11, 0x22);
        ASSERT_EQ(message.size(), c.length);
        EXPECT_EQ(message.GetData1(), c.length >= 2 ? 0x11 : 0);
        EXPECT_EQ(message.GetData2(), c.length == 3 ? 0x22 : 0);
    }
}

TEST(ShortMessage, PacksAndUnpacksTheInputWord)
{
    // The status is the low byte, then data 1, then data 2, matching the word that input callbacks
    // receive.
    const ML::CShortMessage control(uint32_t{0x004007B3});
    EXPECT_EQ(ToHex(control), "B3 07 40");
    EXPECT_EQ(control.Pack(), 0x004007B3u);

    const ML::CShortMessage program(0xC5, 0x10, 0x20);
    EXPECT_EQ(ToHex(program), "C5 10");
    EXPECT_EQ(program.GetData2(), 0);
    // A program change has one data byte, so only status and data 1 are packed and the 0x20 given
    // as data 2 is dropped.
    EXPECT_EQ(program.Pack(), 0x000010C5u);

    // Kind 0x90 and channel 3 combine into status 0x93.
    const ML::CShortMessage fromKind(0x90, 0x03, 0x3C, 0x64);
    EXPECT_EQ(ToHex(fromKind), "93 3C 64");
}

TEST(ShortMessage, KindAndChannel)
{
    // 0x55 is a sentinel that shows whether GetKindAndChannel wrote the channel at all.
    uint8_t kind = 0, channel = 0x55;
    ML::CShortMessage(0xB7, 1, 2).GetKindAndChannel(kind, channel);
    EXPECT_EQ(kind, 0xB0);
    EXPECT_EQ(channel, 7);

    channel = 0x55;
    ML::CShortMessage(0xFE, 0, 0).GetKindAndChannel(kind, channel);
    EXPECT_EQ(kind, 0xFE);
    EXPECT_EQ(channel, 0x55) << "system messages leave the channel untouched";
}

TEST(ShortMessage, SetStatusResizesAndDataSettersRespectTheLength)
{
    ML::CShortMessage message(0x90, 0x3C, 0x64);
    // Kind 0xC0 with channel 2 gives C2. A program change has one data byte, so the 64 is dropped,
    // and the SetData2 that follows changes nothing.
    message.SetStatus(0xC0, 0x02);
    EXPECT_EQ(ToHex(message), "C2 3C");
    message.SetData2(0x77);
    EXPECT_EQ(ToHex(message), "C2 3C");
    message.SetStatus(0xFE);
    EXPECT_EQ(ToHex(message), "FE");
    message.SetData1(0x01);
    EXPECT_EQ(ToHex(message), "FE");

    // A data byte given as status is the caller's error: only byte 0 changes.
    ML::CShortMessage noStatus(0x90, 0x3C, 0x64);
    noStatus.SetStatus(0x40);
    EXPECT_EQ(ToHex(noStatus), "40 3C 64");

    // Bytes taken unchanged, however short; the getters stay in range.
    const ML::CShortMessage empty(ML::Bytes{});
    // An empty message reads as status 0 and packs to 0 rather than reading past its end.
    EXPECT_EQ(empty.GetStatus(), 0);
    EXPECT_EQ(empty.Pack(), 0u);
}

TEST(ShortMessage, Dump)
{
    // Each byte prints as two hex digits and a space, and the dump ends with one line break.
    EXPECT_EQ(DumpOf(ML::CShortMessage(0x93, 0x3C, 0x64)), "93 3C 64 \n");
    EXPECT_EQ(DumpOf(ML::CShortMessage(0xFE, 0, 0)), "FE \n");
}

// ---------------------------------------------------------------------------------------------
// Long messages

TEST(LongMessage, NewMessageIsAnEmptySysex)
{
    const ML::CLongMessage message;
    // Data is what lies between the manufacturer ID and the closing F7, so F0 00 F7 has none.
    EXPECT_EQ(ToHex(message), "F0 00 F7");
    EXPECT_GE(message.capacity(), 256u);
    EXPECT_EQ(message.GetDataLength(), 0u);
    EXPECT_TRUE(message.GetData().empty());
}

TEST(LongMessage, AssignAcceptsOnlyValidSysex)
{
    struct Case
    {
        const char* name;
        const char* bytes;
        bool valid;
    };
    const Case cases[] = {
        {"identity request", "F0 7E 7F 06 01 F7", true},
        {"shortest", "F0 7E F7", true},
        {"two bytes", "F0 F7", false},
        {"empty", "", false},
        {"no F0 first", "F1 41 10 F7", false},
        {"no F7 last", "F0 41 10 42", false},
        {"data byte 80h", "F0 41 80 42 F7", false},
        {"data byte FFh", "F0 41 10 FF F7", false},
        {"continuation piece", "41 10 42 12 F7", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ML::CLongMessage message;
        // A rejected Assign leaves the message as it was, which here is still the new message's F0
        // 00 F7.
        EXPECT_EQ(message.Assign(Hex(c.bytes)), c.valid);
        EXPECT_EQ(ToHex(message), c.valid ? ToHex(Hex(c.bytes)) : "F0 00 F7");
    }
}

// The check reads blocks of bytes: a high byte at any place of any length is found, and high
// bytes just before and after the ones checked count for nothing.
TEST(LongMessage, DataByteCheckFindsAHighByteAtEveryPlaceAndLooksNoFurther)
{
    // Every byte outside the checked range is 0xFF, so a check that read past either end would
    // fail even on an all-0x7F range.
    std::vector<uint8_t> buffer(160, 0xFF);
    for (size_t length = 0; length <= 100; ++length)
    {
        // Starts of 1, 5 and 16 put the range at different offsets from the start of the buffer,
        // so block reads begin at different positions.
        for (size_t start : {size_t{1}, size_t{5}, size_t{16}})
        {
            std::fill(buffer.begin(), buffer.end(), 0xFF);
            std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(start),
                      buffer.begin() + static_cast<std::ptrdiff_t>(start + length), 0x7F);
            ASSERT_TRUE(ML::CLongMessage::AreDataBytes(buffer.data() + start, length)) << length << " at " << start;
            // Each position in turn gets 0x80, the lowest high byte, and is put back to 0x7F
            // before the next one.
            for (size_t high = 0; high < length; ++high)
            {
                buffer[start + high] = 0x80;
                ASSERT_FALSE(ML::CLongMessage::AreDataBytes(buffer.data() + start, length))
                    << length << " at " << start << ", high byte " << high;
                buffer[start + high] = 0x7F;
            }
        }
    }
}

TEST(LongMessage, ByteAccessorsOfAUniversalMessage)
{
    ML::CLongMessage message;
    // Byte 1 is the manufacturer ID and byte 2 the device ID, followed by bytes 3 and 4.
    ASSERT_TRUE(message.Assign(Hex("F0 7E 10 06 02 41 3C 02 00 00 01 00 00 00 F7")));
    EXPECT_EQ(message.GetManufacturerId(), 0x7E);
    EXPECT_EQ(message.GetDeviceId(), 0x10);
    EXPECT_EQ(message.GetByte3(), 0x06);
    EXPECT_EQ(message.GetByte4(), 0x02);

    EXPECT_TRUE(message.SetByte3(0x07));
    EXPECT_TRUE(message.SetByte4(0x01));
    EXPECT_TRUE(message.SetDeviceId(0x7F));
    EXPECT_EQ(ToHex(message).substr(0, 14), "F0 7E 7F 07 01");

    // -1 is refused and leaves byte 1 unchanged.
    EXPECT_FALSE(message.SetManufacturerId(-1));
    EXPECT_EQ(message.GetManufacturerId(), 0x7E);
    EXPECT_TRUE(message.SetManufacturerId(0x41));
    EXPECT_EQ(message.GetManufacturerId(), 0x41);
}

TEST(LongMessage, ShortMessagesHaveNoBytesBeyondTheirEnd)
{
    // A valid 3-byte sysex has no device ID or sub-IDs; reading them must not run off the end and
    // writing them must not replace the closing F7.
    ML::CLongMessage message;
    ASSERT_TRUE(message.Assign(Hex("F0 7E F7")));
    EXPECT_EQ(message.GetManufacturerId(), 0x7E);
    // -1 marks a byte the message does not have.
    EXPECT_EQ(message.GetDeviceId(), -1);
    EXPECT_EQ(message.GetByte3(), -1);
    EXPECT_EQ(message.GetByte4(), -1);
    EXPECT_FALSE(message.SetDeviceId(0x10));
    EXPECT_FALSE(message.SetByte3(0x06));
    EXPECT_FALSE(message.SetByte4(0x01));
    EXPECT_EQ(ToHex(message), "F0 7E F7");

    // Unchecked bytes from the constructor: no negative lengths.
    const ML::CLongMessage tiny(ML::Bytes{0xF0});
    // A lone F0 is kept as given, and its data length is held at 0 rather than going below zero.
    EXPECT_EQ(tiny.GetDataLength(), 0u);
    EXPECT_TRUE(tiny.GetData().empty());
    EXPECT_EQ(tiny.GetManufacturerId(), -1);
}

TEST(LongMessage, SetDataKeepsTheFirstTwoBytes)
{
    ML::CLongMessage message;
    message.SetManufacturerId(0x7E);
    // Bytes 0 and 1 stay, the data replaces everything after them, and F7 is appended. The data
    // length is the size minus 3.
    message.SetData(Hex("7F 06 01"));
    EXPECT_EQ(ToHex(message), "F0 7E 7F 06 01 F7");
    EXPECT_EQ(ToHex(message.GetData()), "7F 06 01");
    EXPECT_EQ(message.GetDataLength(), 3u);
    message.SetData({});
    EXPECT_EQ(ToHex(message), "F0 7E F7");
}

TEST(LongMessage, Dump)
{
    // Bytes 1 to length-2 break after every index whose low nibble is F; one more line break
    // when the length is not a multiple of 16; then the last byte.
    ML::CLongMessage shortOne;
    ASSERT_TRUE(shortOne.Assign(Hex("F0 7E 7F 06 01 F7")));
    // Six bytes: indices 1 to 4 print on one line and none ends in nibble F. Because 6 is not a
    // multiple of 16, one break comes before F7.
    EXPECT_EQ(DumpOf(shortOne), "F0\n" + kColumns + "7E 7F 06 01 \nF7\n");

    ML::Bytes seventeen(17, 0x01);
    seventeen.front() = 0xF0;
    seventeen.back() = 0xF7;
    ML::CLongMessage longOne(seventeen);
    // Seventeen bytes: indices 1 to 15 fill the line, and 15 ends in F, which gives one break.
    // Because 17 is not a multiple of 16, a second break follows before F7.
    EXPECT_EQ(DumpOf(longOne), "F0\n" + kColumns + "01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 \n\nF7\n");

    ML::Bytes sixteen(16, 0x02);
    sixteen.front() = 0xF0;
    sixteen.back() = 0xF7;
    // Sixteen bytes: indices 1 to 14 print, and 14 ends in E. Because 16 is a multiple of 16, F7
    // follows on the same line.
    EXPECT_EQ(DumpOf(ML::CLongMessage(sixteen)),
              "F0\n" + kColumns + "02 02 02 02 02 02 02 02 02 02 02 02 02 02 F7\n");
}

// ---------------------------------------------------------------------------------------------
// The maker's messages

TEST(VantorMessage, ResetAndBuildADataSet)
{
    ML::CVantorMessage message;
    // The bytes are manufacturer 41, device ID 7F, model ID 42 and command 12. With no address or
    // data there is no checksum, which reads as -1.
    EXPECT_EQ(ToHex(message), "F0 41 7F 42 12 F7");
    EXPECT_EQ(message.GetChecksum(), -1);

    message.SetAddress(Hex("00 00 00 01"));
    message.SetData(Hex("05"));
    EXPECT_EQ(ToHex(message), "F0 41 7F 42 12 00 00 00 01 05 F7") << "setters leave the checksum alone";
    message.UpdateChecksum();
    // The checksum makes the sum of address, data and checksum a multiple of 128: 1 + 5 = 6, and
    // 128 - 6 = 122 = 0x7A.
    EXPECT_EQ(ToHex(message), "F0 41 7F 42 12 00 00 00 01 05 7A F7");
    EXPECT_EQ(message.GetChecksum(), 0x7A);

    message.Reset();
    EXPECT_EQ(ToHex(message), "F0 41 7F 42 12 F7");
    EXPECT_TRUE(message.GetAddress().empty());
}

TEST(VantorMessage, FieldSettersMoveTheLaterFields)
{
    ML::CVantorMessage message;
    message.SetModelId(Hex("00 00 3C"));
    // The model ID grows from one byte to three. The command moves from offset 4 to offset 6, and
    // the empty later fields all start at 7.
    EXPECT_EQ(message.GetField(ML::CVantorMessage::kDeviceId).offset, 2);
    EXPECT_EQ(message.GetField(ML::CVantorMessage::kModelId).offset, 3);
    EXPECT_EQ(message.GetField(ML::CVantorMessage::kModelId).length, 3);
    EXPECT_EQ(message.GetField(ML::CVantorMessage::kCommand).offset, 6);
    for (auto field : {ML::CVantorMessage::kAddress, ML::CVantorMessage::kData, ML::CVantorMessage::kChecksum})
    {
        EXPECT_EQ(message.GetField(field).offset, 7);
        EXPECT_EQ(message.GetField(field).length, 0);
    }

    message.SetModelId({});
    message.SetCommand({});
    EXPECT_EQ(ToHex(message), "F0 41 7F 00 00 3C 12 F7") << "empty model ID and command are ignored";

    message.SetDeviceId(0x10);
    message.SetCommand(ML::CVantorMessage::Rq1Command());
    message.SetAddress(Hex("10 00 00 00"));
    message.SetData(Hex("00 00 00 04"));
    message.UpdateChecksum();
    // The address 10 and the data 04 sum to 0x14, so the checksum is 128 - 20 = 108 = 0x6C.
    EXPECT_EQ(ToHex(message), "F0 41 10 00 00 3C 11 10 00 00 00 00 00 00 04 6C F7");
    EXPECT_EQ(ToHex(message.GetModelId()), "00 00 3C");
    EXPECT_EQ(ToHex(message.GetCommand()), "11");

    // Growing an early field keeps every later one intact.
    message.SetModelId(Hex("3D"));
    // The model ID shrinks from three bytes to one, so every later field moves two bytes to the
    // left and the checksum keeps its value, 0x6C.
    EXPECT_EQ(ToHex(message), "F0 41 10 3D 11 10 00 00 00 00 00 00 04 6C F7");
    EXPECT_EQ(ToHex(message.GetAddress()), "10 00 00 00");
    EXPECT_EQ(message.GetChecksum(), 0x6C);

    // Clearing the address removes its four bytes and leaves the checksum byte as it was.
    message.SetAddress({});
    EXPECT_EQ(ToHex(message), "F0 41 10 3D 11 00 00 00 04 6C F7");
}

TEST(VantorMessage, Checksum)
{
    struct Case
    {
        const char* address;
        const char* data;
        int checksum;
    };
    // Sums are taken mod 128. Twelve 7F bytes sum to 1524, which is 116 mod 128, and 128 - 116 =
    // 12 = 0x0C. 1F + 41 + 42 = 162, which is 34 mod 128, and 128 - 34 = 94 = 0x5E. With neither
    // address nor data the result is kNoChecksum, and UpdateChecksum writes no byte.
    const Case cases[] = {
        {"", "", ML::CVantorMessage::kNoChecksum},
        {"10 00 00 00", "", 0x70},
        {"00 00 00 01", "05", 0x7A},
        {"", "01", 0x7F},
        {"7F 7F 7F 7F", "7F 7F 7F 7F 7F 7F 7F 7F", 0x0C},   // sums past 7 bits wrap
        {"1F 00 00 00", "41 42", 0x5E},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.address) + " / " + c.data);
        ML::CVantorMessage message;
        message.SetAddress(Hex(c.address));
        message.SetData(Hex(c.data));
        EXPECT_EQ(message.ComputeChecksum(), c.checksum);
        message.UpdateChecksum();
        EXPECT_EQ(message.GetChecksum(), c.checksum == ML::CVantorMessage::kNoChecksum ? -1 : c.checksum);
    }

    ML::CVantorMessage message;
    message.UpdateChecksum();
    EXPECT_EQ(ToHex(message), "F0 41 7F 42 12 F7") << "no checksum byte without address and data";
}

// The word-wise sum against a plain byte loop: lengths around the word and around a run of 128
// words, starts off the word's alignment, and contents that fill every lane to its top.
TEST(VantorMessage, SumOfBytesMatchesAByteLoop)
{
    // The fixed seed makes the random contents repeat on every run.
    std::mt19937 random(20261212);
    // The 8 spare bytes let the longest length, 2100, start at offset 7 and still fit inside the
    // buffer.
    std::vector<uint8_t> buffer(2100 + 8);
    const std::vector<size_t> lengths = {0, 1, 2, 3, 7, 8, 9, 15, 16, 17, 63, 64, 65, 68, 69, 127, 1023, 1024, 1025,
                                         1031, 1032, 2047, 2048, 2049, 2100};
    for (int contents = 0; contents < 4; ++contents)
    {
        for (uint8_t& b : buffer)
        {
            switch (contents)
            {
            case 0: b = 0xFF; break;                                           // every lane's worst
            case 1: b = 0x7F; break;                                           // the wire's largest
            case 2: b = static_cast<uint8_t>(random()); break;                 // high bytes too
            // Alternating 0x80 and 0x01 by position puts a high byte in every other lane.
            default: b = static_cast<uint8_t>(((&b - buffer.data()) & 1) ? 0x80 : 0x01); break;
            }
        }
        for (size_t length : lengths)
        {
            for (size_t start : {size_t{0}, size_t{1}, size_t{3}, size_t{7}})
            {
                // A 32-bit sum cannot overflow here: 2100 bytes of 0xFF add up to 535500.
                uint32_t expected = 0;
                for (size_t i = 0; i < length; ++i)
                    expected += buffer[start + i];
                EXPECT_EQ(ML::CVantorMessage::SumBytes(buffer.data() + start, length), expected)
                    << "contents " << contents << ", length " << length << ", start " << start;
            }
        }
    }

    // A data set received with a full block: its checksum is the byte-wise one.
    for (size_t dataLength : {size_t{1}, size_t{7}, size_t{64}, size_t{65}, size_t{250}})
    {
        // The header has model ID 00 00 3C, command 12 and the four-byte address 10 00 00 00, so
        // the sum starts at 0x10.
        ML::Bytes bytes = Hex("F0 41 10 00 00 3C 12 10 00 00 00");
        uint32_t sum = 0x10;
        for (size_t i = 0; i < dataLength; ++i)
        {
            bytes.push_back(static_cast<uint8_t>(random() % 0x80));
            sum += bytes.back();
        }
        // 0 - sum, masked to 7 bits, is the byte that brings the total to a multiple of 128.
        bytes.push_back(static_cast<uint8_t>((0u - sum) & 0x7F));
        bytes.push_back(0xF7);
        ML::CVantorMessage message;
        ASSERT_TRUE(message.Parse(bytes, 4));
        EXPECT_EQ(message.ComputeChecksum(), static_cast<int>((0u - sum) & 0x7F)) << dataLength << " data bytes";
        // The parsed checksum byte equals the computed one, so Parse keeps the received byte
        // exactly as it came.
        EXPECT_EQ(message.GetChecksum(), message.ComputeChecksum());
    }
}

TEST(VantorMessage, Parse)
{
    struct Case
    {
        const char* name;
        const char* bytes;
        int addressSize;
        bool ok;
        const char* model = "";
        const char* command = "";
        const char* address = "";
        const char* data = "";
        int checksum = -1;
    };
    const char* dt1 = "F0 41 10 00 00 3C 12 10 00 00 00 41 42 6D F7";
    // The model ID and the command each take their leading 00 bytes plus one more byte, as in 00
    // 00 3C and 00 12. The address takes addressSize bytes after the command, the byte before F7
    // is the checksum, and anything in between is data. With address size 3, the fourth 00 moves
    // into the data.
    const Case cases[] = {
        {"data set, address size 4", dt1, 4, true, "00 00 3C", "12", "10 00 00 00", "41 42", 0x6D},
        {"data set, address size 3", dt1, 3, true, "00 00 3C", "12", "10 00 00", "00 41 42", 0x6D},
        {"request", "F0 41 10 00 00 3C 11 10 00 00 00 00 00 00 04 6C F7", 4, true, "00 00 3C", "11",
         "10 00 00 00", "00 00 00 04", 0x6C},
        {"empty data", "F0 41 10 42 12 01 02 7D F7", 2, true, "42", "12", "01 02", "", 0x7D},
        {"zero-padded command", "F0 41 10 42 00 12 01 7F F7", 1, true, "42", "00 12", "01", "", 0x7F},
        {"address size 0, nothing after the command", "F0 41 10 42 12 F7", 0, true, "42", "12", "", "", -1},
        {"address size 0 with data", "F0 41 10 42 12 05 06 07 F7", 0, true, "42", "12", "", "05 06", 0x07},
        {"five bytes", "F0 41 10 42 F7", 4, false},
        {"three bytes", "F0 7E F7", 0, false},
        {"no F0", "F1 41 10 42 12 01 02 03 F7", 1, false},
        {"no F7", "F0 41 10 42 12 01 02 03 F6", 1, false},
        {"data byte 80h", "F0 41 10 42 12 01 80 03 F7", 1, false},
        {"model ID runs into the end", "F0 41 10 00 00 00 F7", 0, false},
        {"model ID leaves no command", "F0 41 10 00 42 F7", 0, false},
        {"command runs into the end", "F0 41 10 42 00 00 F7", 0, false},
        {"no room for the address", "F0 41 10 42 12 01 02 F7", 4, false},
        {"no room for the checksum", "F0 41 10 42 12 01 02 03 04 F7", 4, false},
        {"address fills the rest", "F0 41 10 42 12 01 02 03 04 05 F7", 4, true, "42", "12", "01 02 03 04", "", 0x05},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ML::CVantorMessage message;
        ASSERT_EQ(message.Parse(Hex(c.bytes), c.addressSize), c.ok);
        if (!c.ok)
        {
            EXPECT_EQ(ToHex(message), "F0 41 7F 42 12 F7") << "a failed parse leaves the message as it was";
            continue;
        }
        // A successful parse keeps the bytes exactly as given.
        EXPECT_EQ(ToHex(message), ToHex(Hex(c.bytes)));
        EXPECT_EQ(message.GetDeviceId(), 0x10);
        EXPECT_EQ(ToHex(message.GetModelId()), c.model);
        EXPECT_EQ(ToHex(message.GetCommand()), c.command);
        EXPECT_EQ(ToHex(message.GetAddress()), c.address);
        EXPECT_EQ(ToHex(message.GetData()), c.data);
        EXPECT_EQ(message.GetChecksum(), c.checksum);
    }
}

TEST(VantorMessage, ParsedMessageCanBeRebuilt)
{
    ML::CVantorMessage message;
    ASSERT_TRUE(message.Parse(Hex("F0 41 10 00 00 3C 12 10 00 00 00 41 42 6D F7"), 4));
    // 0x10 + 0x41 + 0x42 = 147, which is 19 mod 128, and 128 - 19 = 109 = 0x6D.
    EXPECT_EQ(message.ComputeChecksum(), 0x6D);
    message.SetData(Hex("43"));
    message.UpdateChecksum();
    // The new data 0x43 plus the address sum 0x10 gives 83, and 128 - 83 = 45 = 0x2D.
    EXPECT_EQ(ToHex(message), "F0 41 10 00 00 3C 12 10 00 00 00 43 2D F7");
}

TEST(VantorMessage, Dump)
{
    struct Case
    {
        const char* name;
        const char* address;
        const char* data;
        std::string dump;
    };
    // The header bytes fill the first line, and the address follows the column header on its own
    // line. The data starts in the column given by the low nibble of the last address byte, or in
    // column 0 when there is no address, and it breaks after column F. The checksum and F7 end the
    // dump, and an absent checksum shows as FF.
    const Case cases[] = {
        {"no address: data from column 0", "", "01 02", "F0 41 7F 42 12 \n" + kColumns + "\n01 02 \n7D F7\n"},
        {"address ends in E: wraps after two", "10 00 00 0E", "01 02 03 04",
         "F0 41 7F 42 12 \n" + kColumns + "10 00 00 0E \n" + std::string(14 * 3, ' ') + "01 02 \n03 04 \n58 F7\n"},
        {"full line ends without extra break", "00 00 00 00",
         "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F",
         "F0 41 7F 42 12 \n" + kColumns + "00 00 00 00 \n00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \n08 F7\n"},
        {"no data, no checksum", "", "", "F0 41 7F 42 12 \n" + kColumns + "\nFF F7\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ML::CVantorMessage message;
        message.SetAddress(Hex(c.address));
        message.SetData(Hex(c.data));
        // The checksums follow from the rule above: 10 + 0E + 1 + 2 + 3 + 4 = 40 gives 0x58, and 0
        // through 15 sum to 120, which gives 0x08.
        message.UpdateChecksum();
        EXPECT_EQ(DumpOf(message), c.dump);
    }

    ML::CVantorMessage withModel;
    withModel.SetDeviceId(0x10);
    withModel.SetModelId(Hex("00 00 3C"));
    withModel.SetAddress(Hex("01"));
    withModel.UpdateChecksum();
    // With an address and no data, no data line is printed. The address 01 alone gives the
    // checksum 0x7F.
    EXPECT_EQ(DumpOf(withModel), "F0 41 10 00 00 3C 12 \n" + kColumns + "01 \n7F F7\n");
}

// Random and mutated bytes: the parsers never fail unsoundly, and whatever they accept keeps its
// fields inside the message, tiling it in order.
TEST(MessageFuzz, RandomAndMutatedBytes)
{
    std::mt19937 random(20261210);
    // The seed is a data set that parses, so small mutations often produce bytes that still parse.
    const ML::Bytes seed = Hex("F0 41 10 00 00 3C 12 10 00 00 00 41 42 6D F7");
    for (int round = 0; round < 20000; ++round)
    {
        ML::Bytes bytes;
        if (round % 2 == 0)
        {
            bytes = seed;
            // Each round makes one to four edits: an overwrite, a deletion, an insertion of 0, 1
            // or 2, or a truncation. The small inserted values reach the 00-padding rules for the
            // model ID and the command.
            const int mutations = 1 + static_cast<int>(random() % 4);
            for (int m = 0; m < mutations; ++m)
            {
                const size_t at = bytes.empty() ? 0 : random() % bytes.size();
                switch (random() % 4)
                {
                case 0:
                    if (!bytes.empty())
                        bytes[at] = static_cast<uint8_t>(random());
                    break;
                case 1:
                    if (!bytes.empty())
                        bytes.erase(bytes.begin() + static_cast<long>(at));
                    break;
                case 2:
                    bytes.insert(bytes.begin() + static_cast<long>(at), static_cast<uint8_t>(random() % 3));
                    break;
                default:
                    bytes.resize(at);
                    break;
                }
            }
        }
        else
        {
            // Odd rounds build up to 11 bytes, about half of them 7-bit. Half of those rounds are
            // framed with F0 and F7, so validation has to go past the first and last byte.
            bytes.resize(random() % 12);
            for (uint8_t& b : bytes)
                b = static_cast<uint8_t>(random() % 2 ? random() % 0x80 : random());
            if (!bytes.empty() && random() % 2)
            {
                bytes.front() = 0xF0;
                bytes.back() = 0xF7;
            }
        }
        // Address sizes range from -1 to 4, so a negative size is offered too.
        const int addressSize = static_cast<int>(random() % 6) - 1;

        ML::CVantorMessage message;
        if (message.Parse(bytes, addressSize))
        {
            ASSERT_EQ(ML::Bytes(message), bytes);
            // The fields start right after F0 and the manufacturer byte, at offset 2, and each one
            // begins where the one before it ends.
            int32_t expected = 2;
            for (int f = 0; f < ML::CVantorMessage::kFieldCount; ++f)
            {
                const auto& field = message.GetField(static_cast<ML::CVantorMessage::EField>(f));
                ASSERT_EQ(field.offset, expected) << ToHex(bytes) << " field " << f;
                ASSERT_GE(field.length, 0);
                expected += field.length;
            }
            // All fields end before the closing F7.
            ASSERT_LE(expected, static_cast<int32_t>(bytes.size()) - 1);
            const int checksum = message.ComputeChecksum();
            ASSERT_TRUE(checksum == ML::CVantorMessage::kNoChecksum || (checksum >= 0 && checksum < 0x80));
        }
        ML::CLongMessage sysex;
        if (sysex.Assign(bytes))
        {
            // Every accessor stays within the bytes.
            sysex.GetByte3();
            sysex.GetByte4();
            sysex.GetDeviceId();
            // An accepted sysex's data length is its size minus the F0, the manufacturer ID and
            // the F7.
            ASSERT_EQ(sysex.GetDataLength() + 3, bytes.size());
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Identity Request and reply

TEST(IdentityMessage, RequestAndReply)
{
    // A request is F0 7E, the device ID, 06 01, then F7. A device ID of 7F gives the broadcast
    // form.
    EXPECT_EQ(ToHex(ML::MakeIdentityRequest(0x10)), "F0 7E 10 06 01 F7");
    EXPECT_EQ(ToHex(ML::MakeIdentityRequest(0x7F)), "F0 7E 7F 06 01 F7");

    struct Case
    {
        const char* name;
        const char* bytes;
        bool request;
        bool reply;
    };
    // A reply must be exactly 15 bytes: F0 7E, the device ID, 06 02, the manufacturer ID, two
    // family bytes, two member bytes, four version bytes, then F7. Fourteen or sixteen bytes fail,
    // as do 7F in byte 1 and any byte with its high bit set.
    const Case cases[] = {
        {"request", "F0 7E 10 06 01 F7", true, false},
        {"broadcast request", "F0 7E 7F 06 01 F7", true, false},
        {"reply", "F0 7E 10 06 02 41 3C 02 00 00 01 00 00 00 F7", false, true},
        {"reply of 14 bytes", "F0 7E 10 06 02 41 3C 02 00 00 01 00 00 F7", false, false},
        {"reply of 16 bytes", "F0 7E 10 06 02 41 3C 02 00 00 01 00 00 00 00 F7", false, false},
        {"real-time universal", "F0 7F 10 06 01 F7", false, false},
        {"three bytes", "F0 7E F7", false, false},
        {"five bytes", "F0 7E 10 06 F7", false, false},
        {"unterminated", "F0 7E 10 06 01", false, false},
        {"data byte 80h", "F0 7E 10 06 02 C1 3C 02 00 00 01 00 00 00 F7", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ML::IsIdentityRequest(Hex(c.bytes)), c.request);
        ML::CIdentityReply reply;
        EXPECT_EQ(ML::ParseIdentityReply(Hex(c.bytes), reply), c.reply);
        if (c.reply)
        {
            EXPECT_EQ(reply.deviceId, 0x10);
            EXPECT_EQ(reply.manufacturerId, 0x41);
            EXPECT_EQ(ToHex(reply.family), "3C 02");
            EXPECT_EQ(ToHex(reply.member), "00 00");
            EXPECT_EQ(ToHex(reply.version), "01 00 00 00");
        }
    }
}
