/*
 * Shared helpers for the librarian tests turn hex fixture text, or a file under the test data
 * tree, into raw bytes. They also build patches whose parts follow the patch's own layout with
 * every byte zero, and compare patch arrays by kind, parts and each text slot. ReadBytes and
 * WriteBytes run the librarian file reader and writer over in-memory streams, so a round trip
 * needs no disk. Two scope guards restore global state on destruction: one records message ids and
 * puts the previous message shower back, the other resets the initial-file document singleton on
 * entry and on exit.
 */
#include "tests/librarian/app/LibrarianFixtures.h"
#include "librarian/app/InitialFileDocument.h"
#include "librarian/app/LibrarianFile.h"
#include "tests/support/BuildTree.h"
#include "tests/support/HexFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>

std::string ParseHexFixture(const std::string& text)
{
    std::string bytes;
    std::string error;
    // A decoding failure is a non-fatal test failure; the bytes decoded so far are still returned
    // so the test can go on.
    if (!DecodeHexFixture(text, bytes, error))
        ADD_FAILURE() << error;
    return bytes;
}

std::string LoadHexFixture(const std::string& name)
{
    const std::string text = ReadFileBytes(BuildTree::TestData() + "/librarian/" + name);
    // A missing or empty file is flagged but not fatal, and parsing still runs on the empty text.
    EXPECT_FALSE(text.empty()) << "missing fixture " << name;
    return ParseHexFixture(text);
}

CPatch MakeLayoutPatch(const std::string& name)
{
    CPatch patch;
    CParameter::CParts& parts = patch.GetParts();
    // The parts list is sized first so parts[part] exists in the loop; each part then gets
    // GetBlockCount blocks of GetBlockSize bytes, all zero.
    parts.resize(patch.GetPartCount());
    for (int part = 0; part < patch.GetPartCount(); ++part)
        parts[part].assign(patch.GetBlockCount(part), CParameter::CBlock(patch.GetBlockSize(part), 0));
    patch.SetName(name);
    return patch;
}

CPatchArray MakeTwoPatchFixture()
{
    CPatchArray patches;

    auto first = std::make_unique<CPatch>(MakeLayoutPatch("INIT PATCH"));
    // Texts 0, 2 and 3 are set while text 1 keeps what MakeLayoutPatch left, so a comparison
    // covers both set and unset slots.
    first->SetText(0, "Memo one");
    first->SetText(2, "\x83\x41\x83\x8B");
    first->SetText(3, "\xFF");
    patches.Add(std::move(first));

    auto second = std::make_unique<CPatch>(MakeLayoutPatch(""));
    CParameter::CParts& parts = second->GetParts();
    // The literal is split after the hex escape because otherwise the escape would also take the
    // following "01" as hex digits; the whole name is 4 + 1 + 7 = 12 bytes.
    const std::string name = "Bass\xA5" "01     ";
    // The name goes straight into the first common block's bytes, bypassing SetName, and byte 12,
    // just after it, is set separately.
    std::copy(name.begin(), name.end(), parts[CPatch::kCommon][0].begin());
    parts[CPatch::kCommon][0][12] = 0x7F;
    parts[CPatch::kCommon][0].back() = 0x01;
    // First and last bytes of several parts' blocks, and block 3 of the tone part, get distinct
    // values, so a round trip that drops or moves an edge byte changes the parts.
    parts[CPatch::kMfx][0].front() = 0x01;
    parts[CPatch::kChorus][0].back() = 0x02;
    parts[CPatch::kReverb][0].front() = 0x03;
    parts[CPatch::kTmt][0].back() = 0x04;
    parts[CPatch::kTone][0].front() = 0x10;
    parts[CPatch::kTone][3].back() = 0x7F;
    patches.Add(std::move(second));
    return patches;
}

bool SamePatches(const CParameterArray& a, const CParameterArray& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    for (size_t i = 0; i < a.GetSize(); ++i)
    {
        // Kind and whole parts are compared first; the loop below then checks every one of the
        // kTextCount text slots.
        if (a[i].GetKind() != b[i].GetKind() || a[i].GetParts() != b[i].GetParts())
            return false;
        for (int text = 0; text < CParameter::kTextCount; ++text)
            if (a[i].GetText(text) != b[i].GetText(text))
                return false;
    }
    return true;
}

CMessageCapture::CMessageCapture()
{
    // The previous shower is kept for the destructor; the lambda captures this, so messages
    // collects ids only while the guard lives.
    m_previous = CImageDocument::SetMessageShower([this](int id) { messages.push_back(id); });
}

CMessageCapture::~CMessageCapture()
{
    CImageDocument::SetMessageShower(m_previous);
}

CInitialFileReset::CInitialFileReset()
{
    // Resetting here and again in the destructor keeps initial-file state from leaking between
    // tests in either direction.
    CInitialFileDocument::GetInstance().Reset();
}

CInitialFileReset::~CInitialFileReset()
{
    CInitialFileDocument::GetInstance().Reset();
}

CReadResult ReadBytes(const std::string& bytes)
{
    CReadResult result;
    std::istringstream in(bytes);
    // The reader fills result.patches in place and its returned message is kept for the test to
    // check.
    result.message = ReadLibrarianFile(in, result.patches);
    return result;
}

std::string WriteBytes(const CParameterArray& patches)
{
    std::ostringstream out;
    // A failed write is reported without stopping the test, and whatever reached the stream is
    // still returned.
    EXPECT_TRUE(WriteLibrarianFile(out, patches));
    return out.str();
}
