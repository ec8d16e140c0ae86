/*
 * Sends the model's structs as DT1 messages, one per leaf with data, and builds on that. It writes
 * groups chosen by a mask and writes the temporary patch into a user slot. It can also record the
 * same sends into a Standard MIDI File instead of the instruments. WritePatchTo and ExportSmf show
 * a wait cursor while they run.
 */
#include "editor/instrument/CWriter.h"

#include "editor/instrument/AReader.h"
#include "editor/instrument/CEditContext.h"
#include "editor/instrument/UserPatchAddresses.h"
#include "midi/framework/CVeyMidi.h"
#include "model/CVeyBufferManager.h"
#include "model/CVeyStruct.h"
#include "model/CVeyValue.h"
#include "toolkit/gt/Progress.h"
#include "toolkit/ul/Cursor.h"

#include <ostream>

bool CWriter::WriteStruct(CVeyStruct& s) { return WriteStruct(s, 0); }

// Walks the tree depth first. A struct with data is one DT1 at its absolute begin plus offset,
// plus one progress step. Otherwise each child is written in order, stopping at the first null
// child or failed send. A struct with neither data nor children counts as written.
bool CWriter::WriteStruct(CVeyStruct& s, int32_t offset)
{
    if (const CVeyLeafBytes* data = s.GetData())
    {
        if (m_progress)
            m_progress->Step();
        return SendDt1(CVeyAddress(s.GetAbsoluteAddressRange().begin + offset), *data);
    }
    if (CVeyStructList* children = s.GetChildStructs())
        for (const auto& child : *children)
            if (!child || !WriteStruct(*child, offset))
                return false;
    return true;
}

bool CWriter::WritePatch() { return m_bound.pat && WriteStruct(*m_bound.pat); }

// Groups go in a fixed order (setup, system, patch), and the first failure stops the rest.
bool CWriter::WriteGroups(uint8_t mask)
{
    const CInstrumentBindings& b = m_bound;
    if ((mask & CBufferCounter::kSetup) && !WriteStruct(*b.setup))
        return false;
    if ((mask & CBufferCounter::kSystem) && !WriteStruct(*b.system))
        return false;
    if ((mask & CBufferCounter::kPatch) && !WritePatch())
        return false;
    if ((mask & CBufferCounter::kPatchDirect) && !WriteStruct(*b.pat))
        return false;
    return true;
}

bool CWriter::WritePatchTo(const CVeyEntityId& id)
{
    UL::CWaitCursor wait;
    // With key3 2 and number 5 the slot is 2 * kSlotsPerBank + 5; only key1 and key2 of 0 and a
    // number inside one bank are accepted.
    const int slot = id.GetKey3() * UserPatchArea::kSlotsPerBank + id.GetNumber();
    if (id.GetKey1() != 0 || id.GetKey2() != 0 || id.GetKey3() < 0 || id.GetNumber() < 0 ||
        id.GetNumber() >= UserPatchArea::kSlotsPerBank || slot >= UserPatchArea::kSlotCount)
        return false;
    const CInstrumentBindings& b = m_bound;
    // Every block of the patch goes to the slot: the same distance from the slot's begin as from
    // the temporary patch's. The struct's own addresses are not touched, so nothing is left
    // moved if a send fails.
    const int32_t offset = UserPatchArea::SlotAddress(slot) - b.pat->GetAbsoluteAddressRange().begin;
    const bool written = WriteStruct(*b.pat, offset);
    if (!written)
        return false;

    CVeyEntityManager& entities = m_entities;
    // The bank's name and category are updated only after every block has been sent.
    if (CVeyEntityManager::IBank* bank = entities.FindBank(id))
    {
        CVeyEntityManager::IInformation& information = bank->GetInformation(bank->IndexOfEntityId(id));
        if (b.patchCategory)
            information.SetCategory(b.patchCategory->GetNumber());
        if (b.patchName)
            information.SetName(b.patchName->GetText());
    }
    m_context.SelectProgram(id, false, true);
    CVeyBufferManager& buffers = CVeyBufferManager::GetInstance();
    buffers.Flush();
    buffers.UpdateViews();
    buffers.ClearChanges();
    buffers.UpdateViews();
    return true;
}

bool CWriter::ExportSmf(std::ostream& out, uint8_t mask)
{
    UL::CWaitCursor wait;
    if (!m_file.Begin())
        return false;
    CVeyMidiOut* port = GetMidiOut();
    if (!port || !m_file.BeginTrack())
        return false;
    // The file becomes the port's only device, so the DT1 messages land in the track; the devices
    // attached before are put back whether writing succeeded or not.
    const std::vector<CVeyMidiOutDevice*> kept = port->GetDevices();
    port->DetachAllDevices();
    port->AttachDevice(&m_file);
    GT::IProgress* progress = m_progress;
    m_progress = nullptr;
    const bool written = WriteGroups(mask);
    m_progress = progress;
    port->DetachAllDevices();
    for (CVeyMidiOutDevice* device : kept)
        port->AttachDevice(device);
    if (!written || !m_file.EndTrack())
        return false;
    m_file.End();
    const ML::Bytes& image = m_file.GetImage();
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    out.flush();
    // True only if writing and flushing the image left the stream without error.
    return static_cast<bool>(out);
}
