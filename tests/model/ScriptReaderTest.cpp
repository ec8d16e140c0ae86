/*
 * Tests the script reader, which turns XML-like script text into element and type definitions in a
 * single shared definitions store, and the tag scanner it reads with. The fixture clears that
 * store before and after each test. Dump, DumpList and DumpStore render the whole store as one
 * text, so each expected result is a plain string. Syntax cases are read both from a stream and
 * from a file and must give the same definitions and trace. Random damaged scripts read by
 * ReadText are compared with an element-by-element reading through the copying scanner. The
 * in-place scanner is compared with the copying one in the same way.
 */
#include "model/CVeyScriptDefinitions.h"
#include "model/CVeyScriptReader.h"
#include "model/CVeyTagScanner.h"
#include "tests/support/TempDir.h"
#include "tests/support/TraceCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>

namespace
{
// "type[name=value|...]" for an element, plus "{s:...}{l:...}" children for a type.
std::string Dump(const CVeyElementDefinition& definition)
{
    // The type name is followed by the attributes in stored order inside brackets. For example, a
    // bitmap whose only attribute is name=a dumps as "[name=a]" because its type name is empty.
    std::string text = definition.GetTypeName() + "[";
    bool first = true;
    for (const auto& attribute : definition.GetAttributes())
    {
        // first keeps the separator off the first pair. Two attributes give "name=a|size=1", and
        // none gives "[]".
        text += (first ? "" : "|") + attribute.first + "=" + attribute.second;
        first = false;
    }
    return text + "]";
}

std::string Dump(const CVeyTypeDefinition& definition)
{
    // The cast selects the element overload, so the type's own name and attributes come first.
    // Without it the call would resolve to this overload and recurse.
    std::string text = Dump(static_cast<const CVeyElementDefinition&>(definition));
    // An empty list adds nothing, so a type without children dumps like an element. For example, a
    // panel type with one structural child and one empty leaf gives "P[size=1,2]{s:Q[]}{l:[]}".
    const auto children = [&text](const char* kind, const CVeyTypeDefinition::CChildren& list) {
        if (list.empty())
            return;
        text += std::string("{") + kind + ":";
        for (const auto& child : list)
            text += Dump(child);
        text += "}";
    };
    children("s", definition.GetStructuralChildren());
    children("l", definition.GetLeafChildren());
    return text;
}

// One template serves both element and type lists because Dump is overloaded on the definition
// type. Each entry is preceded by a space and the line ends in a newline, as in "bitmap: [name=a]
// [name=a]\n".
template <typename TList>
void DumpList(std::string& text, const char* name, const TList& list)
{
    if (list.empty())
        return;
    text += std::string(name) + ":";
    for (const auto& definition : list)
        text += " " + Dump(definition);
    text += "\n";
}

// Every list of the store, in the reader's table order; empty lists are left out.
std::string DumpStore()
{
    CVeyScriptDefinitions& store = CVeyScriptDefinitions::GetInstance();
    std::string text;
    // The order of these calls fixes the line order of every expected store text below. Changing
    // it changes all of them.
    DumpList(text, "structType", store.GetBufferGroup().structTypes);
    DumpList(text, "struct", store.GetBufferGroup().rootStructs);
    DumpList(text, "midiStruct", store.GetBufferGroup().midiStructs);
    DumpList(text, "midiIn", store.GetMidiGroup().inputs);
    DumpList(text, "midiOut", store.GetMidiGroup().outputs);
    DumpList(text, "panelType", store.GetViewGroup().panelTypes);
    DumpList(text, "panel", store.GetViewGroup().rootPanels);
    DumpList(text, "bitmap", store.GetResourceGroup().bitmaps);
    DumpList(text, "textWriter", store.GetResourceGroup().textWriters);
    DumpList(text, "stringTable", store.GetResourceGroup().stringTables);
    DumpList(text, "numberTable", store.GetResourceGroup().numberTables);
    return text;
}

class ScriptReader : public ::testing::Test
{
protected:
    // The store is a process-wide instance, so clearing it on both sides keeps definitions from
    // one test out of the next.
    void SetUp() override { CVeyScriptDefinitions::GetInstance().Clear(); }
    void TearDown() override { CVeyScriptDefinitions::GetInstance().Clear(); }

    static bool ReadScript(const std::string& text)
    {
        std::istringstream stream(text);
        // The reader is also a single instance, and Read appends into the shared store rather than
        // replacing it.
        return CVeyScriptReader::GetInstance().Read(stream);
    }

    static std::string DataFile(const char* name)
    {
        // Q9_TEST_DATA sets the data root. When it is unset, the relative path tests/data is used,
        // which only resolves from the right working directory.
        const char* root = std::getenv("Q9_TEST_DATA");
        return std::string(root ? root : "tests/data") + "/scripts/" + name;
    }
};

// ok is the expected return of the read, definitions the expected DumpStore text, and trace the
// expected captured trace text.
struct CScriptCase
{
    const char* name;
    std::string script;
    bool ok;
    std::string definitions;
    std::string trace;
};
}

TEST_F(ScriptReader, SyntaxCases)
{
    using namespace std::string_literals;
    // An unknown tag makes the read return false, leaves the definitions read before it in place
    // and traces the raw tag text. An empty tag "<>" or an unterminated comment ends reading with
    // true.
    const CScriptCase cases[] = {
        {"empty file", "", true, "", ""},
        {"only declaration and script tags", "<?xml version=\"1.0\"?>\n<script>\n</script>\n", true, "", ""},
        {"text outside tags ignored", "junk <bitmap><name>a</name></bitmap> more", true, "bitmap: [name=a]\n", ""},
        {"blank after the tag name", "<bitmap ><name>a</name></bitmap>", false, "", "Unknown tag. : bitmap \n"},
        {"attributes inside the tag", "<bitmap name=\"a\"></bitmap>", false, "",
         "Unknown tag. : bitmap name=\"a\"\n"},
        {"names are case-sensitive", "<Bitmap></Bitmap>", false, "", "Unknown tag. : Bitmap\n"},
        {"definitions before an unknown tag stay", "<bitmap><name>a</name></bitmap><oops><bitmap></bitmap>",
         false, "bitmap: [name=a]\n", "Unknown tag. : oops\n"},
        {"top-level comment holding '>'", "<!-- a > b <c> -- > d --><bitmap><name>a</name></bitmap>", true,
         "bitmap: [name=a]\n", ""},
        {"shortest comment", "<!--><bitmap></bitmap>", true, "bitmap: []\n", ""},
        {"comment inside a value is removed", "<bitmap><name>a<!-- x > y -->b</name></bitmap>", true,
         "bitmap: [name=ab]\n", ""},
        {"blanks and entities stay", "<bitmap><name> a &lt; b </name></bitmap>", true,
         "bitmap: [name= a &lt; b ]\n", ""},
        {"self-closing child swallows the rest",
         "<bitmap><name>a</name><flag/><size>1</size></bitmap>", true,
         "bitmap: [name=a|flag/=<size>1</size>]\n", ""},
        {"nested element of the same tag read whole",
         "<struct><type>T</type><struct>x</struct><name>n</name></struct>", true,
         "struct: T[struct=x|name=n]\n", ""},
        {"later type child wins", "<panel><type>A</type><type>B</type></panel>", true, "panel: B[]\n", ""},
        {"repeated attributes kept in order",
         "<struct><address>01</address><address>02</address></struct>", true,
         "struct: [address=01|address=02]\n", ""},
        {"empty tag ends the file", "<bitmap><name>a</name></bitmap><><oops>", true, "bitmap: [name=a]\n", ""},
        {"empty tag ends an element body", "<bitmap><name>a</name><><size>1</size></bitmap>", true,
         "bitmap: [name=a]\n", ""},
        {"unterminated body runs to the end", "<bitmap><name>a</name><size>1", true,
         "bitmap: [name=a|size=1]\n", ""},
        {"tag cut by the end of the file", "<bitmap></bitmap><textWriter", true, "bitmap: []\ntextWriter: []\n", ""},
        {"unterminated top-level comment ends reading", "<bitmap></bitmap><!-- <oops>", true, "bitmap: []\n", ""},
        {"unterminated comment in a body", "<bitmap><name>a</name><!-- <size>1</size></bitmap>", true,
         "bitmap: [name=a]\n", ""},
        {"CR LF read as LF, lone CR kept", "<bitmap><name>a\r\nb\rc</name></bitmap>\r\n", true,
         "bitmap: [name=a\nb\rc]\n", ""},
        {"runs of CR before LF lose only the last", "\r<bitmap><name>\r\r\na\r\r</name><x>\r</x></bitmap>\r", true,
         "bitmap: [name=\r\na\r\r|x=\r]\n", ""},
        {"NUL and high bytes are characters", "<bitmap><name>a\0b\xFF</name></bitmap>"s, true,
         "bitmap: [name=a\0b\xFF]\n"s, ""},
        {"comment whose text looks like a child", "<bitmap><!--x>t</!--x>--><name>a</name></bitmap>", true,
         "bitmap: [name=a]\n", ""},
        {"empty tag with an end tag of its own", "<bitmap><>t</><name>a</name></bitmap>", true, "bitmap: []\n", ""},
        {"end tag of the type inside its child",
         "<structType><value></structType>t<//structType></value></structType>", false, "structType: []{l:[]}\n",
         "Unknown tag. : //structType\n"},
        {"child of the element's own name", "<bitmap><bitmap>a</bitmap><name>b</name></bitmap>", true,
         "bitmap: [bitmap=a|name=b]\n", ""},
        {"self-closing top-level element is an unknown tag",
         "<structType><type>S</type></structType><struct/><panel></panel>",
         false,
         "structType: S[]\n",
         "Unknown tag. : struct/\n"},
        {"every top-level kind lands in its list",
         "<structType><type>S</type></structType><struct></struct><midiStruct></midiStruct><midiIn></midiIn>"
         "<midiOut></midiOut><panelType><type>P</type></panelType><panel></panel><bitmap></bitmap>"
         "<textWriter></textWriter><stringTable></stringTable><numberTable></numberTable>",
         true,
         "structType: S[]\nstruct: []\nmidiStruct: []\nmidiIn: []\nmidiOut: []\npanelType: P[]\npanel: []\n"
         "bitmap: []\ntextWriter: []\nstringTable: []\nnumberTable: []\n",
         ""},
        {"type children of both kinds in either type",
         "<structType><type>S</type><name>$name</name><struct><type>C</type><a>1</a></struct>"
         "<control><type>knob</type></control><value><type>int1x7</type><name>v</name></value></structType>"
         "<panelType><type>P</type><panel><type>Q</type></panel><value></value><size>1,2</size></panelType>",
         true,
         "structType: S[name=$name]{s:C[a=1]}{l:knob[]int1x7[name=v]}\n"
         "panelType: P[size=1,2]{s:Q[]}{l:[]}\n",
         ""},
    };
    // Each case read from a stream and from a file (read whole, the way a start reads the script).
    CTempDir folder;
    // Each case is written to a file once and then read both ways, and both readings must meet the
    // same three expectations.
    for (const CScriptCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // ASSERT stops the test if the file cannot be written, since the file reading would
        // otherwise fail for the wrong reason.
        ASSERT_TRUE(WriteFileBytes(folder.File("Script.xml"), c.script));
        for (const bool fromFile : {false, true})
        {
            SCOPED_TRACE(fromFile ? "file" : "stream");
            // The store is cleared and a fresh capture is made for each reading, so the stream
            // reading's definitions and trace do not show up in the file reading's results.
            CVeyScriptDefinitions::GetInstance().Clear();
            CTraceCapture capture;
            EXPECT_EQ(fromFile ? CVeyScriptReader::GetInstance().Load(folder.File("Script.xml")) : ReadScript(c.script),
                      c.ok);
            EXPECT_EQ(DumpStore(), c.definitions);
            EXPECT_EQ(capture.Text(), c.trace);
        }
    }
}

TEST_F(ScriptReader, ReadingTwiceAppends)
{
    const std::string script = "<bitmap><name>a</name></bitmap><panel><type>T</type></panel>";
    EXPECT_TRUE(ReadScript(script));
    EXPECT_TRUE(ReadScript(script));
    // The second read appends, so every list holds two entries. The panel line comes before the
    // bitmap line because DumpStore follows its list order, not the order in the script.
    EXPECT_EQ(DumpStore(), "panel: T[] T[]\nbitmap: [name=a] [name=a]\n");
}

TEST_F(ScriptReader, LoadsTheSampleScript)
{
    CTraceCapture capture;
    // An empty trace means the sample script loads without any warning, on top of the true return.
    ASSERT_TRUE(CVeyScriptReader::GetInstance().Load(DataFile("Minimal.xml")));
    EXPECT_EQ(capture.Text(), "");
    const std::string dump = DumpStore();

    CVeyScriptDefinitions& store = CVeyScriptDefinitions::GetInstance();
    const auto& types = store.GetBufferGroup().structTypes;
    // Index 0 is the type with five leaf children and index 2 the one holding the common and tone
    // children. This depends on the order of the types in the sample script.
    ASSERT_EQ(types.size(), 4u);
    // The tone child keeps both of its address attributes in order, so repeated attributes survive
    // into a type's structural children as well.
    EXPECT_EQ(Dump(types[2]),
              "patT[name=$name|address=$address]"
              "{s:commonT[name=common|address=00 00 00 00]"
              "toneT[name=tone|address=00 00 20 00|address=00 00 21 00]}");
    EXPECT_EQ(types[0].GetLeafChildren().size(), 5u);
    EXPECT_EQ(Dump(types[0].GetLeafChildren()[2]), "int1x7[name=pan|range=-64S,63S|default=0S]");
    EXPECT_EQ(Dump(store.GetBufferGroup().rootStructs.at(0)), "fmT[name=fm|address=10 00 00 00]");
    EXPECT_EQ(store.GetBufferGroup().midiStructs.size(), 1u);
    EXPECT_EQ(Dump(store.GetMidiGroup().outputs.at(0)),
              "[name=out|modelID=00 00 3C|addressSize=4|rootStructRef=fm|midiStructRef=ms]");
    EXPECT_EQ(store.GetMidiGroup().inputs.size(), 1u);
    ASSERT_EQ(store.GetViewGroup().panelTypes.size(), 1u);
    EXPECT_EQ(store.GetViewGroup().panelTypes[0].GetLeafChildren().size(), 2u);
    EXPECT_EQ(Dump(store.GetViewGroup().rootPanels.at(0)), "mainT[name=main]");
    EXPECT_EQ(store.GetResourceGroup().bitmaps.size(), 2u);
    EXPECT_EQ(Dump(store.GetResourceGroup().stringTables.at(0)), "[name=onOff|table=OFF, ON]");
    EXPECT_EQ(store.GetResourceGroup().numberTables.size(), 1u);
    EXPECT_EQ(store.GetResourceGroup().textWriters.size(), 1u);

    // The same script with Windows line ends reads the same.
    CTempDir folder;
    // Every LF becomes CR LF. The reader's CR LF handling must then give back exactly the dump
    // taken above.
    std::string crlf;
    for (char c : ReadFileBytes(DataFile("Minimal.xml")))
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ASSERT_TRUE(WriteFileBytes(folder.File("Script.xml"), crlf));
    // Without clearing, Load would append and every list would be doubled in the comparison.
    store.Clear();
    ASSERT_TRUE(CVeyScriptReader::GetInstance().Load(folder.File("Script.xml")));
    EXPECT_EQ(DumpStore(), dump);
}

TEST_F(ScriptReader, LoadFailsForAMissingFileOrAFolder)
{
    CTempDir folder;
    // A missing file and a folder both make Load return false. The check after them shows that
    // neither adds anything to the store.
    EXPECT_FALSE(CVeyScriptReader::GetInstance().Load(folder.File("absent.xml")));
    EXPECT_FALSE(CVeyScriptReader::GetInstance().Load(folder.Path()));
    EXPECT_TRUE(CVeyScriptDefinitions::GetInstance().IsEmpty());
}

TEST_F(ScriptReader, LargeAndHostileInputsEndQuickly)
{
    // Each input is 16 MiB. Of these, only a top-level run of '<' returns false, while unclosed
    // bodies and comments run to the end and return true.
    const size_t size = 16 * 1024 * 1024;
    const struct
    {
        const char* name;
        std::string script;
        bool ok;
    } cases[] = {
        {"open brackets only", std::string(size, '<'), false},
        {"body of open brackets", "<bitmap>" + std::string(size, '<'), true},
        {"comment of closing brackets", "<!--" + std::string(size, '>'), true},
        {"body comment of closing brackets", "<bitmap><!--" + std::string(size, '>'), true},
        {"deeply nested same tags", [] {
             std::string s;
             // size / 16 opening tags of eight bytes each give 1048576 nested "<struct>" tags in 8
             // MiB, none of them closed.
             for (size_t i = 0; i < size / 16; ++i)
                 s += "<struct>";
             return s;
         }(), true},
        {"many small elements", [] {
             std::string s;
             // Each element line is 58 bytes, so about 290 thousand bitmaps are appended before
             // the text reaches 16 MiB.
             while (s.size() < size)
                 s += "<bitmap><name>b</name><stateCount>4</stateCount></bitmap>\n";
             return s;
         }(), true},
        {"NUL bytes", std::string(size, '\0'), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The store is cleared for each case so the many bitmaps of one case do not add to the
        // next.
        CVeyScriptDefinitions::GetInstance().Clear();
        CTraceCapture capture;
        // Only the return value is checked. The definitions and trace are not compared.
        EXPECT_EQ(ReadScript(c.script), c.ok);
    }
}

namespace
{
// The element-by-element reading through the copying scanner and ReadType/ReadElement, the plain
// way every element could be read, into the store: the reference for what ReadText stores.
void ReadOneByOne(const std::string& text)
{
    CVeyScriptDefinitions& store = CVeyScriptDefinitions::GetInstance();
    // Only the plain element kinds are listed here, because structType and panelType are read
    // through ReadType instead.
    const std::pair<const char*, CVeyElementDefinitions*> elementLists[] = {
        {"struct", &store.GetBufferGroup().rootStructs},      {"midiStruct", &store.GetBufferGroup().midiStructs},
        {"midiIn", &store.GetMidiGroup().inputs},             {"midiOut", &store.GetMidiGroup().outputs},
        {"panel", &store.GetViewGroup().rootPanels},          {"bitmap", &store.GetResourceGroup().bitmaps},
        {"textWriter", &store.GetResourceGroup().textWriters}, {"stringTable", &store.GetResourceGroup().stringTables},
        {"numberTable", &store.GetResourceGroup().numberTables},
    };
    CVeyTagScanner scanner(text);
    // The loop ends when ReadTag gives an empty tag. That happens at the end of the text and for
    // "<>", which also ends reading in ReadText.
    for (std::string tag = scanner.ReadTag(); !tag.empty(); tag = scanner.ReadTag())
    {
        // Any tag starting with "?xml" counts as the declaration. It and the script tags are
        // skipped, as they add nothing to the store.
        if (tag.compare(0, 4, "?xml") == 0 || tag == "script" || tag == "/script")
            continue;
        CVeyTypeDefinitions* types = tag == "structType" ? &store.GetBufferGroup().structTypes
                                     : tag == "panelType" ? &store.GetViewGroup().panelTypes
                                                          : nullptr;
        CVeyElementDefinitions* elements = nullptr;
        for (const auto& list : elementLists)
            if (tag == list.first)
                elements = list.second;
        if (types)
        {
            // The definition is added to its list first and then filled in place by ReadType, so
            // the body after the tag is read into the store's own entry.
            types->emplace_back();
            CVeyScriptReader::GetInstance().ReadType(scanner.ReadBody(), types->back());
        }
        else if (elements)
        {
            elements->emplace_back();
            // ReadBody takes the body of the tag just read, so the next ReadTag starts after its
            // end tag.
            CVeyScriptReader::GetInstance().ReadElement(scanner.ReadBody(), elements->back());
        }
        else
            break;
    }
}

// A script of well-formed "structType" and "bitmap" elements, then a few pieces put in at random
// places (comments, stray and unmatched tags, nested names, empty tags, lone brackets) and
// sometimes a tag taken out.
std::string RandomScript(std::mt19937& random)
{
    // pick gives a value in 0..count-1 from the seeded generator, so each script depends only on
    // the seed and the earlier draws.
    const auto pick = [&random](size_t count) { return static_cast<size_t>(random() % count); };
    const char* const attributes[] = {"name", "type", "range", "value", "struct", "bitmap"};
    const auto attribute = [&](const char* name) {
        // The texts include an empty value and one holding '>', which a scanner could take for the
        // end of a tag.
        const char* const texts[] = {"a", "", " x > y ", "0,127", "$name"};
        return std::string("<") + name + ">" + texts[pick(5)] + "</" + name + ">";
    };
    std::string script;
    // Each script holds between one and three elements, half of them structType and half bitmap.
    for (size_t element = 1 + pick(3); element > 0; --element)
    {
        const bool type = pick(2) == 0;
        script += type ? "<structType>" : "<bitmap>";
        for (size_t child = pick(5); child > 0; --child)
        {
            // About one child in three of a structType is a nested value or struct element with up
            // to three attributes. The attributes of types and nested elements come only from the
            // first three names.
            if (type && pick(3) == 0)
            {
                const char* kind = pick(2) ? "value" : "struct";
                script += std::string("\n <") + kind + ">";
                for (size_t inner = pick(4); inner > 0; --inner)
                    script += attribute(attributes[pick(3)]);
                script += std::string("</") + kind + ">";
            }
            else
                script += attribute(attributes[pick(type ? 3 : 6)]);
        }
        script += type ? "</structType>\n" : "</bitmap>\n";
    }
    const char* const strays[] = {"<!-- c -->", "<!--", "-->", "<>", "<", ">", "</name>", "<name>", "<value>",
                                  "</value>", "<structType>", "</structType>", "<bitmap>", "</bitmap>", "<a/>"};
    // Up to two strays are inserted, at any position from the start to just past the end.
    for (size_t stray = pick(3); stray > 0; --stray)
        script.insert(pick(script.size() + 1), strays[pick(15)]);
    // One script in three has a tag cut out.
    for (size_t cut = pick(3) == 0 ? 1 : 0; cut > 0; --cut)
    {
        // A tag taken out: an element left without its end tag, or an end tag without its start.
        const size_t open = script.find('<', pick(script.size() + 1));
        // When no '<' follows the random position, close stays npos and nothing is cut. A '<' with
        // no '>' after it also cuts nothing.
        const size_t close = open == std::string::npos ? open : script.find('>', open);
        if (close != std::string::npos)
            script.erase(open, close + 1 - open);
    }
    return script;
}
}

// Reading the whole text stores exactly what reading each element through the copying scanner
// gives, for well-formed elements and for every kind of damage.
TEST_F(ScriptReader, WholeTextReadsAsElementByElement)
{
    // The fixed seed gives the same 4000 scripts on every run. SCOPED_TRACE prints the failing
    // script so it can be read again by hand.
    std::mt19937 random(20240611);
    for (int round = 0; round < 4000; ++round)
    {
        const std::string script = RandomScript(random);
        SCOPED_TRACE(script);
        CVeyScriptDefinitions::GetInstance().Clear();
        CTraceCapture capture;
        // The return value is not checked, since damaged scripts may fail. Only the stored
        // definitions are compared.
        CVeyScriptReader::GetInstance().ReadText(script);
        const std::string whole = DumpStore();
        CVeyScriptDefinitions::GetInstance().Clear();
        ReadOneByOne(script);
        // ASSERT stops at the first mismatching script rather than reporting thousands.
        ASSERT_EQ(whole, DumpStore());
    }
}

// A type's leaf elements (values, controls) are held packed as read: the list made from them, from
// a copy or after a move is what was written, lengths past one byte and texts past the record's
// own room included, and a change through the list is the one the element keeps. Only a value's
// attributes are hashed, for its interning.
TEST_F(ScriptReader, PackedLeafElementsListAsWritten)
{
    const std::string longText(300, 'x');
    const struct
    {
        const char* type;
        const char* leaf;
        bool hashed;
    } shapes[] = {{"structType", "value", true}, {"panelType", "control", false}};
    for (const auto& shape : shapes)
    {
        SCOPED_TRACE(shape.leaf);
        CVeyScriptDefinitions::GetInstance().Clear();
        const std::string open = std::string("<") + shape.leaf + ">";
        const std::string close = std::string("</") + shape.leaf + ">";
        // The first leaf repeats name and has an empty default. The second has a 300-character
        // default and two addresses, and the third has a name starting with "$".
        const std::string script = std::string("<") + shape.type + "><type>t</type><name>$name</name>" + open +
                                   "<type>int1x7</type><name>a</name><default></default><name>b</name>" + close +
                                   open + "<type>string</type><name>s</name><default>" + longText +
                                   "</default><address>00</address><address>10</address>" + close + open +
                                   "<type>int1x7</type><name>$n</name>" + close + "</" + shape.type + ">";
        ASSERT_TRUE(CVeyScriptReader::GetInstance().ReadText(script));
        CVeyScriptDefinitions& store = CVeyScriptDefinitions::GetInstance();
        const CVeyTypeDefinitions& types =
            shape.hashed ? store.GetBufferGroup().structTypes : store.GetViewGroup().panelTypes;
        ASSERT_EQ(types.size(), 1u);
        const CVeyTypeDefinition::CChildren& leaves = types[0].GetLeafChildren();
        ASSERT_EQ(leaves.size(), 3u);
        const struct
        {
            std::string dump;
            uint32_t addresses;
            bool macros;
        } expected[] = {
            {"int1x7[name=a|default=|name=b]", 0, false},
            {"string[name=s|default=" + longText + "|address=00|address=10]", 2, false},
            {"int1x7[name=$n]", 0, true},
        };
        uint64_t members = 0;
        // This returns true here because no child has yet been handed out for change.
        EXPECT_TRUE(types[0].GetLeafMembers(members));
        EXPECT_EQ(members, 4u) << "one for each leaf, two for the array";
        for (size_t i = 0; i < leaves.size(); ++i)
        {
            SCOPED_TRACE(expected[i].dump);
            // A leaf read from text keeps its packed form, so the pointer must be set before any
            // change.
            const CVeyElementDefinition::CPackedAttributes* packed = leaves[i].GetPacked();
            ASSERT_NE(packed, nullptr);
            EXPECT_EQ(packed->addresses, expected[i].addresses);
            EXPECT_EQ(packed->macros, expected[i].macros);
            EXPECT_EQ(packed->hash != 0, shape.hashed);
            // A copy of the list is made from the packed text and leaves the element as it was.
            const auto dumpCopied = [&] {
                CVeyElementDefinition listed(leaves[i].GetTypeName());
                listed.GetAttributes() = leaves[i].CopyAttributes();
                return Dump(listed);
            };
            EXPECT_EQ(dumpCopied(), expected[i].dump);
            EXPECT_FALSE(packed->listed);
            CVeyElementDefinition copy = leaves[i];
            EXPECT_EQ(Dump(copy), expected[i].dump);
            // Dumping the stored leaf reads its attributes through GetAttributes. The next
            // dumpCopied call must still match after that.
            EXPECT_EQ(Dump(leaves[i]), expected[i].dump);
            EXPECT_EQ(dumpCopied(), expected[i].dump) << "copied from the list once there is one";
            CVeyElementDefinition moved = std::move(copy);
            EXPECT_EQ(Dump(moved), expected[i].dump);
            copy = moved;
            EXPECT_EQ(Dump(copy), expected[i].dump);

            // Adding through the non-const list drops the packed form, so GetPacked returns null
            // from then on.
            moved.GetAttributes().emplace_back("size", "2");
            EXPECT_EQ(moved.GetPacked(), nullptr) << "changed, the list is the only form";
            // The expected text is the old dump without its closing bracket, plus "|size=2]".
            EXPECT_EQ(Dump(moved), expected[i].dump.substr(0, expected[i].dump.size() - 1) + "|size=2]");
            // CountAddresses now counts from the list and still finds the two addresses of the
            // string leaf.
            EXPECT_EQ(moved.CountAddresses(), expected[i].addresses);
        }
        // Children handed out for change are counted again when asked.
        CVeyTypeDefinition changed = types[0];
        // Changing a leaf through the non-const children of a copy makes GetLeafMembers return
        // false. The stored type is not touched.
        changed.GetLeafChildren()[0].Add("address", "20");
        EXPECT_FALSE(changed.GetLeafMembers(members));
    }
}

// The stream is read in pieces; a CR LF pair split between two of them still reads as LF, and a
// CR ending a piece before anything else stays.
TEST_F(ScriptReader, LineEndsAcrossReadPieces)
{
    // "<bitmap><name>" is 14 bytes, so head is exactly filler bytes long and the first CR sits at
    // offset filler. Offsets 65535 and 131071 are the last bytes of the first 64 KiB and 128 KiB,
    // and 65534 and 65536 lie on either side of the first.
    for (const size_t filler : {65534u, 65535u, 65536u, 131071u})
    {
        SCOPED_TRACE(filler);
        const std::string head = "<bitmap><name>" + std::string(filler - 14, 'a');
        CVeyScriptDefinitions::GetInstance().Clear();
        ASSERT_TRUE(ReadScript(head + "\r\nb\r\rc\r</name></bitmap>\r"));
        const auto& bitmaps = CVeyScriptDefinitions::GetInstance().GetResourceGroup().bitmaps;
        ASSERT_EQ(bitmaps.size(), 1u);
        // The CR LF becomes LF. The CR pair before c is kept because no LF follows it, and so is
        // the CR before the end tag.
        EXPECT_EQ(bitmaps[0].GetAttributes().at(0).second, std::string(filler - 14, 'a') + "\nb\r\rc\r");
    }
}

TEST(TagScanner, ReadTagAndBodyKeepTheCurrentTag)
{
    const std::string text = "x<a>1<a>2</a>3</a><b>";
    CVeyTagScanner scanner(text);
    EXPECT_EQ(scanner.ReadTag(), "a");
    EXPECT_EQ(scanner.GetCurrentTag(), "a");
    // The body runs to the end tag matching the outer "a", so the nested "<a>2</a>" stays inside
    // it.
    EXPECT_EQ(scanner.ReadBody(), "1<a>2</a>3");
    EXPECT_EQ(scanner.ReadTag(), "b");
    // "b" has no body and no end tag at the end of the text, so its body is empty.
    EXPECT_EQ(scanner.ReadBody(), "");
    EXPECT_EQ(scanner.ReadTag(), "");
    // Once no tag is left, the current tag is reset to empty.
    EXPECT_EQ(scanner.GetCurrentTag(), "");
    EXPECT_TRUE(scanner.AtEnd());
}

// The copy-free reading the script reader uses gives exactly what ReadTag and ReadBody give, on
// texts with comments in every place, nested and unclosed elements and stray brackets.
TEST(TagScanner, InPlaceReadingMatchesCopyingReading)
{
    const char* const texts[] = {
        "<a>1</a><b>2</b>",
        "x<a>1<a>2</a>3</a><b>",
        "<a>1<!-- c --> 2</a><b>3</b>",
        "<a>1<!-- > still comment --> 2</a>",
        "<a>1<!--> 2</a>",
        "<a>1<!---> 2</a>",
        "<a>1<!-- unterminated",
        "<!-- top -- > level --><a>1</a>",
        "<!-->x<a>1</a>",
        "<!-- no end",
        "<a>1</a",
        "<a>1<",
        "<a>body without end",
        "<a><a></a>",
        "<a x=\"1\">v</a x=\"1\"><c></c>",
        "<a>1</a><>tail<b>2</b>",
        "<a>1<b>2</b><!--x-->3<b>4</b></a>",
        "<a>",
        "",
        "no tags at all",
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        const std::string source = text;
        CVeyTagScanner copying(source);
        CVeyTagScanner inPlace(source);
        std::string scratch;
        // The cap of 20 steps ends the loop even if a scanner never reports an empty tag. No text
        // here holds that many tags.
        for (int step = 0; step < 20; ++step)
        {
            const std::string tag = copying.ReadTag();
            const char* tagBegin = nullptr;
            const char* tagEnd = nullptr;
            // NextTag gives the tag as a range of pointers instead of a copy, and the range must
            // read as the same text ReadTag returns.
            inPlace.NextTag(tagBegin, tagEnd);
            ASSERT_EQ(std::string(tagBegin, tagEnd), tag);
            // An empty tag ends both readings, so no body is read after it.
            if (tag.empty())
                break;
            const std::string body = copying.ReadBody();
            const char* bodyBegin = nullptr;
            const char* bodyEnd = nullptr;
            // ReadBodyOf takes the tag's range and length and returns the body as a range. scratch
            // is kept across the steps of one text.
            inPlace.ReadBodyOf(tagBegin, static_cast<size_t>(tagEnd - tagBegin), bodyBegin, bodyEnd, scratch);
            ASSERT_EQ(std::string(bodyBegin, bodyEnd), body);
            // Both scanners must agree on whether the end is reached after each body, not only on
            // the texts.
            ASSERT_EQ(inPlace.AtEnd(), copying.AtEnd());
        }
    }
}
