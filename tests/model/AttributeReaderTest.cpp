/*
 * Checks CVeyAttributeReader: an owner declares names bound to its fields, each with a kind and
 * optional reporters, and then Read walks a list of name/value pairs. Read removes each declared
 * attribute it takes and leaves undeclared ones for ReportUnknownTags. At the first bad value,
 * Read reports it, removes it and returns false without reading further.
 */
#include "model/CVeyAttributeReader.h"

#include "tests/support/TraceCapture.h"

#include <gtest/gtest.h>

namespace
{
using CAttributes = CVeyElementDefinition::CAttributes;

// The fields a small owner reads, at their defaults.
struct SOwner
{
    std::string name = "unnamed";
    std::string label;
    int32_t offset = 7;
    int32_t direction = 0;
    bool flat = false;
    GT::CPoint32 position{-1, -1};
    GT::CPoint32 extent{5, 5};
    GT::CShortTriple colour{1, 2, 3};

    // Declares each kind once. Each reporter pushes "label:value" into said, so a test sees
    // exactly which reporter fired and with what text.
    CVeyAttributeReader Reader(std::vector<std::string>& said)
    {
        auto says = [&said](const char* what) {
            return [&said, what](const std::string& value) { said.push_back(std::string(what) + ":" + value); };
        };
        CVeyAttributeReader reader;
        reader.Text("name", name)
            .EscapedText("label", label)
            .Number("offset", offset, says("offset"))
            .NumberIn("direction", direction, 0, 1, says("direction"), says("direction range"))
            .Flag("flat", flat, says("flat"))
            .Point("position", position)
            .PointIn("extent", extent, -10, 10, says("extent"))
            .Colour("colour", colour, says("colour"));
        return reader;
    }
};
}

TEST(AttributeReader, ReadsDeclaredKindsInFileOrderAndLeavesTheRest)
{
    SOwner owner;
    std::vector<std::string> said;
    // offset comes as 1 and then as 0x10, which is read as hex. flat takes "2" as set, and label's
    // &amp; is unescaped. shape and size are undeclared and stay behind in their file order.
    CAttributes attributes = {{"offset", "1"},      {"shape", "round"},   {"label", "a&amp;b"}, {"offset", "0x10"},
                              {"direction", "1"},   {"flat", "2"},        {"position", "3,4"},  {"colour", "9,8,7"},
                              {"name", "knob"},     {"size", "1,1"},      {"extent", "-10,10"}};
    ASSERT_TRUE(owner.Reader(said).Read(attributes));
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(attributes, (CAttributes{{"shape", "round"}, {"size", "1,1"}}));
    EXPECT_EQ(owner.name, "knob");
    EXPECT_EQ(owner.label, "a&b");
    EXPECT_EQ(owner.offset, 16);   // read twice: the last one stands
    EXPECT_EQ(owner.direction, 1);
    EXPECT_TRUE(owner.flat);
    EXPECT_EQ(owner.position.x, 3);
    EXPECT_EQ(owner.position.y, 4);
    EXPECT_EQ(owner.colour, (GT::CShortTriple{9, 8, 7}));
    EXPECT_EQ(owner.extent.x, -10);
    EXPECT_EQ(owner.extent.y, 10);
}

TEST(AttributeReader, AbsentAttributesKeepTheDefaults)
{
    SOwner owner;
    std::vector<std::string> said;
    CAttributes attributes;
    ASSERT_TRUE(owner.Reader(said).Read(attributes));
    EXPECT_EQ(owner.name, "unnamed");
    EXPECT_EQ(owner.offset, 7);
    EXPECT_EQ(owner.position.x, -1);
    EXPECT_EQ(owner.colour, (GT::CShortTriple{1, 2, 3}));
}

TEST(AttributeReader, StopsAtTheFirstBadValue)
{
    // The bad value is removed and reported. Undeclared attributes before it and everything after
    // it stay. For NumberIn, a non-number goes to its first reporter and a number outside 0 to 1
    // goes to the range reporter. A point outside -10 to 10 on either axis is refused whole.
    const struct
    {
        const char* name;
        CAttributes attributes;
        std::vector<std::string> said;
        CAttributes left;
    } cases[] = {
        {"not a number", {{"offset", "x"}, {"flat", "y"}}, {"offset:x"}, {{"flat", "y"}}},
        {"out of range", {{"direction", "2"}}, {"direction range:2"}, {}},
        {"not a number in a range", {{"direction", "one"}}, {"direction:one"}, {}},
        {"bad switch", {{"flat", "yes"}}, {"flat:yes"}, {}},
        {"bad colour", {{"colour", "1,2"}}, {"colour:1,2"}, {}},
        {"point not a point", {{"extent", "3"}}, {"extent:3"}, {}},
        {"point past its high end", {{"extent", "11,0"}}, {"extent:11,0"}, {}},
        {"point past its low end", {{"extent", "0,-11"}}, {"extent:0,-11"}, {}},
        {"unknown before, bad, rest unread",
         {{"shape", "round"}, {"colour", "x"}, {"name", "late"}, {"offset", "z"}},
         {"colour:x"},
         {{"shape", "round"}, {"name", "late"}, {"offset", "z"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SOwner owner;
        std::vector<std::string> said;
        CAttributes attributes = c.attributes;
        EXPECT_FALSE(owner.Reader(said).Read(attributes));
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(attributes, c.left);
        // name stays at its default even where a name follows the bad value, since reading
        // stopped.
        EXPECT_EQ(owner.name, "unnamed");
        EXPECT_EQ(owner.extent.x, 5) << "a bad point leaves the default";
    }
}

TEST(AttributeReader, ABadPointWithoutReportIsPassedOver)
{
    SOwner owner;
    std::vector<std::string> said;
    // Point was declared without a reporter, so its bad value is dropped from the list and Read
    // still succeeds with the default kept.
    CAttributes attributes = {{"position", "nowhere"}};
    EXPECT_TRUE(owner.Reader(said).Read(attributes));
    EXPECT_EQ(owner.position.x, -1);
    EXPECT_TRUE(attributes.empty());
}

TEST(AttributeReader, ReportsUnknownTagsOnOneLine)
{
    CTraceCapture trace;
    CVeyAttributeReader::ReportUnknownTags("Control", "k1", {{"colour", "1"}, {"shape", "2"}});
    // The line gives the kind, then the element name, then each leftover tag followed by ", ".
    EXPECT_EQ(trace.Text(), "Control k1 unknown tags. : colour, shape, \n");
}

// Readers follow one another by the thousand (one per class of every control) and may nest: each
// reads only what it declared, whatever readers came and went before it.
TEST(AttributeReader, EachReaderReadsOnlyItsOwnDeclarations)
{
    std::string name = "unnamed";
    int32_t offset = 0;
    const auto ignore = [](const std::string&) {};
    {
        // first is destroyed before the others exist, and nested reads during outer's lifetime.
        // Neither one's declarations reach the other, so offset comes only from nested and name
        // only from outer.
        CVeyAttributeReader first;
        first.Text("name", name).Number("offset", offset, ignore);
    }
    CVeyAttributeReader outer;
    outer.Text("name", name);
    CAttributes inner = {{"name", "inner"}, {"offset", "3"}};
    {
        CVeyAttributeReader nested;
        nested.Number("offset", offset, ignore);
        ASSERT_TRUE(nested.Read(inner));
    }
    EXPECT_EQ(inner, (CAttributes{{"name", "inner"}}));
    EXPECT_EQ(offset, 3);
    EXPECT_EQ(name, "unnamed");

    CAttributes attributes = {{"name", "outer"}, {"offset", "5"}};
    ASSERT_TRUE(outer.Read(attributes));
    EXPECT_EQ(attributes, (CAttributes{{"offset", "5"}}));
    EXPECT_EQ(name, "outer");
    EXPECT_EQ(offset, 3);
}
