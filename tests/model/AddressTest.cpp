/*
 * Checks CVeyAddress, which packs seven bits into each byte with the first byte most significant,
 * in both directions, along with its strict ParseBytes and ParseText readers. It also checks the
 * half-open CVeyAddressRange and the dotted-path helpers. Table rows run under SCOPED_TRACE so
 * that a failure names its row.
 */
#include "model/CVeyAddress.h"
#include "toolkit/gt/NumberText.h"

#include <gtest/gtest.h>

namespace
{
struct CPackingCase
{
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t number;
};

TEST(AddressTest, SetFromBytesPacksSevenBitsPerByte)
{
    // Bytes shift in seven bits at a time: {0, 0, 0x10, 0} gives 0x10 << 7 = 0x800, and {0x1F, 0,
    // 0, 0} gives 0x1F << 21 = 0x3E00000. The last row is not masked: 0x01 << 7 plus the whole
    // 0x80 is 0x100.
    const CPackingCase cases[] = {
        {"zero", {0, 0, 0, 0}, 0},
        {"third byte", {0, 0, 0x10, 0}, 0x800},
        {"second byte", {0, 1, 0, 0}, 0x4000},
        {"first byte", {0x1F, 0, 0, 0}, 0x3E00000},
        {"user area", {0x30, 0, 0, 0}, 0x6000000},
        {"all ones", {0x7F, 0x7F, 0x7F, 0x7F}, 0xFFFFFFF},
        {"empty", {}, 0},
        {"unmasked byte adds its full value", {0x01, 0x80}, 0x100},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CVeyAddress address;
        address.SetFromBytes(c.bytes);
        EXPECT_EQ(address.Get(), c.number);
    }
}

TEST(AddressTest, SetFromBytesOfOverlongInputWrapsWithoutOverflow)
{
    // Six bytes of 7F are 42 bits: the result wraps (the sanitizer checks there is no overflow).
    CVeyAddress address;
    address.SetFromBytes(std::vector<uint8_t>(6, 0x7F));
    // The low 32 of the 42 set bits are all ones, which reads as -1 in an int32_t.
    EXPECT_EQ(address.Get(), -1);
}

TEST(AddressTest, ToBytesWritesTheChosenWidth)
{
    // 0x2000800 is 0x10 << 21 plus 0x10 << 7, so four bytes give {0x10, 0, 0x10, 0}. A width below
    // 1 is taken as 1 and a width above 4 as 4. A one-byte result keeps only the low seven bits,
    // so 0x85 gives 5.
    struct CCase
    {
        const char* name;
        int32_t number;
        int size;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"four bytes", 0x2000800, 4, {0x10, 0x00, 0x10, 0x00}},
        {"data size 180h", 0x180, 4, {0x00, 0x00, 0x03, 0x00}},
        {"three bytes drop the first", 0x2000800, 3, {0x00, 0x10, 0x00}},
        {"size 1 keeps the low 7 bits", 0x800, 1, {0x00}},
        {"size below 1 gives one byte", 0x85, 0, {0x05}},
        {"size above 4 gives four", 0x7F, 9, {0x00, 0x00, 0x00, 0x7F}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CVeyAddress(c.number).ToBytes(c.size), c.bytes);
    }
}

TEST(AddressTest, ParseBytesRefusesWhatTheWireCannotCarry)
{
    // Starting at -7 shows whether a call wrote the value: a failed parse must leave it alone.
    int32_t value = -7;
    EXPECT_TRUE(CVeyAddress::ParseBytes({0x7F, 0x7F, 0x7F, 0x7F}, value));
    EXPECT_EQ(value, 0xFFFFFFF);
    value = -7;
    EXPECT_FALSE(CVeyAddress::ParseBytes({0, 0, 0, 0, 1}, value)) << "five bytes";
    EXPECT_FALSE(CVeyAddress::ParseBytes({0xFF, 0xFF, 0xFF, 0xFF}, value)) << "past 28 bits";
    // Both refusals kept -7. Five bytes are more than the four allowed, and 0xFF has its top bit
    // set.
    EXPECT_EQ(value, -7);
}

// Text read straight into an address must give what its bytes give, for every text: all short
// texts of digits, blanks, a character that is no digit and a NUL, beside a few longer ones.
TEST(AddressTest, ParseTextReadsAsTheBytesOfTheText)
{
    // This is the reference reading: hex text to bytes, then ParseBytes. ParseText must agree on
    // both the value and the success.
    const auto viaBytes = [](const std::string& text, int32_t& value) {
        GT::CBytes bytes;
        return GT::HexStringToBytes(text, bytes) && CVeyAddress::ParseBytes(bytes, value);
    };
    const auto check = [&](const std::string& text) {
        int32_t expected = -7;
        int32_t value = -7;
        const bool expectedOk = viaBytes(text, expected);
        EXPECT_EQ(CVeyAddress::ParseText(text, value), expectedOk) << '"' << text << '"';
        EXPECT_EQ(value, expected) << '"' << text << '"';
    };
    // Seven characters over lengths 0 to 5 give 1 + 7 + 49 + 343 + 2401 + 16807 = 19608 texts.
    const char alphabet[] = {'0', '7', 'F', 'a', 'g', ' ', '\0'};
    std::string text;
    for (size_t length = 0; length <= 5; ++length)
    {
        std::vector<size_t> digits(length, 0);
        for (;;)
        {
            text.assign(length, ' ');
            for (size_t i = 0; i < length; ++i)
                text[i] = alphabet[digits[i]];
            check(text);
            // This is an odometer step: digits[0] counts up and each wrap carries into the next
            // position. When every position has wrapped, i reaches length and this length is done.
            // With length 0 the empty text is checked once.
            size_t i = 0;
            while (i < length && ++digits[i] == sizeof alphabet)
                digits[i++] = 0;
            if (i == length)
                break;
        }
    }
    for (const char* longer : {"10 00 00 00", "7F 7F 7F 7F", "FF 7F 7F 7F", "00 00 00 00 00", " 01  02 ", "1 2 3 4",
                               "10 00 00 0", "10 00 00 000", "7f 7f 7f 7f", "10 0x 00"})
        check(longer);
}

TEST(AddressRangeTest, ContainsOverlapsAndIntersect)
{
    // Ranges are [begin, end), so begin == end is empty and contains not even its own bound.
    const CVeyAddressRange empty(5, 5);
    EXPECT_FALSE(empty.Contains(5));
    EXPECT_FALSE(empty.Overlaps(CVeyAddressRange(0, 10)));
    EXPECT_FALSE(CVeyAddressRange(0, 10).Overlaps(empty));
    CVeyAddressRange result;
    EXPECT_FALSE(result.Intersect(empty, CVeyAddressRange(0, 10)));

    // a and b only touch at 4, which belongs to b alone, so they do not overlap.
    const CVeyAddressRange a(0, 4), b(4, 8);
    EXPECT_TRUE(a.Contains(0));
    EXPECT_FALSE(a.Contains(4));
    EXPECT_FALSE(a.Overlaps(b));
    EXPECT_FALSE(result.Intersect(a, b));
    EXPECT_EQ(result, CVeyAddressRange(4, 4)) << "fields are written even when empty";

    EXPECT_TRUE(result.Intersect(CVeyAddressRange(2, 6), a));
    EXPECT_EQ(result, CVeyAddressRange(2, 4));
    EXPECT_EQ(result.GetSize(), 2);
    EXPECT_TRUE(CVeyAddressRange(2, 6).Overlaps(a));
}

// Only whole dot-separated components match: "fmx" is not "fm", and "fm." with nothing after the
// dot is refused. On a match, rest receives what follows the dot.
TEST(PathTest, MatchPathPrefixTakesWholeComponents)
{
    struct CCase
    {
        const char* path;
        const char* name;
        bool match;
        const char* rest;
    } cases[] = {
        {"fm", "fm", true, ""},
        {"fm.pat.common", "fm", true, "pat.common"},
        {"fmx.pat", "fm", false, ""},
        {"fm.", "fm", false, ""},
        {"f", "fm", false, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.path) + " / " + c.name);
        std::string rest = "untouched";
        EXPECT_EQ(MatchPathPrefix(c.path, c.name, rest), c.match);
        if (c.match)
        {
            EXPECT_EQ(rest, c.rest);
        }
    }
}

TEST(PathTest, ArrayElementNamesAndPathComponents)
{
    EXPECT_EQ(MakeArrayElementName("tone", 2), "tone[2]");
    // The arguments are a start component and a count, where -1 runs to the end. Starting past the
    // last component gives empty text.
    EXPECT_EQ(GetPathComponents("fm.pat.common.level", 1, 2), "pat.common");
    EXPECT_EQ(GetPathComponents("fm.pat.common.level", 2, -1), "common.level");
    EXPECT_EQ(GetPathComponents("fm.pat", 2, 1), "");
}
}
