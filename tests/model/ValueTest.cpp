/*
 * Exercises the value model through its public calls: the number and text encodings, clamping,
 * number tables, parsing of script numbers and ranges, loading a declaration and the trace lines
 * its errors produce, attaching to a leaf, transmission, and path references with bracket
 * expressions. The small cases build a single value inside a root and a 16-byte leaf through
 * CSingleValue. The later cases build the sample model from the support code and look values up by
 * path through the manager singleton. Each test resets the model before and after it runs, because
 * that one manager instance is shared by every test. CTraceCapture collects the trace text written
 * during its lifetime, so the exact error lines can be compared.
 */
#include "model/CVeyBufferManager.h"
#include "model/CVeyValue.h"
#include "model/CVeyValueRef.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/support/TraceCapture.h"

#include <gtest/gtest.h>

namespace
{
// Every call goes to the same singleton, so definitions interned here live until ResetModel clears
// the model.
CVeyBufferManager& Manager()
{
    return CVeyBufferManager::GetInstance();
}

// One value at byte 0 of a 16-byte leaf under a root "r".
class CSingleValue
{
public:
    // A range end of 0 means no range was given. The value then covers exactly its encoding's size
    // from byte 0, for example bytes 0 to 2 for int2x7.
    explicit CSingleValue(CVeyValueDefinition definition)
    {
        if (definition.range.end == 0)
            definition.range = {0, CVeyValueDefinition::GetEncodingSize(definition.encoding)};
        m_root = CreateStruct(CVeyStruct::kRoot);
        m_root->SetDefinition(Manager().InternStructDefinition({"r", {0, 16}}));
        auto leaf = CreateStruct(CVeyStruct::kLeaf);
        leaf->SetDefinition(Manager().InternStructDefinition({"l", {0, 16}}));
        // The returned pointer belongs to the leaf, which moves into m_root on the next line. The
        // pointer stays valid only as long as this object does.
        value = leaf->AddValue(Manager().InternValueDefinition(definition));
        m_root->AddChild(std::move(leaf));
        // Attach must succeed here, or every check on the value below would be reading a value
        // that was never placed.
        EXPECT_TRUE(m_root->Attach(nullptr));
    }
    // Prints every byte of the value, not just the used ones, so a test also sees what the setter
    // wrote into padding.
    std::string Bytes() const { return Hex(value->GetBytes(), static_cast<size_t>(value->GetSize())); }

    CVeyValue* value;

private:
    std::unique_ptr<CVeyStruct> m_root;
};

// The range is left at its default so that CSingleValue fills it in from the encoding size.
CVeyValueDefinition Definition(int32_t encoding, int32_t min, int32_t max)
{
    CVeyValueDefinition definition;
    definition.name = "v";
    definition.encoding = encoding;
    definition.min = min;
    definition.max = max;
    return definition;
}

class ValueTest : public ::testing::Test
{
protected:
    // Resetting in both places means a failing test cannot leave interned definitions or a
    // provider behind for the next one.
    void SetUp() override { ResetModel(); }
    void TearDown() override { ResetModel(); }
};

TEST_F(ValueTest, EncodingsWriteAndReadTheirBytes)
{
    using D = CVeyValueDefinition;
    // Each case writes number, compares the hex bytes, and reads back readBack. As a worked
    // example, 1000 in int2x7 is 7*128+104, which gives 07 68 with 7 bits per byte. For int2x4, -3
    // is the 8-bit pattern FD split into nibbles, 0F 0D. The read-back sign follows the range: 7F
    // reads as -1 when min is -64 and as 127 when min is 0.
    struct CCase
    {
        const char* name;
        int32_t encoding, min, max, number;
        const char* bytes;
        int32_t readBack;
    } cases[] = {
        {"int1x7", D::kInt1x7, 0, 127, 100, "64", 100},
        {"int1x7 signed -1", D::kInt1x7, -64, 63, -1, "7F", -1},
        {"int1x7 unsigned reads 127", D::kInt1x7, 0, 127, -1, "7F", 127},
        {"int2x7 1000", D::kInt2x7, 0, 16383, 1000, "07 68", 1000},
        {"int3x7", D::kInt3x7, -1048576, 1048575, -2, "7F 7F 7E", -2},
        {"int5x7 12345678h", D::kInt5x7, 0, 127, 0x12345678, "01 11 51 2C 78", 0x12345678},
        {"int5x7 -1 whatever its range", D::kInt5x7, 0, 127, -1, "7F 7F 7F 7F 7F", -1},
        {"int5x7 INT_MIN", D::kInt5x7, 0, 127, INT32_MIN, "78 00 00 00 00", INT32_MIN},
        {"int2x4 -3", D::kInt2x4, -128, 127, -3, "0F 0D", -3},
        {"int3x4 -200", D::kInt3x4, -2048, 2047, -200, "0F 03 08", -200},
        {"int4x4 1234h", D::kInt4x4, 0, 65535, 0x1234, "01 02 03 04", 0x1234},
        {"bits that do not fit are dropped", D::kInt1x7, 0, 127, 0x1FF, "7F", 127},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSingleValue v(Definition(c.encoding, c.min, c.max));
        v.value->SetNumber(c.number);
        EXPECT_EQ(v.Bytes(), c.bytes);
        // A non-string encoding always reports kNumber, whatever the number was.
        EXPECT_EQ(v.value->GetNumber(), c.readBack);
        EXPECT_EQ(v.value->GetKind(), CVeyValue::kNumber);
    }
}

TEST_F(ValueTest, ClippedSettersClampIntoTheRangeEitherWayRound)
{
    CSingleValue v(Definition(CVeyValueDefinition::kInt1x7, 10, 20));
    // With range 10..20, 99 clamps to 20 and -5 clamps to 10.
    v.value->SetNumberClipped(99);
    EXPECT_EQ(v.value->GetNumber(), 20);
    v.value->SetNumberClipped(-5);
    EXPECT_EQ(v.value->GetNumber(), 10);
    // min 20 and max 10 are reversed, yet 99 still clamps to 20. Clipping therefore uses the lower
    // and upper of the two bounds, whichever field holds them.
    CSingleValue reversed(Definition(CVeyValueDefinition::kInt1x7, 20, 10));
    reversed.value->SetNumberClipped(99);
    EXPECT_EQ(reversed.value->GetNumber(), 20);
    // Without a number table, index i maps to min + i, so 10 + 3 gives 13.
    v.value->SetIndex(3);
    EXPECT_EQ(v.value->GetNumber(), 13);
    EXPECT_EQ(v.value->GetIndex(), 3);
}

TEST_F(ValueTest, TextsAreClippedPaddedAndNeverWrittenPastTheValue)
{
    // For a string, min and max bound each character code, here 32 to 127.
    CVeyValueDefinition definition = Definition(CVeyValueDefinition::kString, 32, 127);
    definition.range = {0, 4};
    CSingleValue v(definition);
    v.value->SetTextClipped("AB");
    EXPECT_EQ(v.value->GetText(), "AB  ");
    v.value->SetTextClipped("ABCDEF");
    EXPECT_EQ(v.value->GetText(), "ABCD");
    // Each character is clamped on its own: 0x01 rises to 32, a space, and 0xC8 drops to 127. The
    // fourth byte is padding.
    v.value->SetTextClipped(std::string("\x01z\xC8", 3));
    EXPECT_EQ(v.value->GetText(), std::string(" z\x7F ", 4));
    EXPECT_EQ(v.value->GetKind(), CVeyValue::kText);

    // The leaf's next bytes stay untouched by an over-long plain text.
    v.value->SetText("WXYZ-overflow");
    EXPECT_EQ(v.value->GetText(), "WXYZ");
    // Byte 4 of the leaf sits just past the 4-byte value. It must still be 0 after the longer
    // plain SetText.
    EXPECT_EQ(v.value->GetParent()->GetData()->at(4), 0);
    EXPECT_EQ(v.value->GetNumber(), 0) << "texts read as 0";
}

TEST_F(ValueTest, NumberTablesMapIndexesAndStayInBounds)
{
    // The table maps indexes 0 to 4 onto the numbers 0, 1, 2, 4 and 8.
    CFakeNumberTable table({0, 1, 2, 4, 8});
    CVeyValueDefinition definition = Definition(CVeyValueDefinition::kInt1x7, 0, 8);
    definition.numberTable = &table;
    CSingleValue v(definition);
    const CVeyValueDefinition& d = *v.value->GetDefinition();
    EXPECT_EQ(d.GetValueCount(), 5);
    v.value->SetIndex(3);
    EXPECT_EQ(v.value->GetNumber(), 4);
    EXPECT_EQ(v.value->GetIndex(), 3);
    v.value->SetNumber(5);
    // 5 is not in the table, so the reverse lookup returns the value count, 5, rather than a valid
    // index.
    EXPECT_EQ(v.value->GetIndex(), 5) << "a number not in the table gives the count";
    // Indexes outside the table (such as that count) are kept inside it instead of read past it.
    EXPECT_EQ(d.IndexToValue(5), 8);
    EXPECT_EQ(d.IndexToValue(-1), 0);
    // The index is clipped to the last entry, 4, which maps to 8.
    v.value->SetIndexClipped(100);
    EXPECT_EQ(v.value->GetNumber(), 8);
}

TEST_F(ValueTest, ValueCountOfAFullWidthRangeDoesNotOverflow)
{
    const CVeyValueDefinition d = Definition(CVeyValueDefinition::kInt5x7, INT32_MIN, INT32_MAX);
    // The range spans 2^32 numbers, which does not fit in int32. The count is capped at INT32_MAX
    // instead of wrapping.
    EXPECT_EQ(d.GetValueCount(), INT32_MAX);
    EXPECT_EQ(d.IndexToValue(0), INT32_MIN);
}

TEST_F(ValueTest, TypeNamesGiveTheirEncodingAndNearMissesNone)
{
    using D = CVeyValueDefinition;
    const struct
    {
        const char* name;
        int32_t encoding;
    } cases[] = {
        {"", D::kInt1x7}, {"int1x7", D::kInt1x7}, {"int2x7", D::kInt2x7}, {"int3x7", D::kInt3x7},
        {"int5x7", D::kInt5x7}, {"int2x4", D::kInt2x4}, {"int3x4", D::kInt3x4}, {"int4x4", D::kInt4x4},
        {"string", D::kString}, {"int4x7", D::kUnknown}, {"int1x4", D::kUnknown}, {"int1y7", D::kUnknown},
        {"Int1x7", D::kUnknown}, {"int1x7 ", D::kUnknown}, {"int10x7", D::kUnknown}, {"strings", D::kUnknown},
        {"array", D::kUnknown},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Only exact, case-sensitive names match, and the empty name defaults to int1x7. A
        // trailing space, a wrong letter or an unlisted width all give kUnknown.
        EXPECT_EQ(D::GetEncodingCode(c.name), c.encoding);
    }
}

TEST_F(ValueTest, ParseNumberAndRangeReadTheScriptForms)
{
    using D = CVeyValueDefinition;
    struct CCase
    {
        const char* text;
        int32_t encoding;
        bool ok;
        int32_t min, max;
    } ranges[] = {
        {"0,127", D::kInt1x7, true, 0, 127},
        {"0,127S", D::kInt1x7, true, 0, 191},
        {"-64S,63S", D::kInt1x7, true, 0, 127},
        {"-10S,20", D::kInt2x4, true, 118, 20},
        {"0x10,010", D::kInt1x7, true, 16, 8},
        {"5", D::kInt1x7, false, 0, 0},
        {"0 ,127", D::kInt1x7, false, 0, 0},
        {"0,127 ", D::kInt1x7, false, 0, 0},
        {"0,127X", D::kInt1x7, false, 0, 0},
        {"a,b", D::kInt1x7, false, 0, 0},
        {"+5,-5", D::kInt1x7, true, 5, -5},
        {"-64S,63", D::kInt1x7, true, 0, 63},
        {"0,127SS", D::kInt1x7, true, 0, 191},
        {"08,9", D::kInt1x7, false, 0, 0},
        {"5,", D::kInt1x7, false, 0, 0},
        {"5S,S", D::kInt1x7, false, 0, 0},
        {"5S", D::kInt1x7, false, 0, 0},
    };
    for (const auto& c : ranges)
    {
        SCOPED_TRACE(c.text);
        // min and max start at -1 so that a passing parse has to overwrite both of them.
        int32_t min = -1, max = -1;
        EXPECT_EQ(D::ParseRange(c.encoding, c.text, min, max), c.ok);
        if (c.ok)
        {
            EXPECT_EQ(min, c.min);
            EXPECT_EQ(max, c.max);
        }
    }
    int32_t n = 0;
    // S adds the encoding's center. For int1x7 that is 64, so -10S gives 54. The same rule turns
    // "0,127S" into 0 to 191 and "-10S,20" for int2x4 into 118 to 20.
    EXPECT_TRUE(D::ParseNumber(D::kInt1x7, "-10S", n));
    EXPECT_EQ(n, 54);
    EXPECT_TRUE(D::ParseNumber(D::kInt4x4, "0S", n));
    EXPECT_EQ(n, 32768);
    // int2x7 has no center, so S adds nothing here.
    EXPECT_TRUE(D::ParseNumber(D::kInt2x7, "5S", n));
    EXPECT_EQ(n, 5) << "no center for int2x7";
    // The value is read as a long and kept to its low 32 bits, so 0xFFFFFFFF becomes -1 and
    // 4294967297 becomes 1.
    EXPECT_TRUE(D::ParseNumber(D::kInt5x7, "0xFFFFFFFF", n));
    EXPECT_EQ(n, -1) << "wraps like a 32-bit long";
    // After the number, only the end of the text or an S may follow, so a trailing space fails.
    EXPECT_FALSE(D::ParseNumber(D::kInt1x7, "10 ", n));
    EXPECT_FALSE(D::ParseNumber(D::kInt1x7, "", n));
    // The forms scanf's "%li%c" takes, whether or not the text is digits, signs and S alone.
    const struct
    {
        const char* text;
        bool ok;
        int32_t number;
    } numbers[] = {
        {"010", true, 8},         {"08", false, 0},      {"+7", true, 7},      {"-0", true, 0},
        {"5SS", true, 69},        {"5Sx", true, 69},     {"S", false, 0},      {"-", false, 0},
        {"+-5", false, 0},        {" 5", true, 5},       {"5-", false, 0},     {"0x10S", true, 80},
        {"4294967297", true, 1},  {"99999999999999999999", true, -1},
    };
    for (const auto& c : numbers)
    {
        SCOPED_TRACE(c.text);
        // n is reset to -7 for each case, so a kept value cannot come from an earlier case.
        n = -7;
        // Some of these cases show what the rule allows. "08" reads 0 as octal and then meets 8,
        // not S. "5SS" and "5Sx" stop after the first S, giving 69. "0x10S" is 16 + 64 = 80.
        EXPECT_EQ(D::ParseNumber(D::kInt1x7, c.text, n), c.ok);
        if (c.ok)
        {
            EXPECT_EQ(n, c.number);
        }
    }
}

TEST_F(ValueTest, DeclarationErrorsGiveTheirLines)
{
    CFakeNumberTables tables;
    tables.tables.emplace("rates", CFakeNumberTable({0, 1, 2}));
    // The manager resolves numberTableRef through this provider. Only "rates" exists, so "nope"
    // must fail.
    Manager().SetNumberTableProvider(&tables);
    struct CCase
    {
        const char* name;
        const char* type;
        CAttrs attributes;
        const char* line;
    } cases[] = {
        {"unknown type", "int9x9", {{"name", "v"}}, "Value type is unknown. : v : int9x9\n"},
        {"bad address", "int1x7", {{"name", "v"}, {"address", "0G"}}, "Value address is invalid. : v : 0G\n"},
        {"address past 28 bits", "int1x7", {{"name", "v"}, {"address", "01 00 00 00 00"}},
         "Value address is invalid. : v : 01 00 00 00 00\n"},
        {"bad size", "string", {{"name", "v"}, {"size", "x"}}, "Value size is invalid. : v : x\n"},
        {"bad range", "int1x7", {{"name", "v"}, {"range", "5"}}, "Value range is invalid. : v : 5\n"},
        {"bad default", "int1x7", {{"name", "v"}, {"default", "ten"}}, "Value default is invalid. : v : ten\n"},
        {"missing table", "int1x7", {{"name", "v"}, {"numberTableRef", "nope"}}, "Unable to find number table. : v : nope.\n"},
        {"default too long", "string", {{"name", "v"}, {"size", "02"}, {"default", "ABC"}},
         "Value default is too long. : v : ABC\n"},
        {"string without size", "string", {{"name", "v"}, {"default", "A"}}, "Value default is too long. : v : A\n"},
        {"wrong size", "int2x7", {{"name", "v"}, {"size", "03"}}, "Value size must be 02. : v : 03\n"},
        {"default out of range", "int1x7", {{"name", "v"}, {"range", "0,10"}, {"default", "11"}},
         "Value default is out of range [0,10]. : v : 11\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CVeyElementDefinition::CAttributes attributes(c.attributes);
        CVeyValue value;
        CTraceCapture trace;
        // Every case must fail and trace exactly one line of the form message, name, then the
        // offending text. The missing-table line alone ends in a period after that text.
        EXPECT_FALSE(value.LoadDefinition(c.type, attributes, 0));
        EXPECT_EQ(trace.Text(), c.line);
    }
}

TEST_F(ValueTest, DeclarationTakesKnownAttributesAndPoolsTheRecord)
{
    CFakeNumberTables tables;
    tables.tables.emplace("rates", CFakeNumberTable({0, 1, 2, 4, 8}));
    Manager().SetNumberTableProvider(&tables);
    // The duplicate name and the unknown colour are there to test how repeated and unrecognised
    // attributes are handled.
    CVeyElementDefinition::CAttributes attributes{{"name", "x"}, {"range", "0,8"}, {"colour", "red"},
                                                  {"numberTableRef", "rates"}, {"default", "4"}, {"name", "rate"}};
    CVeyValue value;
    // The last argument is the value's start address. With a one-byte int1x7 that gives the range
    // 7 to 8.
    ASSERT_TRUE(value.LoadDefinition("", attributes, 7));
    const CVeyValueDefinition& d = *value.GetDefinition();
    EXPECT_EQ(d.name, "rate") << "the last name wins";
    EXPECT_EQ(d.range, CVeyAddressRange(7, 8));
    EXPECT_EQ(d.encoding, CVeyValueDefinition::kInt1x7);
    EXPECT_EQ(d.defaultNumber, 4);
    // The default 4 sits at table index 3.
    EXPECT_EQ(d.GetDefaultIndex(), 3);
    EXPECT_EQ(d.numberTable, tables.FindNumberTable("rates"));
    // Recognised attributes are removed from the list as they are consumed. Only the unknown
    // colour is left.
    ASSERT_EQ(attributes.size(), 1u);
    EXPECT_EQ(attributes[0].first, "colour");

    CVeyElementDefinition::CAttributes again{{"name", "rate"}, {"range", "0,8"}, {"numberTableRef", "rates"},
                                             {"default", "4"}};
    CVeyValue twin;
    ASSERT_TRUE(twin.LoadDefinition("int1x7", again, 7));
    // The second declaration has the same fields but a different attribute order and an explicit
    // type. It still interns to the same definition pointer.
    EXPECT_EQ(twin.GetDefinition(), value.GetDefinition()) << "equal records are shared";
}

TEST_F(ValueTest, ValueThatReachesPastItsLeafDoesNotAttach)
{
    auto leaf = CreateStruct(CVeyStruct::kLeaf);
    leaf->SetDefinition(Manager().InternStructDefinition({"l", {0, 2}}));
    CVeyValueDefinition definition = Definition(CVeyValueDefinition::kInt2x7, 0, 127);
    // The leaf spans bytes 0 to 2, but this two-byte value covers bytes 1 to 3, so it ends one
    // byte past the leaf.
    definition.range = {1, 3};
    leaf->AddValue(Manager().InternValueDefinition(definition));
    auto root = CreateStruct(CVeyStruct::kRoot);
    root->SetDefinition(Manager().InternStructDefinition({"r", {0, 2}}));
    root->AddChild(std::move(leaf));
    CTraceCapture trace;
    EXPECT_FALSE(root->Attach(nullptr));
    // The error names the value by its full dotted path, root first.
    EXPECT_EQ(trace.Text(), "Value address range exceeds parent struct's one. : r.l.v\n");
}

TEST_F(ValueTest, TransmitSendsTheValuesBytesAtItsAbsoluteAddress)
{
    ASSERT_TRUE(BuildSampleModel());
    CVeyValue* cutoff = Manager().FindValueOrNull("fm.pat.tone[1].cutoff");
    // Transmit returns false while the root has no output bound.
    EXPECT_FALSE(cutoff->Transmit()) << "no output yet";
    CRecordingTransmitter out;
    auto* root = static_cast<CVeyRootStruct*>(Manager().FindStructOrNull("fm"));
    ASSERT_TRUE(root->SetMidiOut(&out));
    cutoff->SetNumber(1000);
    EXPECT_TRUE(cutoff->Transmit());
    ASSERT_EQ(out.sent.size(), 1u);
    // 1000 is sent as its int2x7 bytes 07 68, at the value's absolute address rather than its
    // offset inside the leaf.
    EXPECT_EQ(out.sent[0], (CSentDt1{0x2001081, {0x07, 0x68}}));

    // The output's frame grew after binding: a message that would exceed the limit is not sent.
    out.SetFrameSize(kVeyMaxMessageSize - 1);
    // The output's frame is checked again on every Transmit. With the frame one byte larger, this
    // message no longer fits and nothing is sent, so only the next call adds the second message.
    EXPECT_FALSE(cutoff->Transmit());
    out.SetFrameSize(kVeyMaxMessageSize - 2);
    EXPECT_TRUE(cutoff->Transmit());
    EXPECT_EQ(out.sent.size(), 2u);
}

TEST_F(ValueTest, ReferencesEvaluateTheirBracketsAndKnowWhatTheyRead)
{
    ASSERT_TRUE(BuildSampleModel());
    CVeyValue* rate = Manager().FindValueOrNull("fm.pat.common.rate");
    rate->SetNumber(1);
    // The bracket is an expression: it reads rate's current number and uses it as the tone index.
    CVeyValueRef ref("fm.pat.tone[fm.pat.common.rate].cutoff");
    ASSERT_TRUE(ref.Resolve());
    EXPECT_EQ(ref.GetValue(), Manager().FindValueOrNull("fm.pat.tone[1].cutoff"));
    EXPECT_EQ(ref.GetReadValues(), (std::vector<CVeyValue*>{rate}));
    EXPECT_TRUE(ref.DependsOnAny({rate}));
    // Only values read inside brackets count as dependencies, not the value the reference ends up
    // on.
    EXPECT_FALSE(ref.DependsOnAny({ref.GetValue()}));

    // Current while what the brackets read holds the numbers it held when resolved.
    EXPECT_TRUE(ref.IsCurrent());
    rate->SetNumber(0);
    // Changing rate from 1 to 0 makes the reference stale until it is resolved again.
    EXPECT_FALSE(ref.IsCurrent());
    ASSERT_TRUE(ref.Resolve());
    EXPECT_EQ(ref.GetValue(), Manager().FindValueOrNull("fm.pat.tone[0].cutoff"));
    EXPECT_TRUE(ref.IsCurrent());
    CVeyValueRef plain("fm.pat.common.rate");
    EXPECT_FALSE(plain.IsCurrent()) << "not resolved yet";
    ASSERT_TRUE(plain.Resolve());
    rate->SetNumber(1);
    // A plain path reads nothing in brackets, so once resolved it stays current whatever rate
    // holds.
    EXPECT_TRUE(plain.IsCurrent());
    CVeyValueRef nowhere("fm.pat.tone[fm.pat.common.rate].nothing");
    EXPECT_FALSE(nowhere.Resolve());
    EXPECT_FALSE(nowhere.IsCurrent());
    rate->SetNumber(0);

    // Bracket expressions are postfix: rate, 1, + gives 0 + 1, so tone[1].
    CVeyValueRef sum("fm.pat.tone[fm.pat.common.rate,1,+].sw");
    ASSERT_TRUE(sum.Resolve());
    EXPECT_EQ(sum.GetValue()->GetPathName(), "fm.pat.tone[1].sw");

    CVeyValueRef nested("fm.pat.tone[fm.pat.tone[fm.pat.common.rate].sw].sw");
    ASSERT_TRUE(nested.Resolve());
    EXPECT_EQ(nested.GetValue()->GetPathName(), "fm.pat.tone[0].sw");
    // Both the inner tone's sw and rate are recorded as read values.
    EXPECT_EQ(nested.GetReadValues().size(), 2u);
}

TEST_F(ValueTest, ReferencesThatDoNotResolveAreReported)
{
    ASSERT_TRUE(BuildSampleModel());
    CVeyValueRefs refs{CVeyValueRef("fm.pat.common.level"), CVeyValueRef("fm.pat.tone[1,0,/].sw"),
                       CVeyValueRef("fm.pat.common.pan")};
    CTraceCapture trace;
    // One reference fails and the call returns false. The trace names only that failing reference.
    EXPECT_FALSE(ResolveValueRefs(refs));
    // 1,0,/ divides by zero, so the expression has no result.
    EXPECT_EQ(trace.Text(), "Unable to convert value reference name fm.pat.tone[1,0,/].sw to value.\n");
    // The first reference still resolved even though another in the list failed.
    EXPECT_NE(refs[0].GetValue(), nullptr);
    EXPECT_EQ(FindValueRefByName(refs, "fm.pat.common.pan"), &refs[2]);
    EXPECT_EQ(FindValueRefByName(refs, "nope"), nullptr);

    CVeyValueRef unmatched("fm.pat.tone[0.sw");
    EXPECT_FALSE(unmatched.Resolve());
    // Deeply nested brackets end the evaluation instead of the stack.
    std::string deep = "0";
    // Builds 200 nested brackets around "0". Resolve must fail without exhausting the stack.
    for (int i = 0; i < 200; ++i)
        deep = "fm.pat.tone[" + deep + "].sw";
    CVeyValueRef hostile(deep);
    EXPECT_FALSE(hostile.Resolve());
}
}
