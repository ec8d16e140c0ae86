/*
 * Tests that CVeyBufferManager::CreateStructs turns struct types, root elements and MIDI elements
 * into a tree of structs, leaves and values, whether they are added directly or read from script
 * text by CVeyScriptReader. The tests check absolute addresses, sizes, default bytes and which
 * values share one definition record. All tests work on shared singletons, so each starts from
 * ResetModel, and CTraceCapture collects the error lines a failed creation reports so the exact
 * text can be compared. Other tests push the model past its limits of 1048576 structs and values
 * and 16777216 bytes and check that it is refused before anything is made or allocated. The last
 * two run the build again in a fresh copy of the test program whose address space is held small,
 * to see that a lack of memory becomes an error line and does not end the program.
 */
#include "model/CVeyBufferManager.h"
#include "model/CVeyScriptDefinitions.h"
#include "model/CVeyScriptReader.h"
#include "model/VeyManagers.h"
#include "model/VeyMidiStructElements.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/support/TraceCapture.h"
#include "toolkit/gt/AddressSanitizer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Fixture for tests that use the singleton buffer manager; SetUp and TearDown both call
// ResetModel, so the definitions and structs of one test are cleared before the next.
class StructCreationTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetModel(); }
    // Besides the model, undoes VeySetMidiStructCreator and VeySetMidiStructElements, which the
    // MIDI tests set, leaving no creator and a count of zero for later tests.
    void TearDown() override
    {
        ResetModel();
        VeySetMidiStructCreator(nullptr);
        VeySetMidiStructElements(0);
    }

    // Looks a struct up by its dotted path and gives its absolute range; a missing path records a
    // failure that names the path and gives an empty range, so the caller's comparison fails
    // instead of dereferencing null.
    CVeyAddressRange Absolute(const std::string& path)
    {
        CVeyStruct* s = manager.FindStructOrNull(path);
        EXPECT_NE(s, nullptr) << path;
        return s ? s->GetAbsoluteAddressRange() : CVeyAddressRange();
    }

    // Reference to the one buffer manager instance every test shares; it is the state that SetUp
    // and TearDown reset around each test.
    CVeyBufferManager& manager = CVeyBufferManager::GetInstance();
};

// Builds the sample model and checks its absolute ranges, its sizes, its shared records, its
// defaults and its unmodified state.
TEST_F(StructCreationTest, TheSampleScriptGivesItsLayout)
{
    // Captured before building, so any trace line, even from a build that succeeds, shows up as a
    // mismatch against the empty text.
    CTraceCapture trace;
    ASSERT_TRUE(BuildSampleModel());
    EXPECT_EQ(trace.Text(), "");
    // Ranges are absolute: the root's 0x2000000 plus each child's offset, so tone[1] sits at
    // 0x1080, right after tone[0] at 0x1000.
    EXPECT_EQ(Absolute("fm.pat.common"), CVeyAddressRange(0x2000000, 0x2000011));
    EXPECT_EQ(Absolute("fm.pat.tone[0]"), CVeyAddressRange(0x2001000, 0x2001003));
    EXPECT_EQ(Absolute("fm.pat.tone[1]"), CVeyAddressRange(0x2001080, 0x2001083));
    // 4227 is 0x1083, where tone[1]'s three bytes end relative to fm, 0x1080 + 3.
    EXPECT_EQ(Absolute("fm").GetSize(), 4227) << "a struct without size ends at its furthest child";
    EXPECT_EQ(manager.FindStructOrNull("fm.pat.tone"), nullptr) << "array members only";

    CVeyValue* cutoff0 = manager.FindValueOrNull("fm.pat.tone[0].cutoff");
    CVeyValue* cutoff1 = manager.FindValueOrNull("fm.pat.tone[1].cutoff");
    EXPECT_EQ(cutoff0->GetDefinition(), cutoff1->GetDefinition()) << "array members share their records";
    EXPECT_EQ(cutoff1->GetNumber(), 512) << "defaults are set";
    // Range 14..16 is two bytes, placed right after the values declared before tune in common.
    EXPECT_EQ(manager.FindValueOrNull("fm.pat.common.tune")->GetAddressRange(), CVeyAddressRange(14, 16))
        << "values without address follow each other";
    // Creation uses up the buffer group's definitions, so nothing is left in them once the tree
    // exists.
    EXPECT_TRUE(CVeyScriptDefinitions::GetInstance().GetBufferGroup().IsEmpty());
    // Writing defaults into a fresh tree does not count as a change to the root.
    EXPECT_FALSE(static_cast<CVeyRootStruct*>(manager.FindStructOrNull("fm"))->IsModified());
}

// Several addresses on one element make indexed members, both for struct elements and for value
// elements.
TEST_F(StructCreationTest, ArraysOfStructsAndValuesAreNamedByIndex)
{
    // leafT takes its name and address from the element's $name and $at arguments and is 8 bytes;
    // v lists three addresses, so it becomes v[0], v[1] and v[2], while w has none.
    AddStructType(MakeType("leafT", {{"name", "$name"}, {"address", "$at"}, {"size", "08"}}, {},
                           {MakeElement("int1x7", {{"name", "v"}, {"address", "00"}, {"address", "02"}, {"address", "04"}}),
                            MakeElement("int1x7", {{"name", "w"}})}));
    // many gives three at arguments and becomes an array of three leafT members; one gives a
    // single at and stays a plain struct.
    AddStructType(MakeType("rootT", {{"name", "$name"}},
                           {MakeElement("leafT", {{"name", "one"}, {"at", "00 00"}}),
                            MakeElement("leafT", {{"name", "many"}, {"at", "00 10"}, {"at", "00 20"}, {"at", "01 00"}})},
                           {}));
    AddRootStruct(MakeElement("rootT", {{"name", "r"}}));
    ASSERT_TRUE(manager.CreateStructs());
    EXPECT_NE(manager.FindStructOrNull("r.one"), nullptr);
    // 00 10 is 0x10 read as two 7-bit bytes; with size 08 the member spans 0x10 to 0x18.
    EXPECT_EQ(Absolute("r.many[0]"), CVeyAddressRange(0x10, 0x18));
    EXPECT_EQ(Absolute("r.many[1]"), CVeyAddressRange(0x20, 0x28));
    // 01 00 is 1 << 7 = 0x80, not 0x100, because each address byte holds 7 bits.
    EXPECT_EQ(Absolute("r.many[2]"), CVeyAddressRange(0x80, 0x88));
    const CVeyLeafValues& values = *manager.FindStructOrNull("r.many[2]")->GetValues();
    // The three members of v plus w make four leaf values; only an element with several addresses
    // is named by index.
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0].GetName(), "v[0]");
    EXPECT_EQ(values[1].GetName(), "v[1]");
    EXPECT_EQ(values[2].GetName(), "v[2]");
    // v[2] sits at its third address, 04, and an int1x7 is one byte wide.
    EXPECT_EQ(values[2].GetAddressRange(), CVeyAddressRange(4, 5));
    EXPECT_EQ(values[3].GetName(), "w");
    // w has no address, so it takes 5, the byte after v[2] at 4..5, and not the byte after v's
    // first member.
    EXPECT_EQ(values[3].GetAddressRange(), CVeyAddressRange(5, 6)) << "after the last member";
}

// The members of an array of nodes are copies made child by child: each member has leaves,
// bytes and values of its own, below its own parents, arrays within it included.
TEST_F(StructCreationTest, MembersOfNodeArraysOwnTheirLeavesAndValues)
{
    const std::string script =
        "<script><structType><type>leafT</type><name>$name</name><address>$address</address>"
        "<value><type>int1x7</type><name>v</name><default>5</default></value></structType>"
        "<structType><type>innerT</type><name>$name</name><address>$address</address>"
        "<struct><type>leafT</type><name>l</name><address>00 00</address><address>00 01</address></struct></structType>"
        "<structType><type>outerT</type><name>$name</name><address>$address</address>"
        "<struct><type>leafT</type><name>a</name><address>00 00</address></struct>"
        "<struct><type>innerT</type><name>in</name><address>00 10</address><address>00 20</address></struct></structType>"
        "<structType><type>rootT</type><name>$name</name><address>$address</address>"
        "<struct><type>outerT</type><name>o</name><address>00 00 00</address><address>01 00 00</address>"
        "<address>02 00 00</address></struct></structType>"
        "<struct><type>rootT</type><name>fm</name><address>10 00 00 00</address></struct></script>";
    // ReadText fills the shared script definitions that CreateStructs then uses; both must succeed
    // for the loop below to mean anything.
    ASSERT_TRUE(CVeyScriptReader::GetInstance().ReadText(script));
    ASSERT_TRUE(manager.CreateStructs());
    std::set<const void*> leaves;
    std::set<const void*> bytes;
    // 3 members of o times 2 of in times 2 of l walks all 12 leaves; each check names its leaf in
    // the trace.
    for (int o = 0; o < 3; ++o)
        for (int in = 0; in < 2; ++in)
            for (int l = 0; l < 2; ++l)
            {
                const std::string outer = "fm.o[" + std::to_string(o) + "]";
                const std::string inner = outer + ".in[" + std::to_string(in) + "]";
                const std::string leaf = inner + ".l[" + std::to_string(l) + "]";
                SCOPED_TRACE(leaf);
                CVeyStruct* s = manager.FindStructOrNull(leaf);
                CVeyValue* v = manager.FindValueOrNull(leaf + ".v");
                ASSERT_NE(s, nullptr);
                ASSERT_NE(v, nullptr);
                // The parents are the enclosing members along this very path, not the first member
                // of each array.
                EXPECT_EQ(s->GetParent(), manager.FindStructOrNull(inner));
                EXPECT_EQ(s->GetParent()->GetParent(), manager.FindStructOrNull(outer));
                EXPECT_EQ(v->GetParent(), s);
                // v is leafT's only value, so its bytes begin at the start of its own leaf's data,
                // not in a buffer shared with other members.
                EXPECT_EQ(v->GetBytes(), s->GetData()->data());
                // Offsets add up along the path: root 0x2000000, o at o << 14 from 0o 00 00, in at
                // 0x10 or 0x20, l at 0 or 1. For o[2].in[1].l[1] that is 0x2000000 + 0x8000 + 0x20
                // + 1 = 0x2008021.
                EXPECT_EQ(Absolute(leaf).begin, 0x2000000 + (o << 14) + 0x10 * (in + 1) + l);
                // Each copy starts from leafT's default of 5.
                EXPECT_EQ(v->GetNumber(), 5);
                leaves.insert(s);
                bytes.insert(v->GetBytes());
            }
    // Twelve distinct struct pointers and twelve distinct byte pointers: no two members share a
    // leaf or its bytes.
    EXPECT_EQ(leaves.size(), 12u);
    EXPECT_EQ(bytes.size(), 12u);
    // Setting the last leaf's value must leave its copies at their default, both under another o
    // and at the neighbouring l.
    manager.FindValueOrNull("fm.o[2].in[1].l[1].v")->SetNumber(9);
    EXPECT_EQ(manager.FindValueOrNull("fm.o[0].in[1].l[1].v")->GetNumber(), 5);
    EXPECT_EQ(manager.FindValueOrNull("fm.o[2].in[1].l[0].v")->GetNumber(), 5);
    EXPECT_EQ(manager.FindValueOrNull("fm.o[2].in[1].l[1].v")->GetNumber(), 9);
}

// Value elements repeated in type after type are declared once and their record shared; anything
// the declaration reads (its texts, long ones included, its macros, its default address) keeps
// them apart.
TEST_F(StructCreationTest, RepeatedValueElementsShareARecordOnlyWhenTheyDeclareTheSame)
{
    // The reference declaration; a and b hold it unchanged, and most other types change one thing
    // about it.
    const CVeyElementDefinition plain = MakeElement("int2x7", {{"name", "v"}, {"range", "0,1023"}, {"default", "512"}});
    // A 38-character prefix, so long1 and long2 differ only at one character well past it and
    // share their ending.
    const std::string longName = "a name well past sixteen characters, ";
    // Each entry is a leaf type, named by type, whose leaf values are values in that order.
    const struct
    {
        const char* type;
        std::vector<CVeyElementDefinition> values;
    } leafTypes[] = {
        {"a", {plain}},
        {"b", {plain}},
        {"afterOne", {MakeElement("int1x7", {{"name", "w"}}), plain}},
        {"reordered", {MakeElement("int2x7", {{"name", "v"}, {"default", "512"}, {"range", "0,1023"}})}},
        {"otherDefault", {MakeElement("int2x7", {{"name", "v"}, {"range", "0,1023"}, {"default", "513"}})}},
        {"long1", {MakeElement("int1x7", {{"name", longName + "1 and the same end"}})}},
        {"long2", {MakeElement("int1x7", {{"name", longName + "2 and the same end"}})}},
        {"macro", {MakeElement("int1x7", {{"name", "m"}, {"default", "$d"}})}},
    };
    // Children of rootT: one element per leaf type, named after the type, giving r.a, r.b and so
    // on.
    std::vector<CVeyElementDefinition> leaves;
    for (const auto& leaf : leafTypes)
    {
        // Made with no children, then given leaf.values through the reference that GetLeafChildren
        // returns.
        CVeyTypeDefinition type = MakeType(leaf.type, {{"name", "$name"}}, {}, {});
        type.GetLeafChildren() = leaf.values;
        AddStructType(type);
        // macro needs a d argument to resolve $d, so its two instances are added below with
        // different values of d.
        if (std::string(leaf.type) != "macro")
            leaves.push_back(MakeElement(leaf.type, {{"name", leaf.type}}));
    }
    // The same macro element with d set to 5 and then to 7 must give two records, because the
    // default it resolves differs.
    leaves.push_back(MakeElement("macro", {{"name", "macro5"}, {"d", "5"}}));
    leaves.push_back(MakeElement("macro", {{"name", "macro7"}, {"d", "7"}}));
    CVeyTypeDefinition root = MakeType("rootT", {{"name", "$name"}}, {}, {});
    root.GetStructuralChildren() = leaves;
    AddStructType(root);
    AddRootStruct(MakeElement("rootT", {{"name", "r"}}));
    // Capture starts just before creation; if creation fails, its text is shown with the failed
    // assertion.
    CTraceCapture trace;
    ASSERT_TRUE(manager.CreateStructs()) << trace.Text();

    // Gives the record behind a value's path; a missing path records a failure and gives null.
    const auto definition = [&](const std::string& path) {
        const CVeyValue* value = manager.FindValueOrNull(path);
        EXPECT_NE(value, nullptr) << path;
        return value ? value->GetDefinition() : nullptr;
    };
    // a and b declare v with the same texts, so both point at one record.
    EXPECT_EQ(definition("r.b.v"), definition("r.a.v"));
    // reordered lists range and default in the other order and still shares a's record, so
    // matching does not depend on attribute order.
    EXPECT_EQ(definition("r.reordered.v"), definition("r.a.v"));
    // In afterOne, w comes first and takes byte 0, so v's two int2x7 bytes are 1..3; a record
    // whose range is 0..2 cannot serve it, so afterOne.v has its own.
    EXPECT_EQ(definition("r.afterOne.v")->range, CVeyAddressRange(1, 3));
    // A default of 513 instead of 512 keeps otherDefault's record apart from a's, and a's record
    // stays at 512.
    EXPECT_EQ(definition("r.otherDefault.v")->defaultNumber, 513);
    EXPECT_EQ(definition("r.a.v")->defaultNumber, 512);
    // The names differ only at 1 versus 2 after the long prefix, and each record keeps its own
    // full name.
    EXPECT_EQ(definition("r.long2." + longName + "2 and the same end")->name, longName + "2 and the same end");
    EXPECT_EQ(definition("r.long1." + longName + "1 and the same end")->name, longName + "1 and the same end");
    // The default is read after the macro is resolved, so macro5 and macro7 get 5 and 7.
    EXPECT_EQ(definition("r.macro5.m")->defaultNumber, 5);
    EXPECT_EQ(definition("r.macro7.m")->defaultNumber, 7);
}

// Each bad definition stops CreateStructs with the listed lines, the innermost error first and
// then a line for each enclosing conversion.
TEST_F(StructCreationTest, ScriptErrorsStopCreationWithTheirLines)
{
    // Builds a leaf type with $name and $address and one int1x7 value whose attributes are value,
    // for the cases that need a plain leaf.
    const auto leafType = [](const std::string& type, CAttrs value) {
        return MakeType(type, {{"name", "$name"}, {"address", "$address"}}, {}, {MakeElement("int1x7", value)});
    };
    // Each case holds the types to add, the root element, and the exact trace text that
    // CreateStructs must leave.
    struct CCase
    {
        const char* name;
        std::vector<CVeyTypeDefinition> types;
        CVeyElementDefinition root;
        const char* lines;
    } cases[] = {
        {"unknown type", {}, MakeElement("nopeT", {{"name", "fm"}}),
         "Unable to find struct type definition. : nopeT\n"
         "Unable to convert root struct definition nopeT to root struct.\n"},
        {"structs and values in a child",
         {MakeType("bothT", {{"name", "$name"}}, {MakeElement("aT", {{"name", "a"}})}, {MakeElement("int1x7", {{"name", "v"}})}),
          MakeType("rootT", {{"name", "$name"}}, {MakeElement("bothT", {{"name", "b"}})}, {}),
          leafType("aT", {{"name", "v"}})},
         MakeElement("rootT", {{"name", "fm"}}),
         "Struct type can not have both structs and values. : bothT\n"
         "Unable to convert child struct definition : bothT\n"
         "Unable to convert root struct definition rootT to root struct.\n"},
        {"values in a root", {leafType("leafT", {{"name", "v"}})}, MakeElement("leafT", {{"name", "fm"}, {"address", "00"}}),
         "Root struct or node struct can not have child values. : leafT\n"
         "Unable to convert root struct definition leafT to root struct.\n"},
        {"macro without argument", {MakeType("rootT", {{"name", "$name"}, {"size", "$size"}}, {}, {})},
         MakeElement("rootT", {{"name", "fm"}}),
         "Unable to resolve macros. : rootT\n"
         "Unable to convert root struct definition rootT to root struct.\n"},
        {"unknown struct tag", {MakeType("rootT", {{"name", "$name"}, {"colour", "red"}, {"shape", "x"}}, {}, {})},
         MakeElement("rootT", {{"name", "fm"}}),
         "Struct type contains unknown tags. : rootT : colour, shape, \n"
         "Unable to convert root struct definition rootT to root struct.\n"},
        {"unknown value tag",
         {MakeType("rootT", {{"name", "$name"}}, {MakeElement("leafT", {{"name", "l"}, {"address", "00"}})}, {}),
          leafType("leafT", {{"name", "v"}, {"colour", "red"}})},
         MakeElement("rootT", {{"name", "fm"}}),
         "Value contains unknown tags. : int1x7 : colour, \n"
         "Unable to convert child struct definition : leafT\n"
         "Unable to convert root struct definition rootT to root struct.\n"},
        {"bad value", {MakeType("rootT", {{"name", "$name"}}, {MakeElement("leafT", {{"name", "l"}})}, {}),
                       MakeType("leafT", {{"name", "$name"}}, {}, {MakeElement("int7x1", {{"name", "v"}})})},
         MakeElement("rootT", {{"name", "fm"}}),
         "Value type is unknown. : v : int7x1\n"
         "Unable convert child values from element definitions. : int7x1\n"
         "Unable to convert child struct definition : leafT\n"
         "Unable to convert root struct definition rootT to root struct.\n"},
        {"bad struct address", {MakeType("rootT", {{"name", "$name"}, {"address", "$address"}}, {}, {})},
         MakeElement("rootT", {{"name", "fm"}, {"address", "1G"}}),
         "Struct address is invalid. : fm : 1G\n"
         "Unable convert struct from element definitions. : rootT\n"
         "Unable to convert root struct definition rootT to root struct.\n"},
        {"address of five bytes", {MakeType("rootT", {{"name", "$name"}, {"address", "$address"}}, {}, {})},
         MakeElement("rootT", {{"name", "fm"}, {"address", "00 00 00 00 01"}}),
         "Struct address is invalid. : fm : 00 00 00 00 01\n"
         "Unable convert struct from element definitions. : rootT\n"
         "Unable to convert root struct definition rootT to root struct.\n"},
        {"bad struct size", {MakeType("rootT", {{"name", "$name"}, {"size", "-1"}}, {}, {})},
         MakeElement("rootT", {{"name", "fm"}}),
         "Struct size is invalid. : fm : -1\n"
         "Unable convert struct from element definitions. : rootT\n"
         "Unable to convert root struct definition rootT to root struct.\n"},
        {"a type containing itself",
         {MakeType("loopT", {{"name", "$name"}}, {MakeElement("loopT", {{"name", "again"}})}, {})},
         MakeElement("loopT", {{"name", "fm"}}),
         "Struct type contains itself. : loopT\n"
         "Unable to convert child struct definition : loopT\n"
         "Unable to convert root struct definition loopT to root struct.\n"},
        {"two types containing each other",
         {MakeType("aT", {{"name", "$name"}}, {MakeElement("bT", {{"name", "b"}})}, {}),
          MakeType("bT", {{"name", "$name"}}, {MakeElement("aT", {{"name", "a"}})}, {})},
         MakeElement("aT", {{"name", "fm"}}),
         "Struct type contains itself. : aT\n"
         "Unable to convert child struct definition : aT\n"
         "Unable to convert child struct definition : bT\n"
         "Unable to convert root struct definition aT to root struct.\n"},
        {"child larger than its parent",
         {MakeType("rootT", {{"name", "$name"}, {"size", "02"}}, {MakeElement("leafT", {{"name", "l"}, {"address", "01"}})}, {}),
          MakeType("leafT", {{"name", "$name"}, {"address", "$address"}}, {},
                   {MakeElement("int1x7", {{"name", "v"}}), MakeElement("int1x7", {{"name", "w"}})})},
         MakeElement("rootT", {{"name", "fm"}}),
         "Struct fm.l address range exceeds parent struct's one.\n"
         "Unable to create root struct fm.\n"},
        {"siblings running past 28 bits",
         {MakeType("rootT", {{"name", "$name"}}, {MakeElement("bigT", {{"name", "a"}}), MakeElement("bigT", {{"name", "b"}})}, {}),
          MakeType("bigT", {{"name", "$name"}, {"size", "7F 7F 7F 7F"}}, {}, {})},
         MakeElement("rootT", {{"name", "fm"}}),
         "Struct address is invalid. : b : 0FFFFFFF\n"
         "Unable convert struct from element definitions. : bigT\n"
         "Unable to convert child struct definition : bigT\n"
         "Unable to convert root struct definition rootT to root struct.\n"},
        {"values running past 28 bits",
         {MakeType("rootT", {{"name", "$name"}}, {MakeElement("leafT", {{"name", "l"}})}, {}),
          MakeType("leafT", {{"name", "$name"}}, {},
                   {MakeElement("string", {{"name", "v"}, {"size", "7F 7F 7F 7F"}}),
                    MakeElement("string", {{"name", "w"}, {"size", "7F 7F 7F 7F"}})})},
         MakeElement("rootT", {{"name", "fm"}}),
         "Value address is invalid. : w : 0FFFFFFF\n"
         "Unable convert child values from element definitions. : string\n"
         "Unable to convert child struct definition : leafT\n"
         "Unable to convert root struct definition rootT to root struct.\n"},
        {"leaf too large to hold",
         {MakeType("rootT", {{"name", "$name"}}, {MakeElement("leafT", {{"name", "l"}})}, {}),
          MakeType("leafT", {{"name", "$name"}, {"size", "01 00 00 00"}}, {}, {MakeElement("int1x7", {{"name", "v"}})})},
         MakeElement("rootT", {{"name", "fm"}}),
         "Struct size is invalid. : l : 00200000\n"
         "Unable convert struct from element definitions. : leafT\n"
         "Unable to convert child struct definition : leafT\n"
         "Unable to convert root struct definition rootT to root struct.\n"},
    };
    // Worked numbers for two cases. In siblings running past 28 bits, size 7F 7F 7F 7F is 2^28 - 1
    // = 0x0FFFFFFF, so a fills 0..0x0FFFFFFF and b would start at 0x0FFFFFFF. In leaf too large to
    // hold, 01 00 00 00 is 1 << 21 = 0x200000, reported as 00200000.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty model, so types from earlier cases can neither satisfy
        // nor clash with its own.
        ResetModel();
        for (const auto& type : c.types)
            AddStructType(type);
        AddRootStruct(c.root);
        // Captured after setup, so the text holds only what CreateStructs reports.
        CTraceCapture trace;
        EXPECT_FALSE(manager.CreateStructs());
        // child larger than its parent differs from the other cases: it passes conversion and
        // fails while creating fm. Leaf l at 01 holds two 1-byte values and ends at 3, past
        // rootT's size of 2.
        EXPECT_EQ(trace.Text(), c.lines);
    }
}

// A failure in the second root: through the start-up everything is torn down; through
// CreateStructs alone the first root stays.
TEST_F(StructCreationTest, StructsMadeBeforeAFailureStayUntilTeardown)
{
    // The first root converts; the second names a type that was never added, so creation fails
    // after first is made.
    AddStructType(MakeType("rootT", {{"name", "$name"}}, {}, {}));
    AddRootStruct(MakeElement("rootT", {{"name", "first"}}));
    AddRootStruct(MakeElement("missingT", {{"name", "second"}}));
    // Registers the buffer manager as a start-up step, so that VeyCreateManagers runs its
    // creation.
    CVeyBufferManager::RegisterManagerStep();
    CTraceCapture trace;
    // On failure the start-up adds its own line after the two lines from CreateStructs.
    EXPECT_FALSE(VeyCreateManagers());
    EXPECT_EQ(trace.Text(),
              "Unable to find struct type definition. : missingT\n"
              "Unable to convert root struct definition missingT to root struct.\n"
              "Unable to create buffer manager.\n");
    EXPECT_TRUE(manager.GetRootStructs().empty()) << "the failed start-up tore the manager down";
    // The definitions are gone as well; they are not kept for a retry.
    EXPECT_TRUE(CVeyScriptDefinitions::GetInstance().GetBufferGroup().IsEmpty());

    // The same definitions again, this time calling CreateStructs directly: without the start-up's
    // teardown, the root made before the failure is kept.
    ResetModel();
    AddStructType(MakeType("rootT", {{"name", "$name"}}, {}, {}));
    AddRootStruct(MakeElement("rootT", {{"name", "first"}}));
    AddRootStruct(MakeElement("missingT", {{"name", "second"}}));
    EXPECT_FALSE(manager.CreateStructs());
    // Only first exists, because second was never made.
    EXPECT_EQ(manager.GetRootStructs().size(), 1u);
    // Replaces the buffer manager step registered above with empty ones, so it does not carry into
    // later tests.
    VeySetManagerStep(EVeyManager::kBuffer, {}, {});
}

// The smallest root struct that reports the MIDI kind, for the MIDI struct creator to hand back.
class CTestMidiStruct : public CVeyRootStruct
{
public:
    int GetKind() const override { return kMidi; }
};

// MIDI elements need an installed creator; they take an address but refuse unknown tags.
TEST_F(StructCreationTest, MidiStructsTakeNameAddressAndSize)
{
    // MIDI elements have an empty type; only their attributes are read.
    CVeyScriptDefinitions::GetInstance().GetBufferGroup().midiStructs.push_back(MakeElement("", {{"name", "ms"}}));
    CTraceCapture trace;
    EXPECT_FALSE(manager.CreateStructs()) << "no MIDI struct class installed";
    // The element's empty type name leaves two spaces in the line.
    EXPECT_EQ(trace.Text(), "Unable to convert MIDI struct definition  to MIDI struct.\n");

    ResetModel();
    // Creator that returns a new CTestMidiStruct for each MIDI element.
    VeySetMidiStructCreator([]() -> std::unique_ptr<CVeyStruct> { return std::make_unique<CTestMidiStruct>(); });
    CVeyScriptDefinitions::GetInstance().GetBufferGroup().midiStructs.push_back(
        MakeElement("", {{"name", "ms"}, {"address", "01 00"}}));
    ASSERT_TRUE(manager.CreateStructs());
    ASSERT_EQ(manager.GetMidiStructs().size(), 1u);
    // 01 00 is 0x80; an element without size gets an empty range, beginning and ending at 0x80.
    EXPECT_EQ(manager.FindStructOrNull("ms")->GetAddressRange(), CVeyAddressRange(0x80, 0x80));

    ResetModel();
    CVeyScriptDefinitions::GetInstance().GetBufferGroup().midiStructs.push_back(
        MakeElement("", {{"name", "ms"}, {"channel", "1"}}));
    CTraceCapture unknown;
    EXPECT_FALSE(manager.CreateStructs());
    EXPECT_EQ(unknown.Text(), "MIDI contains unknown tags. : ms : channel, \n");
}
}

namespace
{
// The parameter part of a small script, as the script reader hands it over.
const char* const kScript = R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<script>
<structType><type>commonT</type><name>$name</name><address>$address</address>
  <value><type>string</type><name>patchName</name><size>0C</size><default>INIT PATCH</default></value>
  <value><type>int1x7</type><name>level</name><default>100</default></value>
  <value><type>int1x7</type><name>pan</name><range>-64S,63S</range><default>0S</default></value>
  <value><type>int2x4</type><name>tune</name><range>-100S,100S</range><default>0S</default></value>
  <value><type>int1x7</type><name>rate</name><range>0,8</range><numberTableRef>rates</numberTableRef></value>
</structType>
<structType><type>toneT</type><name>$name</name><address>$address</address>
  <value><type>int1x7</type><name>sw</name><range>0,1</range></value>
  <value><type>int2x7</type><name>cutoff</name><range>0,1023</range><default>512</default></value>
</structType>
<structType><type>patT</type><name>$name</name><address>$address</address>
  <struct><type>commonT</type><name>common</name><address>00 00 00 00</address></struct>
  <struct><type>toneT</type><name>tone</name><address>00 00 20 00</address><address>00 00 21 00</address></struct>
</structType>
<structType><type>fmT</type><name>$name</name><address>$address</address>
  <struct><type>patT</type><name>pat</name><address>00 00 00 00</address></struct>
</structType>
<struct><type>fmT</type><name>fm</name><address>10 00 00 00</address></struct>
</script>
)";

// kScript, read from text, builds the expected tree, with a number table and a padded text
// default.
TEST(StructCreationFromTextTest, ReadScriptBecomesTheTree)
{
    ResetModel();
    // Number table provider with a table named rates of five entries, which the rate value names
    // through numberTableRef.
    CFakeNumberTables tables;
    tables.tables.emplace("rates", CFakeNumberTable({0, 1, 2, 4, 8}));
    CVeyBufferManager& manager = CVeyBufferManager::GetInstance();
    // Set before creation, so rate's record can take its count of values from the table.
    manager.SetNumberTableProvider(&tables);
    ASSERT_TRUE(CVeyScriptReader::GetInstance().ReadText(kScript));
    CTraceCapture trace;
    ASSERT_TRUE(manager.CreateStructs());
    EXPECT_EQ(trace.Text(), "");
    CVeyStruct* fm = manager.FindStructOrNull("fm");
    ASSERT_NE(fm, nullptr);
    // fm spans from 0x10 << 21 = 0x2000000 to the end of tone[1]: 00 00 21 00 is 0x1080, plus its
    // 3 bytes gives 0x1083.
    EXPECT_EQ(fm->GetAddressRange(), CVeyAddressRange(0x2000000, 0x2001083));
    // 23 bytes of data: 17 for common (12 + 1 + 1 + 2 + 1) and 3 for each of the two tones (1 +
    // 2), not counting the addresses that lie between them.
    EXPECT_EQ(GetStructDataSize(*fm), 23u);
    CVeyValue* rate = manager.FindValueOrNull("fm.pat.common.rate");
    ASSERT_NE(rate, nullptr);
    // Five, the number of entries in rates, not the nine numbers the range 0,8 spans.
    EXPECT_EQ(rate->GetDefinition()->GetValueCount(), 5);
    // The 10-character default is padded with two spaces to the value's size, 0C = 12.
    EXPECT_EQ(manager.FindValueOrNull("fm.pat.common.patchName")->GetText(), "INIT PATCH  ");
    // A plain TEST has no TearDown, so the model is reset by hand.
    ResetModel();
}

// A new leaf's bytes are written with its values' defaults in one pass, encoding by encoding;
// they must be the bytes each value's own RevertToDefault writes, for every encoding, a negative
// default, and a text shorter than its value with characters outside its range.
TEST(StructCreationFromTextTest, NewLeavesHoldTheBytesEachValueRevertsTo)
{
    ResetModel();
    // Eight values, one per encoding, with negative defaults and a 6-byte string whose default is
    // shorter and holds characters outside 33..90; x gets two members, at 00 00 and at 00 40.
    ASSERT_TRUE(CVeyScriptReader::GetInstance().ReadText(
        "<structType><type>leafT</type><name>$name</name><address>$address</address>"
        "<value><type>int1x7</type><name>a</name><range>-64S,63S</range><default>-3S</default></value>"
        "<value><type>int2x7</type><name>b</name><range>0,16383</range><default>1000</default></value>"
        "<value><type>int3x7</type><name>c</name><range>-1048576,1048575</range><default>-2</default></value>"
        "<value><type>int5x7</type><name>d</name><range>0,127</range><default>99</default></value>"
        "<value><type>int2x4</type><name>e</name><range>-128,127</range><default>-3</default></value>"
        "<value><type>int3x4</type><name>f</name><range>-2048,2047</range><default>-200</default></value>"
        "<value><type>int4x4</type><name>g</name><range>0,65535</range><default>4660</default></value>"
        "<value><type>string</type><name>h</name><size>06</size><range>33,90</range><default>a Bc</default></value>"
        "</structType>"
        "<structType><type>rootT</type><name>$name</name>"
        "<struct><type>leafT</type><name>x</name><address>00 00</address><address>00 40</address></struct>"
        "</structType><struct><type>rootT</type><name>r</name></struct>"));
    CVeyBufferManager& manager = CVeyBufferManager::GetInstance();
    ASSERT_TRUE(manager.CreateStructs());
    // 26 bytes, 1 + 2 + 3 + 5 + 2 + 3 + 4 + 6, the sizes of the eight values in order; both
    // members must start with the same bytes.
    const std::string expected = "3D 07 68 7F 7F 7E 00 00 00 00 63 0F 0D 0F 03 08 01 02 03 04 5A 21 42 5A 21 21";
    for (const char* path : {"r.x[0]", "r.x[1]"})
    {
        SCOPED_TRACE(path);
        CVeyStruct* leaf = manager.FindStructOrNull(path);
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(Hex(*leaf->GetData()), expected);
        // Every byte is overwritten with 0x55, so RevertStructDefaults must write each one again;
        // any byte it left alone would show in the comparison.
        std::fill(leaf->GetData()->begin(), leaf->GetData()->end(), uint8_t(0x55));
        RevertStructDefaults(*leaf);
        EXPECT_EQ(Hex(*leaf->GetData()), expected) << "the values' own defaults";
    }
    // A plain TEST, so the model is reset by hand.
    ResetModel();
}

// Struct types are found by name among many, the first of a name winning; value elements read
// from text that differ only in their type, or only inside a longer text, declare records of their
// own, while the same element in another type shares the record.
TEST(StructCreationFromTextTest, TypesAndRepeatedValueElementsAreToldApartByTheirWholeText)
{
    ResetModel();
    std::string script;
    std::string children;
    // 300 leaf types, each with n defaulting to its own number and an identical value named same;
    // x0 to x299 hold one of each.
    for (int t = 0; t < 300; ++t)
    {
        const std::string id = std::to_string(t);
        script += "<structType><type>leafT" + id + "</type><name>$name</name>"
                  "<value><type>int2x7</type><name>n</name><range>0,1023</range><default>" + id + "</default></value>"
                  "<value><type>int1x7</type><name>same</name><range>0,100</range></value></structType>";
        children += "<struct><type>leafT" + id + "</type><name>x" + id + "</name></struct>";
    }
    const std::string longText = "a value name well past the room a packed text keeps in its record";
    // A second leafT7, added after the first 300, which must not be used, then pairs of types that
    // differ only by encoding or only by one character deep in a long name.
    script +=
        "<structType><type>leafT7</type><name>$name</name><value><type>int1x7</type><name>late</name></value>"
        "</structType>"
        "<structType><type>byType1</type><name>$name</name><value><type>int1x7</type><name>v</name></value>"
        "</structType>"
        "<structType><type>byType2</type><name>$name</name><value><type>int2x7</type><name>v</name></value>"
        "</structType>"
        "<structType><type>byText1</type><name>$name</name><value><type>int1x7</type><name>" + longText +
        " X and the same end</name><range>0,99</range><default>12</default></value></structType>"
        "<structType><type>byText2</type><name>$name</name><value><type>int1x7</type><name>" + longText +
        " Y and the same end</name><range>0,99</range><default>12</default></value></structType>"
        "<structType><type>rootT</type><name>$name</name>" + children +
        "<struct><type>byType1</type><name>t1</name></struct><struct><type>byType2</type><name>t2</name></struct>"
        "<struct><type>byText1</type><name>s1</name></struct><struct><type>byText2</type><name>s2</name></struct>"
        "</structType><struct><type>rootT</type><name>r</name></struct>";
    ASSERT_TRUE(CVeyScriptReader::GetInstance().ReadText(script));
    CVeyBufferManager& manager = CVeyBufferManager::GetInstance();
    CTraceCapture trace;
    ASSERT_TRUE(manager.CreateStructs()) << trace.Text();
    // A sample across the 300 types: the first, the one defined twice, one in the middle and the
    // last.
    for (int t : {0, 7, 150, 299})
    {
        const std::string leaf = "r.x" + std::to_string(t);
        CVeyValue* n = manager.FindValueOrNull(leaf + ".n");
        ASSERT_NE(n, nullptr) << leaf;
        // n's default is the type's number, so each leaf got the value of its own type.
        EXPECT_EQ(n->GetNumber(), t) << leaf;
        // same is declared alike in all 300 types, so every leaf points at the record that x0's
        // same uses.
        EXPECT_EQ(manager.FindValueOrNull(leaf + ".same")->GetDefinition(),
                  manager.FindValueOrNull("r.x0.same")->GetDefinition()) << leaf;
    }
    EXPECT_EQ(manager.FindValueOrNull("r.x7.late"), nullptr) << "the first type of a name is the one used";

    const CVeyValue* byType1 = manager.FindValueOrNull("r.t1.v");
    const CVeyValue* byType2 = manager.FindValueOrNull("r.t2.v");
    ASSERT_TRUE(byType1 && byType2);
    EXPECT_EQ(byType1->GetDefinition()->encoding, CVeyValueDefinition::kInt1x7);
    EXPECT_EQ(byType2->GetDefinition()->encoding, CVeyValueDefinition::kInt2x7);
    // int2x7 takes two bytes, so t2's data is 2 bytes where t1's is 1; the two must not share a
    // record.
    EXPECT_EQ(manager.FindStructOrNull("r.t2")->GetData()->size(), 2u);
    const CVeyValue* byText1 = manager.FindValueOrNull("r.s1." + longText + " X and the same end");
    const CVeyValue* byText2 = manager.FindValueOrNull("r.s2." + longText + " Y and the same end");
    ASSERT_TRUE(byText1 && byText2);
    // The names differ only at X versus Y deep in the long text, yet their records stay apart.
    EXPECT_NE(byText1->GetDefinition(), byText2->GetDefinition());
    ResetModel();
}

// New leaves share their default bytes with an earlier leaf of the same values; one of the same
// name and place but other values (another type) keeps its own.
TEST(StructCreationFromTextTest, EveryLeafStartsWithItsOwnDefaults)
{
    ResetModel();
    ASSERT_TRUE(CVeyScriptReader::GetInstance().ReadText(
        "<structType><type>aT</type><name>$name</name><address>$address</address>"
        "<value><type>int1x7</type><name>v</name><default>5</default></value>"
        "<value><type>int2x4</type><name>w</name><range>0,255</range><default>200</default></value></structType>"
        "<structType><type>bT</type><name>$name</name><address>$address</address>"
        "<value><type>int1x7</type><name>v</name><default>9</default></value>"
        "<value><type>int2x4</type><name>w</name><range>0,255</range><default>17</default></value></structType>"
        "<structType><type>nodeAT</type><name>$name</name><address>$address</address>"
        "<struct><type>aT</type><name>x</name><address>00 00</address><address>00 10</address></struct>"
        "</structType>"
        "<structType><type>nodeBT</type><name>$name</name><address>$address</address>"
        "<struct><type>bT</type><name>x</name><address>00 00</address><address>00 10</address></struct>"
        "</structType>"
        "<structType><type>rootT</type><name>$name</name>"
        "<struct><type>nodeAT</type><name>a</name><address>00 00</address><address>01 00</address></struct>"
        "<struct><type>nodeBT</type><name>b</name><address>02 00</address></struct>"
        "</structType><struct><type>rootT</type><name>r</name></struct>"));
    CVeyBufferManager& manager = CVeyBufferManager::GetInstance();
    ASSERT_TRUE(manager.CreateStructs());
    // a holds two nodeAT members, each with two aT leaves, so four leaves are checked.
    for (const char* leaf : {"r.a[0].x[0]", "r.a[0].x[1]", "r.a[1].x[0]", "r.a[1].x[1]"})
    {
        SCOPED_TRACE(leaf);
        ASSERT_NE(manager.FindStructOrNull(leaf), nullptr);
        // aT's defaults: v is 5 in one byte, and w's 200 = 0xC8 is written as two 4-bit bytes, 0C
        // and 08.
        EXPECT_EQ(Hex(*manager.FindStructOrNull(leaf)->GetData()), "05 0C 08");
    }
    for (const char* leaf : {"r.b.x[0]", "r.b.x[1]"})
    {
        SCOPED_TRACE(leaf);
        ASSERT_NE(manager.FindStructOrNull(leaf), nullptr);
        // bT has the same names and places as aT but its own defaults, 9 and 17 = 0x11, so its
        // leaves hold 09 01 01 and not aT's bytes.
        EXPECT_EQ(Hex(*manager.FindStructOrNull(leaf)->GetData()), "09 01 01");
    }
    // Every member's values are its own, over its own bytes: a value set in one leaf shows in that
    // leaf alone, however the member was made.
    const char* const leaves[] = {"r.a[0].x[0]", "r.a[0].x[1]", "r.a[1].x[0]", "r.a[1].x[1]", "r.b.x[0]", "r.b.x[1]"};
    // Gives leaf i the number 0x20 + i, a different one for each leaf.
    for (size_t i = 0; i < std::size(leaves); ++i)
    {
        SCOPED_TRACE(leaves[i]);
        CVeyValue* v = manager.FindValueOrNull(std::string(leaves[i]) + ".v");
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->GetParent(), manager.FindStructOrNull(leaves[i]));
        EXPECT_EQ(v->GetBytes(), manager.FindStructOrNull(leaves[i])->GetData()->data());
        v->SetNumber(static_cast<int32_t>(0x20 + i));
    }
    // Each leaf's first byte holds only the number set through its own v, which shows that no two
    // leaves share their bytes.
    for (size_t i = 0; i < std::size(leaves); ++i)
        EXPECT_EQ(manager.FindStructOrNull(leaves[i])->GetData()->at(0), 0x20 + i) << leaves[i];
    ResetModel();
}

// A type's value elements are freed once the type has been converted for the last time: a type
// named from many places (twice in one type, in a type two roots hold, in an array, by itself)
// gives every leaf its values, and a later type with the same value elements still shares them.
TEST(StructCreationFromTextTest, ATypeNamedFromManyPlacesGivesEveryLeafItsValues)
{
    ResetModel();
    // The same two value elements, used by leafT and by sameT.
    const std::string values = "<value><type>int1x7</type><name>v</name><default>3</default></value>"
                               "<value><type>int2x4</type><name>w</name><range>0,255</range><default>200</default>"
                               "</value>";
    ASSERT_TRUE(CVeyScriptReader::GetInstance().ReadText(
        "<structType><type>leafT</type><name>$name</name>" + values +
        "</structType>"
        "<structType><type>pairT</type><name>$name</name><address>$address</address>"
        "<struct><type>leafT</type><name>a</name></struct><struct><type>leafT</type><name>b</name></struct>"
        "<struct><type>sameT</type><name>s</name></struct></structType>"
        "<structType><type>rootAT</type><name>$name</name>"
        "<struct><type>pairT</type><name>p</name><address>00 00</address><address>01 00</address></struct>"
        "<struct><type>leafT</type><name>l</name><address>02 00</address></struct></structType>"
        "<structType><type>rootBT</type><name>$name</name>"
        "<struct><type>pairT</type><name>p</name><address>00 00</address></struct></structType>"
        "<structType><type>rootCT</type><name>$name</name><struct><type>leafT</type><name>x</name></struct>"
        "</structType>"
        "<structType><type>sameT</type><name>$name</name>" + values +
        "</structType>"
        "<struct><type>rootAT</type><name>rA</name></struct><struct><type>rootBT</type><name>rB</name></struct>"
        "<struct><type>rootCT</type><name>rC</name></struct>"));
    CVeyBufferManager& manager = CVeyBufferManager::GetInstance();
    CTraceCapture trace;
    ASSERT_TRUE(manager.CreateStructs()) << trace.Text();
    // The record that every other leaf's v is compared with.
    const CVeyValue* first = manager.FindValueOrNull("rA.p[0].a.v");
    ASSERT_NE(first, nullptr);
    // a, b and s in both pair members under rA, the separate l, pair p under rB and x under rC:
    // every place that leafT or sameT is used.
    for (const char* leaf : {"rA.p[0].a", "rA.p[0].b", "rA.p[0].s", "rA.p[1].a", "rA.p[1].b", "rA.p[1].s", "rA.l",
                             "rB.p.a", "rB.p.b", "rB.p.s", "rC.x"})
    {
        SCOPED_TRACE(leaf);
        const CVeyStruct* s = manager.FindStructOrNull(leaf);
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->GetValues(), nullptr);
        // Both values are present in every leaf, even though leafT was converted several times.
        EXPECT_EQ(s->GetValues()->size(), 2u);
        // 03 for v, then w's 200 as 0C 08.
        EXPECT_EQ(Hex(*s->GetData()), "03 0C 08");
        const CVeyValue* v = manager.FindValueOrNull(std::string(leaf) + ".v");
        ASSERT_NE(v, nullptr);
        // sameT declares the same values as leafT, so its v shares the same record.
        EXPECT_EQ(v->GetDefinition(), first->GetDefinition());
    }
    // Nothing is left in the definitions once the last conversion has used them.
    EXPECT_TRUE(CVeyScriptDefinitions::GetInstance().GetBufferGroup().IsEmpty());
    ResetModel();
}

// Moving one array member gives it a new place without changing the record it shared.
TEST(StructCreationFromTextTest, MovingAStructKeepsTheSharedRecord)
{
    ResetModel();
    ASSERT_TRUE(CVeyScriptReader::GetInstance().ReadText(
        "<structType><type>leafT</type><name>$name</name><address>$address</address>"
        "<value><type>int1x7</type><name>v</name></value></structType>"
        "<structType><type>rootT</type><name>$name</name>"
        "<struct><type>leafT</type><name>t</name><address>00 00</address><address>00 10</address></struct>"
        "</structType><struct><type>rootT</type><name>r</name></struct>"));
    CVeyBufferManager& manager = CVeyBufferManager::GetInstance();
    ASSERT_TRUE(manager.CreateStructs());
    CVeyStruct* t0 = manager.FindStructOrNull("r.t[0]");
    CVeyStruct* t1 = manager.FindStructOrNull("r.t[1]");
    // The record t[0] starts with, which it shares with structs declared alike.
    const CVeyStructDefinition* before = t0->GetDefinition();
    // Moves t[0] to 0x30; the record it shared must not move with it.
    t0->SetAddressRange({0x30, 0x31});
    EXPECT_EQ(t0->GetAbsoluteAddressRange(), CVeyAddressRange(0x30, 0x31));
    EXPECT_EQ(before->range, CVeyAddressRange(0, 1)) << "the pooled record is not changed";
    // t[1] keeps its own place.
    EXPECT_EQ(t1->GetAddressRange(), CVeyAddressRange(0x10, 0x11));
    // Moving t[0] back to 0..1 makes it match the pooled record again, and it points at that
    // record once more.
    t0->SetAddressRange({0, 1});
    EXPECT_EQ(t0->GetDefinition(), before);
    ResetModel();
}
}

namespace
{
// Level 0 is a leaf with one value; every level above holds `children` instances of the level
// below (one child element with that many addresses when `asArray`). The root is the top level.
void AddNestedTypes(int levels, int children, bool asArray)
{
    // Level 0 has no address tag; its single int1x7 value makes each leaf one byte.
    AddStructType(MakeType("t0", {{"name", "$name"}}, {}, {MakeElement("int1x7", {{"name", "v"}})}));
    for (int level = 1; level <= levels; ++level)
    {
        const std::string below = "t" + std::to_string(level - 1);
        CVeyTypeDefinition type = MakeType("t" + std::to_string(level), {{"name", "$name"}}, {}, {});
        if (asArray)
        {
            CVeyElementDefinition array = MakeElement(below, {{"name", "m"}});
            // Each array member gets its own address string, 10, 11 and so on.
            for (int i = 0; i < children; ++i)
                array.Add("address", std::to_string(10 + i));
            type.GetStructuralChildren().push_back(array);
        }
        else
            for (int i = 0; i < children; ++i)
                type.GetStructuralChildren().push_back(MakeElement(below, {{"name", "c" + std::to_string(i)}}));
        AddStructType(type);
    }
    // The root is of the top type, so every level is reached through it.
    AddRootStruct(MakeElement("t" + std::to_string(levels), {{"name", "fm"}}));
}
}

// Value elements are compared and counted as the reader left them; one changed after reading is
// taken as changed: it declares its own record, and its new array members count in the limit.
TEST_F(StructCreationTest, ValueElementsChangedAfterReadingAreTakenAsChanged)
{
    // One value element, copied into aT, bT and manyT.
    const std::string value = "<value><type>int2x7</type><name>p</name><range>0,1023</range><default>512</default></value>";
    std::string addresses;
    // 1024 identical addresses make m in arrayT an array of 1024 members.
    for (int i = 0; i < 1024; ++i)
        addresses += "<address>00 00</address>";
    const std::string script = "<script><structType><type>aT</type><name>$name</name>" + value +
                               "</structType><structType><type>bT</type><name>$name</name>" + value +
                               "</structType><structType><type>manyT</type><name>$name</name>" + value +
                               "</structType><structType><type>rootT</type><name>$name</name><address>$address</address>"
                               "<struct><type>aT</type><name>a</name></struct>"
                               "<struct><type>bT</type><name>b</name></struct></structType>"
                               "<structType><type>arrayT</type><name>$name</name><address>$address</address>"
                               "<struct><type>manyT</type><name>m</name>" + addresses + "</struct></structType>"
                               "<struct><type>rootT</type><name>fm</name><address>10 00 00 00</address></struct></script>";
    // Reference to the struct types as read, which the steps below edit in place.
    CVeyTypeDefinitions& types = CVeyScriptDefinitions::GetInstance().GetBufferGroup().structTypes;
    // Gives a type's first value element by reference, so changes go into the definitions that
    // CreateStructs reads.
    const auto valueOf = [&types](const char* type) -> CVeyElementDefinition& {
        return VeyFindTypeDefinition(types, type)->GetLeafChildren()[0];
    };

    ASSERT_TRUE(CVeyScriptReader::GetInstance().ReadText(script));
    // bT's copy gets the default 7 after reading, and it must not share the record that aT's copy,
    // identical as read, declares.
    for (auto& attribute : valueOf("bT").GetAttributes())
        if (attribute.first == "default")
            attribute.second = "7";
    {
        CTraceCapture trace;
        ASSERT_TRUE(manager.CreateStructs()) << trace.Text();
    }
    EXPECT_EQ(manager.FindValueOrNull("fm.a.p")->GetNumber(), 512);
    EXPECT_EQ(manager.FindValueOrNull("fm.b.p")->GetNumber(), 7);

    // 1 + 1,024 x (1 + 1) structs and values as read; 1 + 1,024 x (1 + 1,024) once the value of
    // each member is an array of 1,024.
    ResetModel();
    ASSERT_TRUE(CVeyScriptReader::GetInstance().ReadText(script));
    // The root now uses arrayT instead of rootT.
    CVeyScriptDefinitions::GetInstance().GetBufferGroup().rootStructs[0].SetTypeName("arrayT");
    // Gives manyT's value 1024 addresses, for a total of 1,049,601, over the 1,048,576 limit; the
    // count follows the changed element and not the element as read.
    for (int i = 0; i < 1024; ++i)
        valueOf("manyT").Add("address", "00");
    CTraceCapture trace;
    EXPECT_FALSE(manager.CreateStructs());
    EXPECT_EQ(trace.Text(), "Root structs are too large: more than 1048576 structs and values.\n");
}

// Models too large by count are refused before any struct is made, a loop is still found quickly,
// and a small model still builds.
TEST_F(StructCreationTest, AModelPastTheSizeLimitIsRefusedBeforeItIsBuilt)
{
    const struct
    {
        const char* name;
        int levels;
        int children;
        bool asArray;
    } cases[] = {
        {"two children over twenty-one levels", 21, 2, false},
        {"structs and values each under the limit, together over it", 19, 2, false},
        {"eight-address arrays over eight levels", 8, 8, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetModel();
        // The counts: 21 levels of two give 2^22 - 1 structs, over 2^20 on their own; 19 levels
        // give 1,048,575 structs and 524,288 values, each under the limit but 1,572,863 together;
        // eight levels of eight-member arrays give 8^8 = 16,777,216 leaves.
        AddNestedTypes(c.levels, c.children, c.asArray);
        CTraceCapture trace;
        EXPECT_FALSE(manager.CreateStructs());
        EXPECT_EQ(trace.Text(), "Root structs are too large: more than 1048576 structs and values.\n");
        // Refused before the tree is built: no root named fm exists.
        EXPECT_EQ(manager.FindStructOrNull("fm"), nullptr);
    }

    // A loop of branching types is found on the first path, not walked along all of them.
    ResetModel();
    // 40 levels of two would be 2^41 leaves if the types were expanded path by path.
    AddNestedTypes(40, 2, false);
    // structTypes[1] is t1, the second type added; giving it a child of type t40 closes a loop
    // from t40 down to t1 and back to t40.
    CVeyScriptDefinitions::GetInstance().GetBufferGroup().structTypes[1].GetStructuralChildren().push_back(
        MakeElement("t40", {{"name", "loop"}}));
    {
        CTraceCapture trace;
        EXPECT_FALSE(manager.CreateStructs());
        // The line only has to appear somewhere in the text; the other lines are not checked.
        EXPECT_NE(trace.Text().find("Struct type contains itself. : t40\n"), std::string::npos) << trace.Text();
    }

    // A model of a few thousand structs, shared types counted once, is built as before.
    ResetModel();
    // 10 levels of two: 2,047 structs and 1,024 values, well under the limit.
    AddNestedTypes(10, 2, false);
    CTraceCapture trace;
    ASSERT_TRUE(manager.CreateStructs());
    EXPECT_EQ(trace.Text(), "");
    // A path through alternating children reaches a leaf value ten levels down.
    EXPECT_NE(manager.FindValueOrNull("fm.c1.c0.c1.c0.c1.c0.c1.c0.c1.c0.v"), nullptr);
}

// A MIDI struct stands for thousands of values however short its element: the structs a script
// names are counted with the roots, and a script past the limit is refused before any is made.
TEST_F(StructCreationTest, MidiStructsCountInTheModelsLimit)
{
    // Static, so the creator can count the structs it makes without a capture.
    static int made = 0;
    // As many as the channel-message struct holds: the struct and 16 channels of 154 values.
    constexpr uint64_t kEach = 1 + 16 * 154;
    VeySetMidiStructCreator([]() -> std::unique_ptr<CVeyStruct> {
        ++made;
        return std::make_unique<CTestMidiStruct>();
    });
    // Each MIDI struct counts as 1 + 16 x 154 = 2,465 structs and values.
    VeySetMidiStructElements(kEach);
    const struct
    {
        const char* name;
        int rootLevels;   // 0: no root
        size_t midiStructs;
        bool built;
    } cases[] = {
        {"MIDI structs alone, one past the limit", 0, (1u << 20) / kEach + 1, false},
        {"twenty thousand MIDI structs", 0, 20000, false},
        {"roots and MIDI structs each under the limit, together over it", 17, (1u << 20) / kEach - 20, false},
        {"MIDI structs alone, as many as fit", 0, (1u << 20) / kEach, true},
    };
    // (1 << 20) / 2465 is 425: 425 MIDI structs count 1,047,625 and are built, while 426 count
    // 1,050,090 and are refused. 17 root levels count 393,215 and 405 MIDI structs 998,325, each
    // under the limit but 1,391,540 together.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetModel();
        made = 0;
        if (c.rootLevels > 0)
            AddNestedTypes(c.rootLevels, 2, false);
        auto& midiStructs = CVeyScriptDefinitions::GetInstance().GetBufferGroup().midiStructs;
        for (size_t i = 0; i < c.midiStructs; ++i)
            midiStructs.push_back(MakeElement("", {{"name", "ms" + std::to_string(i)}}));
        CTraceCapture trace;
        EXPECT_EQ(manager.CreateStructs(), c.built);
        if (c.built)
        {
            EXPECT_EQ(trace.Text(), "");
            EXPECT_EQ(manager.GetMidiStructs().size(), c.midiStructs);
            continue;
        }
        EXPECT_EQ(trace.Text(), "Root structs and MIDI structs are too large: more than 1048576 structs and values.\n");
        EXPECT_EQ(made, 0) << "refused before any was made";
        // No root struct was made either.
        EXPECT_TRUE(manager.GetRootStructs().empty());
    }
}

namespace
{
// A leaf type of one value on a block of 1 MiB, and `levels` types above it, each an array of
// `members` instances of the level below, all at address 0: every leaf overlaps every other, so
// the address space never runs out while the blocks add up. `roots` roots of the top type.
std::string OverlappingLeavesScript(int levels, int members, int roots)
{
    // t0's size gives each leaf a block of 1 MiB.
    std::string script = "<script>\n<structType><type>t0</type><name>$name</name><address>$address</address>"
                         "<size>00 40 00 00</size><value><type>int1x7</type><name>v</name></value></structType>\n";
    for (int level = 1; level <= levels; ++level)
    {
        script += "<structType><type>t" + std::to_string(level) + "</type><name>$name</name><address>$address</address>"
                  "<struct><type>t" + std::to_string(level - 1) + "</type><name>m</name>";
        // Every member is at address 0, so all the members overlap.
        for (int i = 0; i < members; ++i)
            script += "<address>00 00 00 00</address>";
        script += "</struct></structType>\n";
    }
    // Roots r0, r1 and so on, all at address 0.
    for (int root = 0; root < roots; ++root)
        script += "<struct><type>t" + std::to_string(levels) + "</type><name>r" + std::to_string(root) +
                  "</name><address>00 00 00 00</address></struct>\n";
    return script + "</script>\n";
}
}

// Models whose leaves would need more than 16 MiB are refused before their bytes are allocated.
TEST_F(StructCreationTest, AModelHoldingTooManyBytesIsRefusedBeforeTheyAreAllocated)
{
    const struct
    {
        const char* name;
        int levels;
        int members;
        int roots;
    } refused[] = {
        {"4,096 leaves of 1 MiB", 4, 8, 1},
        {"32,768 leaves of 1 MiB", 5, 8, 1},
        {"roots each under the limit, together over it", 1, 12, 2},
    };
    // The limit is 16,777,216 bytes, sixteen leaves of 1 MiB: 8^4 = 4,096 and 8^5 = 32,768 leaves
    // are far over it; 12 leaves per root is 12 MiB, under it, while two roots make 24 MiB, over
    // it.
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.name);
        ResetModel();
        ASSERT_TRUE(CVeyScriptReader::GetInstance().ReadText(OverlappingLeavesScript(c.levels, c.members, c.roots)));
        CTraceCapture trace;
        EXPECT_FALSE(manager.CreateStructs());
        EXPECT_EQ(trace.Text(), "Root structs are too large: more than 16777216 bytes of data.\n");
        // In the two-root case, the second root must not be kept after the refusal.
        EXPECT_EQ(manager.FindStructOrNull("r1"), nullptr);
    }

    // Sixteen such leaves are within the limit and are built.
    ResetModel();
    // 4^2 = 16 leaves, exactly 16 MiB: only a model of more bytes than the limit is refused.
    ASSERT_TRUE(CVeyScriptReader::GetInstance().ReadText(OverlappingLeavesScript(2, 4, 1)));
    CTraceCapture trace;
    ASSERT_TRUE(manager.CreateStructs());
    EXPECT_EQ(trace.Text(), "");
    const CVeyStruct* leaf = manager.FindStructOrNull("r0.m[3].m[3]");
    ASSERT_NE(leaf, nullptr);
    ASSERT_NE(leaf->GetData(), nullptr);
    // The leaf holds its full 1 MiB block.
    EXPECT_EQ(leaf->GetData()->size(), 0x100000u);
}

#ifndef Q9_ADDRESS_SANITIZER
namespace
{
// Runs `work` in a fresh process of this test whose address space is held to `headroom` bytes
// more than it uses; gives `work`'s code, 3 when the space could not be held, 4 when `work` threw.
// The process is the test program started again for this test alone: a forked copy of a process
// that has run other tests would hold their freed heap, and `work` could use that without its
// address space growing.
int RunWithAddressSpaceHeadroom(rlim_t headroom, int (*work)())
{
    // Set only in the restarted process, so the same call can tell that it runs in the child.
    static const char* const kFresh = "Q9_FRESH_PROCESS_FOR_HEADROOM";
    if (std::getenv(kFresh))
    {
        long pages = 0;
        // The first field of /proc/self/statm is the process's total size in pages.
        if (FILE* statm = std::fopen("/proc/self/statm", "r"))
        {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        // The limit is the current size in bytes plus the headroom; for example, 1,000 pages of
        // 4,096 bytes plus 6 MiB gives 10,387,456 bytes.
        const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
        // Soft and hard limits are both set to room, so the child cannot raise its own limit.
        const struct rlimit limit = {room, room};
        // Without a size figure, or when the limit is refused, the child ends with 3 before work
        // runs.
        if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(3);
        // Stays 4 if work throws.
        int code = 4;
        try
        {
            code = work();
        }
        catch (...)
        {
        }
        // _exit ends the child without destructors, atexit handlers or the test framework's
        // report.
        _exit(code);
    }
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // A filter naming only the current test, so the restarted program runs this test alone.
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    // Flushing stdio before the fork keeps buffered output from being written twice, once by each
    // process.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0)
    {
        // Marks the child, so that the rerun test takes the work branch as soon as it calls this
        // function.
        setenv(kFresh, "1", 1);
        // The rerun test's own report goes to /dev/null and not into this program's output.
        if (FILE* quiet = std::freopen("/dev/null", "w", stdout))
            (void)quiet;
        // Replaces the forked copy with a fresh start of the same program, so no freed heap from
        // earlier tests can be reused; reaching the next line means execl failed.
        execl("/proc/self/exe", "/proc/self/exe", filter.c_str(), static_cast<char*>(nullptr));
        _exit(3);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1;
    // A signal, such as a kill for lack of memory, fails this check and makes the function return
    // -1.
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}
#endif

// A model the machine has no memory for fails with its line instead of ending the program: in a
// child process whose address space is held to a few megabytes more than it uses.
TEST_F(StructCreationTest, AModelWithoutMemoryToHoldItFailsWithItsLine)
{
#ifdef Q9_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer reserves terabytes of address space: no limit can be set below it";
#else
    // Sixteen leaves of 1 MiB are within the byte limit, so only a lack of memory can stop the
    // build.
    ASSERT_TRUE(CVeyScriptReader::GetInstance().ReadText(OverlappingLeavesScript(2, 4, 1)));
    // Registered so that VeyCreateManagers builds the buffer manager in the child.
    CVeyBufferManager::RegisterManagerStep();
    // 6 MiB above the child's current size, less than the 16 MiB the leaves need.
    const int result = RunWithAddressSpaceHeadroom(6u << 20, [] {
        CTraceCapture trace;
        const bool created = VeyCreateManagers();
        const bool told = trace.Text().find("Not enough memory to read the script's structs, MIDI ports and views.\n"
                                            "Unable to create buffer manager.\n") != std::string::npos;
        // 1 if the model was built, 0 if creation failed with both lines, 2 otherwise.
        return created ? 1 : told ? 0 : 2;
    });
    EXPECT_EQ(result, 0) << "1: built anyway, 2: failed without the line, 3: no memory figure";
    // Replaces the registered buffer step with empty ones, as in the earlier start-up test.
    VeySetManagerStep(EVeyManager::kBuffer, {}, {});
#endif
}

// Leaves are given their bytes while the model is built only up to the model's byte limit: a
// script of 32,768 leaves of 1 MiB is refused for its size, not for the memory it would take.
TEST_F(StructCreationTest, BytesGivenWhileBuildingStayWithinTheLimit)
{
#ifdef Q9_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer reserves terabytes of address space: no limit can be set below it";
#else
    // 8^5 = 32,768 leaves of 1 MiB, 32 GiB in all, with 64 MiB of headroom: if bytes were
    // allocated before the limit check, the child would run out of memory and not give the size
    // line.
    ASSERT_TRUE(CVeyScriptReader::GetInstance().ReadText(OverlappingLeavesScript(5, 8, 1)));
    const int result = RunWithAddressSpaceHeadroom(64u << 20, [] {
        CTraceCapture trace;
        const bool created = CVeyBufferManager::GetInstance().CreateStructs();
        // 0 only for exactly the size line.
        return created ? 1 : trace.Text() == "Root structs are too large: more than 16777216 bytes of data.\n" ? 0 : 2;
    });
    EXPECT_EQ(result, 0) << "1: built anyway, 2: failed otherwise, 3: no memory figure, 4: out of memory";
#endif
}
