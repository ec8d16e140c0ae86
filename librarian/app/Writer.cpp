/*
 * Turns patches into block transfers. VisitBlocks walks one patch's parts and blocks in layout
 * order with their addresses, and SendBlocks runs that walk over a list of patches with progress
 * and cancel, handing each block to a send callback. Write sends each block to the instrument as a
 * DT1 after the checker has approved, while ExportSmf collects the same data sets into a one-track
 * file image and writes it to a stream. Both refuse at the start when any listed patch holds a
 * byte of 80h or more, and both leave the outcome in m_lastResult.
 */
#include "librarian/app/Writer.h"

#include "librarian/app/ParameterAddress.h"
#include "librarian/app/ParameterArray.h"
#include "librarian/app/Patch.h"
#include "librarian/app/Reader.h"
#include "toolkit/gt/SafeFile.h"
#include "midi/framework/CVeyMidi.h"
#include "midi/ml/CVantorMessage.h"
#include "toolkit/ul/Cursor.h"

#include <algorithm>
#include <ostream>

bool CWriter::VisitBlocks(int area, int index, const CParameterArray& patches, const FVisitBlock& visit)
{
    CParameterAddress patchAddress;
    // A bad index, or an area that gives no address, is skipped by returning true, so the walk
    // over the other patches goes on.
    if (index < 0 || static_cast<size_t>(index) >= patches.GetSize() ||
        !PatchAddressing::GetPatchAddress(area, index, patchAddress))
        return true;
    const CParameter& patch = patches[static_cast<size_t>(index)];
    const size_t partCount = patch.GetParts().size();
    // Stops at whichever is fewer: the layout's parts or the parts the patch holds.
    for (int part = 0; part < CPatch::kPartCount && static_cast<size_t>(part) < partCount; ++part)
    {
        const CPatch::CPartLayout& layout = *CPatch::GetPartLayout(part);
        // Only the layout's blocks: a block beyond them would land on the next part's address.
        const size_t heldBlocks = patch.GetParts()[static_cast<size_t>(part)].size();
        for (int block = 0; block < layout.blockCount && static_cast<size_t>(block) < heldBlocks; ++block)
            if (!visit(layout.code, block, PatchAddressing::GetBlockAddress(patchAddress, part, block),
                       PatchAddressing::GetBlockData(patch, part, block)))
                return false;
    }
    return true;
}

int CWriter::FindUnsendablePatch(int area, const std::vector<int>& indices, const CParameterArray& patches)
{
    for (int index : indices)
    {
        const bool sendable =
            VisitBlocks(area, index, patches, [](int, int, const CParameterAddress&, const std::vector<uint8_t>& data) {
                // MIDI data bytes inside a system exclusive message must be below 80h.
                return std::all_of(data.begin(), data.end(), [](uint8_t byte) { return byte < 0x80; });
            });
        if (!sendable)
            return index;
    }
    return -1;
}

ETransferResult CWriter::SendBlocks(int area, const std::vector<int>& indices, const CParameterArray& patches,
                                    GT::IProgress* progress, const FSendBlock& send)
{
    // Progress advances once per patch and shows each block as it starts.
    CTransferProgress shown(progress, static_cast<int32_t>(indices.size()));
    ETransferResult result = kTransferDone;
    for (int index : indices)
    {
        shown.StepPatch();
        VisitBlocks(area, index, patches,
                    [&](int partCode, int block, const CParameterAddress& address, const std::vector<uint8_t>& data) {
                        // A cancel from the progress stops the walk. Empty blocks still show
                        // progress but are not sent.
                        if (!shown.BeginBlock(DescribeBlock(area, index, partCode, block)))
                            result = kTransferCancelled;
                        else if (!data.empty() && !send(address.ToBytes(), data))
                            result = kTransferFailed;
                        return result == kTransferDone;
                    });
        // The first cancel or failure ends the whole transfer; patches sent before it stay sent.
        if (result != kTransferDone)
            return result;
    }
    return kTransferDone;
}

bool CWriter::Write(int area, const std::vector<int>& indices, const CParameterArray& patches)
{
    // The failure result is set first, so every early return reports failure.
    m_lastResult = kTransferFailed;
    // The byte check runs first, so nothing is sent when it fails; with no checker the write
    // fails.
    if (FindUnsendablePatch(area, indices, patches) >= 0 || !m_checker || !m_checker->CheckInstrument())
        return false;
    m_lastResult = SendBlocks(area, indices, patches, m_progress,
                              [this](const std::vector<uint8_t>& address, const std::vector<uint8_t>& data) {
                                  // The address bytes are turned into the sender's address type.
                                  CVeyAddress wire;
                                  wire.SetFromBytes(address);
                                  return SendDt1(wire, data);
                              });
    return m_lastResult == kTransferDone;
}

std::vector<uint8_t> CWriter::MakeDataSet(const std::vector<uint8_t>& address, const std::vector<uint8_t>& data) const
{
    ML::CVantorMessage message;
    message.SetManufacturerId(GetMidiOut()->GetManufacturerId());
    message.SetDeviceId(GetMidiOut()->GetDeviceId());
    message.SetModelId(ML::Bytes(std::begin(kModelId), std::end(kModelId)));
    message.SetCommand(ML::CVantorMessage::Dt1Command());
    message.SetAddress(address);
    message.SetData(data);
    message.UpdateChecksum();
    return message;
}

bool CWriter::ExportSmf(std::ostream& out, int area, const std::vector<int>& indices, const CParameterArray& patches)
{
    UL::CWaitCursor wait;
    m_lastResult = kTransferFailed;
    // The device ID of the file's messages is the output port's.
    if (FindUnsendablePatch(area, indices, patches) >= 0 || !GetMidiOut() || !m_smf.Begin() || !m_smf.BeginTrack())
        return false;
    // Room for every block of every listed patch at its full size: the image is made once.
    size_t blocks = 0;
    size_t blockBytes = 0;
    for (int part = 0; part < CPatch::kPartCount; ++part)
        if (const CPatch::CPartLayout* layout = CPatch::GetPartLayout(part))
        {
            blocks += static_cast<size_t>(std::max(layout->blockCount, 0));
            blockBytes += static_cast<size_t>(std::max(layout->blockCount, 0)) * static_cast<size_t>(std::max(layout->blockSize, 0));
        }
    // A data set with a 4-byte address and no data: the per-message overhead, or frame.
    const size_t frame = MakeDataSet(std::vector<uint8_t>(4), {}).size();
    // Reserves one event per block for each patch, with each block's full data plus one frame.
    m_smf.Reserve(blocks * indices.size(), (blockBytes + blocks * frame) * indices.size());
    // The file writer spaces the events itself: 0 before the first, then each message's wire
    // time and the instrument's pause after the one before.
    const ETransferResult result =
        SendBlocks(area, indices, patches, nullptr,
                   [this](const std::vector<uint8_t>& address, const std::vector<uint8_t>& data) {
                       return m_smf.Send(MakeDataSet(address, data));
                   });
    // End giving 0 is treated as a failure.
    if (result != kTransferDone || !m_smf.EndTrack() || m_smf.End() == 0)
        return false;
    const ML::Bytes& image = m_smf.GetImage();
    // The stream is written only after the whole image is built, so a failure before this leaves
    // the stream untouched.
    if (!out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size())) ||
        !out.flush())
        return false;
    m_lastResult = kTransferDone;
    return true;
}

bool CWriter::ExportSmfFile(const std::string& path, int area, const std::vector<int>& indices,
                            const CParameterArray& patches)
{
    m_lastResult = kTransferFailed;
    // ExportSmf writes into the stream that the atomic save provides; its false result fails the
    // save.
    const bool saved = GT::SaveFileAtomically(
        path, [&](std::ostream& out) { return ExportSmf(out, area, indices, patches); });
    if (!saved)
        m_lastResult = kTransferFailed;
    return saved;
}
