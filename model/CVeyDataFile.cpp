/*
 * Saves and loads one root struct's data as a file image: a fixed-size header of three
 * blank-padded text fields, then the root's struct data. Every operation first needs a root
 * struct, through GetHeader. Writing builds the header from the current root path and product name
 * and appends the struct data; Save builds the whole image in memory before touching the file.
 * Reading checks the header against the same values, reads the full body into memory, snapshots
 * the model and lets the buffer manager read the body, restoring the snapshot if that fails. A
 * successful load or save clears the root's modified flag; a failed one shows a message.
 */
#include "model/CVeyDataFile.h"

#include "model/CVeyBufferManager.h"
#include "model/CVeyErrorOut.h"
#include "model/CVeyStruct.h"
#include "toolkit/gt/SafeFile.h"
#include "toolkit/gt/OutOfMemory.h"
#include "toolkit/gt/TraceTextOut.h"
#include "toolkit/ul/Cursor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace
{
// Start of each header field; their sizes come from the class's constants.
constexpr size_t kMagicOffset = 0;
constexpr size_t kRootPathOffset = 16;
constexpr size_t kProductNameOffset = 80;

// Pads with spaces and cuts the text to the field: "abc" in a 16-byte field becomes "abc" plus 13
// spaces.
void PutField(std::vector<uint8_t>& header, size_t offset, size_t size, const std::string& text)
{
    std::fill(header.begin() + offset, header.begin() + offset + size, uint8_t(' '));
    std::copy_n(text.begin(), std::min(size, text.size()), header.begin() + offset);
}

std::string TakeField(const uint8_t* bytes, size_t offset, size_t size)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::string field(reinterpret_cast<const char*>(bytes + offset), size);
    const auto first = std::find_if_not(field.begin(), field.end(), isBlank);
    const auto last = std::find_if_not(field.rbegin(), field.rend(), isBlank).base();
    // An all-blank field leaves first past last, where building a string from them would be
    // invalid, so it yields an empty string.
    return first < last ? std::string(first, last) : std::string();
}

// The bytes of every leaf, the change list's length and the modified flag: what a failed load
// puts back.
class CModelSnapshot
{
public:
    // Taken before any block is written, so the saved change count and modified flag are those
    // from before the load.
    explicit CModelSnapshot(CVeyRootStruct& root)
        : m_root(root)
        , m_changeCount(CVeyBufferManager::GetInstance().GetChangeList().size())
        , m_modified(root.IsModified())
    {
        Collect(root);
    }

    void Restore()
    {
        size_t next = 0;
        // Blocks come back in the same pre-order Collect used, so `next` reaches the block saved
        // from the same leaf while the tree is unchanged.
        RestoreBlocks(m_root, next);
        CVeyValueList& changes = CVeyBufferManager::GetInstance().GetChangeList();
        // Drops only the entries appended since the snapshot; older changes stay listed.
        if (changes.size() > m_changeCount)
            changes.resize(m_changeCount);
        m_root.SetModified(m_modified);
    }

private:
    void Collect(CVeyStruct& s)
    {
        if (const CVeyLeafBytes* data = s.GetData())
            m_blocks.push_back(*data);
        if (CVeyStructList* children = s.GetChildStructs())
            for (auto& child : *children)
                Collect(*child);
    }

    void RestoreBlocks(CVeyStruct& s, size_t& next)
    {
        if (CVeyLeafBytes* data = s.GetData())
        {
            const std::vector<uint8_t>& saved = m_blocks[next++];
            // Values point into the block, so its bytes are copied back, never the vector itself.
            std::copy_n(saved.begin(), std::min(saved.size(), data->size()), data->begin());
        }
        if (CVeyStructList* children = s.GetChildStructs())
            for (auto& child : *children)
                RestoreBlocks(*child, next);
    }

    CVeyRootStruct& m_root;
    std::vector<std::vector<uint8_t>> m_blocks;
    size_t m_changeCount;
    bool m_modified;
};

}

CVeyDataFile& CVeyDataFile::GetInstance()
{
    static CVeyDataFile instance;
    return instance;
}

CVeyDataFile::CVeyDataFile() : m_magic("VeyDataFile00001")
{
}

std::vector<uint8_t> CVeyDataFile::MakeHeaderBytes(const CHeader& header)
{
    // Zero-filled, so any bytes between and after the three fields are written as zero.
    std::vector<uint8_t> bytes(kHeaderSize, 0);
    PutField(bytes, kMagicOffset, kMagicSize, header.magic);
    PutField(bytes, kRootPathOffset, kRootPathSize, header.rootStructPath);
    PutField(bytes, kProductNameOffset, kProductNameSize, header.productName);
    return bytes;
}

CVeyDataFile::CHeader CVeyDataFile::ParseHeaderBytes(const uint8_t* bytes)
{
    CHeader header;
    header.magic = TakeField(bytes, kMagicOffset, kMagicSize);
    header.rootStructPath = TakeField(bytes, kRootPathOffset, kRootPathSize);
    header.productName = TakeField(bytes, kProductNameOffset, kProductNameSize);
    return header;
}

bool CVeyDataFile::GetHeader(CHeader& header) const
{
    if (m_rootStruct == nullptr)
        return false;
    header.magic = m_magic;
    header.rootStructPath = m_rootStruct->GetPathName();
    header.productName = m_productName;
    return true;
}

bool CVeyDataFile::CheckHeader(const CHeader& header) const
{
    CHeader expected;
    if (!GetHeader(expected))
        return false;
    // Header fields are compared after trimming; a file made for another root path or product is
    // refused before any body byte is read.
    return header.magic == expected.magic && header.rootStructPath == expected.rootStructPath
        && header.productName == expected.productName;
}

bool CVeyDataFile::WriteImage(std::ostream& stream) const
{
    CHeader header;
    if (!GetHeader(header))
        return false;
    const std::vector<uint8_t> headerBytes = MakeHeaderBytes(header);
    stream.write(reinterpret_cast<const char*>(headerBytes.data()), std::streamsize(headerBytes.size()));
    // The body is written only after the header went out without error.
    return stream.good() && WriteStructData(*m_rootStruct, stream) && stream.good();
}

bool CVeyDataFile::Write(std::ostream& stream)
{
    UL::CWaitCursor waitCursor;
    if (!WriteImage(stream))
    {
        CVeyBufferedErrorOut::ShowMessage(kSaveFailedMessage);
        return false;
    }
    m_rootStruct->SetModified(false);
    return true;
}

bool CVeyDataFile::ReadImage(std::istream& stream)
{
    if (m_rootStruct == nullptr)
        return false;
    uint8_t headerBytes[kHeaderSize];
    // A short header fails quietly here; ReadAndReport shows the message.
    if (!stream.read(reinterpret_cast<char*>(headerBytes), kHeaderSize))
        return false;
    if (!CheckHeader(ParseHeaderBytes(headerBytes)))
        return false;

    // The whole body is read before the model is touched: a short file would leave the model half
    // old and half new. Bytes after the body are no part of the image and are ignored.
    std::string body(GetStructDataSize(*m_rootStruct), '\0');
    if (!stream.read(&body[0], std::streamsize(body.size())))
        return false;
    // Extra bytes only leave a trace line; the load still goes on.
    if (stream.peek() != std::char_traits<char>::eof())
        GetTraceTextOut().Printf("Data file is longer than the data of %s; the bytes after it are ignored.\n",
                                 m_rootStruct->GetPathName().c_str());

    // Taken only once the body is in memory: the earlier returns leave the model untouched.
    CModelSnapshot snapshot(*m_rootStruct);
    std::istringstream bodyStream(body);
    // The string stream can seek, so ReadStructData's size check can tell the body is complete. On
    // failure the blocks, change list and modified flag go back to their snapshot.
    if (!CVeyBufferManager::GetInstance().ReadStructData(m_rootStruct, bodyStream))
    {
        snapshot.Restore();
        return false;
    }
    return true;
}

bool CVeyDataFile::Read(std::istream& stream)
{
    UL::CWaitCursor waitCursor;
    return ReadAndReport(stream);
}

bool CVeyDataFile::ReadAndReport(std::istream& stream)
{
    if (!GT::ReadWithinMemory("the data file", [&] { return ReadImage(stream); }))
    {
        CVeyBufferedErrorOut::ShowMessage(kLoadFailedMessage);
        return false;
    }
    // ReadStructData sets the root modified through MarkChangedAll; a loaded file matches the
    // disk, so the flag is cleared, while the read values stay on the change list.
    m_rootStruct->SetModified(false);
    return true;
}

bool CVeyDataFile::Load(const std::string& path)
{
    UL::CWaitCursor waitCursor;
    return LoadWithoutWaitCursor(path);
}

bool CVeyDataFile::LoadWithoutWaitCursor(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        CVeyBufferedErrorOut::ShowMessage(kLoadFailedMessage);
        return false;
    }
    return ReadAndReport(file);
}

bool CVeyDataFile::Save(const std::string& path)
{
    UL::CWaitCursor waitCursor;
    std::ostringstream image;
    const auto writeImage = [&image](std::ostream& out) {
        const std::string bytes = image.str();
        return bool(out.write(bytes.data(), std::streamsize(bytes.size())));
    };
    // If building the in-memory image fails, the || stops before the file is opened.
    if (!WriteImage(image) || !GT::SaveFileAtomically(path, writeImage))
    {
        CVeyBufferedErrorOut::ShowMessage(kSaveFailedMessage);
        return false;
    }
    m_rootStruct->SetModified(false);
    return true;
}
