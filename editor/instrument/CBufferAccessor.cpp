/*
 * Binds the script's buffer tree to fixed pointers by path, then wires a reader, a writer, an
 * instrument link, MIDI ports, buffer handlers and functors around those bindings, and loads the
 * initial data and the view state. Initialize must follow BindPaths, and it stops while any path
 * is still unbound. Transfers with the instrument go through the reader and writer under a scoped
 * progress display, and a failed full read puts back a snapshot of the earlier image. The view
 * state is a text file of path and number line pairs, saved by atomic replacement and read back
 * with each number clamped to its value's range.
 */
#include "editor/instrument/CBufferAccessor.h"

#include "editor/EditorNames.h"
#include "editor/instrument/AReader.h"
#include "editor/entities/InstrumentEntities.h"
#include "editor/instrument/CLayerInstrumentLink.h"
#include "editor/instrument/CWriter.h"
#include "editor/instrument/InstrumentHandlers.h"
#include "editor/instrument/EditorMessages.h"
#include "editor/instrument/InstrumentFunctors.h"
#include "midi/framework/CVeyFunctorRegistry.h"
#include "midi/framework/CVeyMidi.h"
#include "midi/framework/CVeyMidiPortLists.h"
#include "midi/framework/CVeyMidiSetup.h"
#include "model/CVeyBufferManager.h"
#include "model/CVeyDataFile.h"
#include "model/CVeyErrorOut.h"
#include "model/CVeyFadeRangeClipper.h"
#include "model/CVeyStruct.h"
#include "model/CVeyValue.h"
#include "model/VeyManagers.h"
#include "toolkit/gt/IndexedStringTable.h"
#include "toolkit/gt/OutOfMemory.h"
#include "toolkit/gt/Progress.h"
#include "toolkit/gt/SafeFile.h"
#include "toolkit/gt/TraceTextOut.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>
#include <fstream>
#include <istream>
#include <sstream>

namespace
{
// What a transfer may overwrite, kept so a failed read can put it back: the data of every block
// of the image and its modified flag.
class CImageSnapshot
{
public:
    // The root pointer is kept only when the given struct is a root struct. Otherwise m_root is
    // null and the modified flag is neither read nor restored, but the data blocks are still kept.
    explicit CImageSnapshot(CVeyStruct* root) : m_root(dynamic_cast<CVeyRootStruct*>(root))
    {
        if (root)
            Keep(*root);
        m_modified = m_root && m_root->IsModified();
    }

    // Puts the kept bytes back and shows them; nothing is sent to the instrument.
    void Restore()
    {
        CVeyBufferManager& buffers = CVeyBufferManager::GetInstance();
        // Only blocks whose current bytes differ are copied back and have their values marked
        // changed, so the view update covers just what the failed read altered.
        for (auto& [leaf, bytes] : m_blocks)
        {
            CVeyLeafBytes* data = leaf->GetData();
            // An attached leaf keeps its size: the bytes are copied into it.
            if (!data || data->size() != bytes.size() || *data == bytes)
                continue;
            std::copy(bytes.begin(), bytes.end(), data->begin());
            if (CVeyLeafValues* values = leaf->GetValues())
                for (CVeyValue& value : *values)
                    buffers.MarkChanged(&value);
        }
        // The flag is set after the copies, so it ends as it was when the snapshot was taken.
        if (m_root)
            m_root->SetModified(m_modified);
        buffers.UpdateViews();
        buffers.ClearChanges();
    }

private:
    // Recurses depth first. A struct with its own data is kept whole and its children are not
    // visited, while a struct without data passes on to its non-null children. Each entry stores
    // its own copy of the bytes.
    void Keep(CVeyStruct& s)
    {
        if (const CVeyLeafBytes* data = s.GetData())
            m_blocks.emplace_back(&s, *data);
        else if (CVeyStructList* children = s.GetChildStructs())
            for (const auto& child : *children)
                if (child)
                    Keep(*child);
    }

    CVeyRootStruct* m_root;
    bool m_modified = false;
    // Each leaf struct is paired with its bytes at snapshot time, in visiting order. The struct
    // pointers belong to the tree, so the tree must outlive the snapshot.
    std::vector<std::pair<CVeyStruct*, std::vector<uint8_t>>> m_blocks;
};

// Empties the change list for its life and puts the kept entries back after whatever it holds.
class CChangeListKeeper
{
public:
    // Swapping leaves the manager's list empty and holds the earlier entries here, so the changes
    // made during the keeper's life are seen alone. For example, if the list held A and a write
    // adds B, it ends as B, A.
    CChangeListKeeper() : m_list(CVeyBufferManager::GetInstance().GetChangeList())
    {
        m_kept.swap(m_list);
    }
    ~CChangeListKeeper() { m_list.insert(m_list.end(), m_kept.begin(), m_kept.end()); }
    // Copying would put the kept entries back twice.
    CChangeListKeeper(const CChangeListKeeper&) = delete;
    CChangeListKeeper& operator=(const CChangeListKeeper&) = delete;

private:
    CVeyValueList& m_list;
    CVeyValueList m_kept;
};

// Runs the progress display for one transfer and takes it back from the reader and writer.
class CProgressScope
{
public:
    // Any of the three pointers may be null. A null progress makes Start do nothing, and the
    // destructor still detaches the reader and writer.
    CProgressScope(GT::IProgress* progress, AReader* reader, CWriter* writer) : m_progress(progress), m_reader(reader), m_writer(writer) {}
    // End is called only when Start began the display. Clearing the reader's and writer's progress
    // keeps them from holding it past this transfer.
    ~CProgressScope()
    {
        if (m_started && m_progress)
            m_progress->End();
        if (m_reader)
            m_reader->SetProgress(nullptr);
        if (m_writer)
            m_writer->SetProgress(nullptr);
    }
    // May be called several times in one transfer. Later calls only change the range and the
    // message, because Begin runs just the first time. Callers pass a range of 0 before the group
    // count is known.
    void Start(int32_t range, int32_t message)
    {
        if (!m_progress)
            return;
        m_progress->SetRange(range);
        m_progress->SetMessage(GetMessageTable().Find(message));
        if (!m_started)
            m_progress->Begin();
        m_started = true;
    }
    GT::IProgress* Get() const { return m_progress; }

private:
    GT::IProgress* m_progress;
    AReader* m_reader;
    CWriter* m_writer;
    bool m_started = false;
};

// These are the inner sizes given to BindArray for the indexed bindings: four tones and sixteen
// channels.
constexpr int kTones = 4;
constexpr int kChannels = 16;
}

CBufferAccessor& CBufferAccessor::GetInstance()
{
    static CBufferAccessor accessor;
    return accessor;
}

// m_bound is handed to the edit context here, before BindPaths fills it.
CBufferAccessor::CBufferAccessor() : m_editContext(m_bound, CInstrumentEntities::GetInstance().GetManager()) {}

// The link is uninstalled only if one was made. The edit context drops its reader before the
// reader is destroyed, so it is never left pointing at a freed reader.
CBufferAccessor::~CBufferAccessor()
{
    if (m_link)
        IInstrumentLink::Install(nullptr);
    m_link.reset();
    m_editContext.SetReader(nullptr);
    m_reader.reset();
    m_writer.reset();
    m_panelBanks.clear();
}

// Formats each index triple into the path and looks it up, storing hits in a flat row-major array
// and adding misses to m_missing. Only the indices from the outermost dimension above 1 inward are
// passed. With outer 1, middle 1 and inner 4, the path "fm.pat.tone[%d]" gives "fm.pat.tone[0]" to
// "fm.pat.tone[3]" in destination[0] to destination[3].
template <class T>
void CBufferAccessor::BindArray(const char* path, T** destination, int outer, int middle, int inner)
{
    for (int i = 0; i < outer; ++i)
        for (int j = 0; j < middle; ++j)
            for (int k = 0; k < inner; ++k)
            {
                char buffer[256];
                if (outer > 1)
                    std::snprintf(buffer, sizeof buffer, path, i, j, k);
                else if (middle > 1)
                    std::snprintf(buffer, sizeof buffer, path, j, k);
                else if (inner > 1)
                    std::snprintf(buffer, sizeof buffer, path, k);
                else
                    std::snprintf(buffer, sizeof buffer, "%s", path);
                const std::string formatted(buffer);
                T* found = nullptr;
                bool ok = false;
                // Chosen at compile time, so each instantiation calls only the lookup that fits
                // its element type.
                if constexpr (std::is_same_v<T, CVeyStruct>)
                    ok = FindStruct(formatted, found);
                else
                    ok = FindValue(formatted, found);
                // A slot that is not found is left as it was, and BindPaths resets every binding
                // before it binds.
                if (ok && found)
                    destination[(i * middle + j) * inner + k] = found;
                else
                    m_missing.push_back(formatted);
            }
}

void CBufferAccessor::BindStructs(const char* path, CVeyStruct** destination, int outer, int middle, int inner)
{
    BindArray(path, destination, outer, middle, inner);
}

void CBufferAccessor::BindValues(const char* path, CVeyValue** destination, int outer, int middle, int inner)
{
    BindArray(path, destination, outer, middle, inner);
}

// Clearing the misses and resetting the bindings first means a rerun keeps no pointer from an
// earlier script. A missing path is recorded and binding goes on, so Initialize can report every
// missing path at once.
void CBufferAccessor::BindPaths()
{
    m_missing.clear();
    m_bound = CBindings();
    CBindings& b = m_bound;
    BindStructs("fm", &b.fm, 1, 1, 1);
    BindStructs("fm.setup", &b.setup, 1, 1, 1);
    BindStructs("fm.system", &b.system, 1, 1, 1);
    BindStructs("fm.pat", &b.pat, 1, 1, 1);
    BindStructs("fm.pat.mfx", &b.mfx, 1, 1, 1);
    BindStructs("fm.pat.cho", &b.chorus, 1, 1, 1);
    BindStructs("fm.pat.rev", &b.reverb, 1, 1, 1);
    BindStructs("fm.pat.tone[%d]", b.tones.data(), 1, 1, kTones);
    BindValues("fm.setup.kbdPatchBankSelectMsb", &b.kbdPatchBankSelectMsb, 1, 1, 1);
    BindValues("fm.setup.kbdPatchBankSelectLsb", &b.kbdPatchBankSelectLsb, 1, 1, 1);
    BindValues("fm.setup.kbdPatchProgramNumber", &b.kbdPatchProgramNumber, 1, 1, 1);
    BindValues("fm.pat.common.patchName", &b.patchName, 1, 1, 1);
    BindValues("fm.pat.common.patchCategory", &b.patchCategory, 1, 1, 1);
    BindValues("fm.pat.mfx.mfxType", &b.mfxType, 1, 1, 1);
    BindValues("fm.pat.rev.reverbType", &b.reverbType, 1, 1, 1);
    BindValues("fm.pat.cho.chorusType", &b.chorusType, 1, 1, 1);
    BindValues("fm.pat.tmt.tmtKeyboardRangeLower[%d]", b.keyRangeLower.data(), 1, 1, kTones);
    BindValues("fm.pat.tmt.tmtKeyboardRangeUpper[%d]", b.keyRangeUpper.data(), 1, 1, kTones);
    BindValues("fm.pat.tmt.tmtVelocityRangeLower[%d]", b.velocityRangeLower.data(), 1, 1, kTones);
    BindValues("fm.pat.tmt.tmtVelocityRangeUpper[%d]", b.velocityRangeUpper.data(), 1, 1, kTones);
    BindValues("fm.pat.tone[%d].waveGroupType", b.waveGroupType.data(), 1, 1, kTones);
    BindValues("fm.pat.tone[%d].waveGroupID", b.waveGroupId.data(), 1, 1, kTones);
    BindValues("fm.pat.tone[%d].waveNumberL", b.waveNumberL.data(), 1, 1, kTones);
    BindValues("fm.pat.tone[%d].waveNumberR", b.waveNumberR.data(), 1, 1, kTones);
    BindValues("cm.command.writeRequest", &b.writeRequest, 1, 1, 1);
    BindValues("cm.command.writeStart", &b.writeStart, 1, 1, 1);
    BindValues("cm.command.writeComplete", &b.writeComplete, 1, 1, 1);
    BindValues("vs.control.moduleType", &b.moduleType, 1, 1, 1);
    BindValues("vs.control.patchToneStateValue", &b.patchToneState, 1, 1, 1);
    BindValues("vs.control.patchToneActiveValue", &b.patchToneActive, 1, 1, 1);
    BindValues("vs.control.selectPanelSw", &b.selectPanelSw, 1, 1, 1);
    BindValues("vs.control.writePanelSw", &b.writePanelSw, 1, 1, 1);
    BindValues("vs.navigation.patpat.state", &b.navigationState, 1, 1, 1);
    BindValues("vs.navigation.patpat.editMode", &b.editMode, 1, 1, 1);
    BindValues("vs.patchNameList.currentNumber", &b.patchNameListCurrentNumber, 1, 1, 1);
    BindValues("vs.patchNameList.listCurRangeLo", &b.listCurRangeLo, 1, 1, 1);
    BindValues("vs.patchNameList.listCurRangeUp", &b.listCurRangeUp, 1, 1, 1);
    BindValues("vs.patchNameList.listScrollRangeLo", &b.listScrollRangeLo, 1, 1, 1);
    BindValues("vs.patchNameList.listScrollRangeUp", &b.listScrollRangeUp, 1, 1, 1);
    BindValues("vs.patchNameList.listCurrentBank", &b.listCurrentBank, 1, 1, 1);
    BindValues("vs.patchNameList.firstVisibleMsb", &b.firstVisibleMsb, 1, 1, 1);
    BindValues("vs.patchNameList.firstVisibleLsb", &b.firstVisibleLsb, 1, 1, 1);
    BindValues("vs.patchNameList.firstVisiblePc", &b.firstVisiblePc, 1, 1, 1);
    BindValues("vs.patchNameList.categorySelectFlag", &b.categorySelectFlag, 1, 1, 1);
    BindValues("vs.system.keyboard.view", &b.keyboardView, 1, 1, 1);
    // One slot per channel, indices 0 to 15.
    BindValues("ms.ch[%d].note", b.channelNotes.data(), 1, 1, kChannels);
}

// Null before binding, and when fm is bound to a struct that is not a root struct.
CVeyRootStruct* CBufferAccessor::GetRootStruct() const { return dynamic_cast<CVeyRootStruct*>(m_bound.fm); }

bool CBufferAccessor::IsMidiReady() const { return CVeyMidiSetup::GetInstance().IsConnected(); }

CVeyEntityManager& CBufferAccessor::GetEntityManager() { return CInstrumentEntities::GetInstance().GetManager(); }

const CVeyEntityManager& CBufferAccessor::GetEntityManager() const
{
    return CInstrumentEntities::GetInstance().GetManager();
}

const std::vector<int>& CBufferAccessor::GetWaveCounts(int32_t groupType) const
{
    return CInstrumentEntities::GetInstance().GetWaveCounts(groupType);
}

void CBufferAccessor::AddBanks()
{
    // The effect types, the eight user patch banks of unnamed records and the internal waves of
    // this script. A script without wave names leaves those entries unnamed; the editor works on.
    CInstrumentEntities::GetInstance().SetUp();
}

void CBufferAccessor::RemoveHandlers()
{
    // Handlers of an earlier set-up still in the list go first; the list owns and deletes them.
    CVeyBufferHandlers& handlers = CVeyBufferManager::GetInstance().GetHandlers();
    // erase returns the next iterator, so the loop advances by hand only when nothing was removed.
    for (auto it = handlers.begin(); it != handlers.end();)
    {
        if (dynamic_cast<CContextHandler*>(*it) || dynamic_cast<CFadeRangeClipper*>(*it) ||
            dynamic_cast<CEffectSwapper*>(*it))
        {
            delete *it;
            it = handlers.erase(it);
        }
        else
            ++it;
    }
}

// Removing first keeps repeated Initialize calls from adding a second copy of each removable
// handler.
void CBufferAccessor::AddHandlers()
{
    RemoveHandlers();
    CVeyBufferHandlers& handlers = CVeyBufferManager::GetInstance().GetHandlers();
    // In the order they are to be called: program context, tone synchronizer, entity names,
    // fade ranges, effect swapper.
    handlers.Append(new CContextHandler(m_bound, m_editContext));
    handlers.Append(new CToneSynchronizer());
    handlers.Append(new CEntityNameHandler());
    handlers.Append(new CFadeRangeClipper());
    handlers.Append(new CEffectSwapper(m_bound));
}

// The order matters. The reader and writer are rebuilt before the link, ports and functors take
// pointers to them, and the banks and handlers exist before the initial data is loaded and the
// views updated. When a path is missing it returns false after binding the manager, with nothing
// built.
bool CBufferAccessor::Initialize()
{
    CVeyBufferManager& buffers = CVeyBufferManager::GetInstance();
    CVeyBufferAccessor::Bind(&buffers);
    if (!m_missing.empty())
    {
        // Every user of a bound pointer relies on it: a script without one of them cannot be
        // edited, and saying which paths are missing is all that can be done.
        for (const std::string& path : m_missing)
            GetTraceTextOut().Write("The script has no value or struct \"" + path + "\".\n");
        return false;
    }

    // The context drops the old reader before that reader is freed by the reset.
    m_editContext.SetReader(nullptr);
    m_reader.reset();
    m_writer.reset();
    CVeyEntityManager& entities = GetEntityManager();
    m_reader = std::make_unique<AReader>(m_bound, m_editContext, entities);
    m_writer = std::make_unique<CWriter>(m_bound, m_editContext, entities);
    m_editContext.SetReader(m_reader.get());
    // The instrument's controls ask for names, the write handshake and program changes here.
    if (!m_link)
        m_link = std::make_unique<CLayerInstrumentLink>(m_editContext);
    IInstrumentLink::Install(m_link.get());
    CVeyMidiInputs& inputs = CVeyMidiInputs::GetInstance();
    CVeyMidiOutputs& outputs = CVeyMidiOutputs::GetInstance();
    // Only the first input and output ports are used. With no output port the reader and writer
    // get null, and with no input port the reader gets no MIDI input.
    CVeyMidiOut* port = outputs.empty() ? nullptr : &outputs[0];
    if (!inputs.empty())
    {
        inputs[0].SetListener(m_reader.get());
        m_reader->SetMidiIn(&inputs[0]);
    }
    m_reader->SetMidiOut(port);
    m_writer->SetMidiOut(port);

    AddBanks();
    AddHandlers();
    // The targets point at members that a later Initialize replaces, namely the reader and writer,
    // so the functors are registered again on each call.
    CInstrumentFunctorTargets targets;
    targets.layer = this;
    targets.bound = &m_bound;
    targets.context = &m_editContext;
    targets.reader = m_reader.get();
    targets.writer = m_writer.get();
    RegisterInstrumentFunctors(targets);
    FillEditorMessages(GetMessageTable());

    CVeyDataFile& dataFile = CVeyDataFile::GetInstance();
    // An empty m_initialDataPath selects the initial data file in the script folder.
    const std::string initialData = m_initialDataPath.empty()
                                        ? CVeyFolders::GetInstance().scriptFolder + CEditorNames::GetInitialDataFileName()
                                        : m_initialDataPath;
    // Read in the start before the main window is first drawn: no wait cursor could show.
    if (!dataFile.GetRootStruct() || !dataFile.LoadWithoutWaitCursor(initialData))
        CVeyBufferedErrorOut::GetInstance().Write("Unable to read initial data file.\n");
    // The image just loaded counts as unmodified.
    if (CVeyRootStruct* root = GetRootStruct())
        root->SetModified(false);
    buffers.UpdateViews();
    buffers.ClearChanges();
    // moduleType is marked after the clear, so it is left pending. The UpdateViews after
    // LoadViewState passes it on even when no view state file could be read, because ReadViewState
    // returns early then.
    m_bound.moduleType->SetNumber(0);
    buffers.MarkChanged(m_bound.moduleType);
    // A first run has no view state file yet; the views are refreshed all the same.
    LoadViewState(m_viewStatePath.empty() ? CEditorNames::GetViewStatePath() : m_viewStatePath);
    buffers.UpdateViews();
    buffers.ClearChanges();
    // The map is cleared and then given one entry built from 0 and kUserBankCount.
    m_panelBanks.clear();
    m_panelBanks.emplace(0, kUserBankCount);
    return true;
}

// ---- Transfers

bool CBufferAccessor::ReadAll()
{
    // m_transferring blocks reentry: a call made while a read runs returns false at once.
    if (m_transferring || !m_reader)
        return false;
    m_transferring = true;
    // The snapshot is taken before anything is requested, so Restore brings back exactly this
    // image.
    CImageSnapshot before(m_bound.fm);
    CProgressScope progress(m_progress, m_reader.get(), nullptr);
    // The identity and regular-tone checks run before any progress display begins.
    bool done = m_reader->RequestIdentity() && m_reader->CheckRegularTone();
    if (done)
    {
        m_reader->SetProgress(progress.Get());
        // The range is 0 until the setup groups are counted. A negative count means counting
        // failed, and that ends the read.
        progress.Start(0, kMessageGettingData);
        int32_t count = CBufferCounter::CountGroups(m_bound, m_editContext, CBufferCounter::kSetup);
        done = count >= 0;
        if (done)
        {
            // This second Start only sets the real range, because Begin has already run.
            progress.Start(count, kMessageGettingData);
            done = m_reader->RequestGroups(CBufferCounter::kSetup);
        }
        if (done)
        {
            // The position goes back to 0 so the system and patch pass shows its own progress. For
            // example, after 12 setup groups the bar restarts at 0 of the new count.
            if (progress.Get())
                progress.Get()->SetPos(0);
            count = CBufferCounter::CountGroups(m_bound, m_editContext, CBufferCounter::kSystem | CBufferCounter::kPatch);
            done = count >= 0;
            if (done)
            {
                progress.Start(count, kMessageGettingData);
                done = m_reader->RequestGroups(CBufferCounter::kSystem | CBufferCounter::kPatch);
            }
        }
    }
    // A read that stops half way would leave an image that is neither the instrument's nor what
    // was there before: the earlier image comes back.
    if (!done)
        before.Restore();
    m_transferring = false;
    return done;
}

// Unlike WriteAll, it first checks that the instrument answers an identity request, and only then
// writes the setup, system and patch groups.
bool CBufferAccessor::WriteAllChecked()
{
    if (!m_reader || !m_writer)
        return false;
    // Edits pending before the write are held aside and put back after it, on the early returns as
    // well.
    CChangeListKeeper keeper;
    CProgressScope progress(m_progress, m_reader.get(), m_writer.get());
    // The display runs with range 0 while the identity request is answered.
    progress.Start(0, kMessageGettingData);
    if (!m_reader->RequestIdentity())
        return false;
    const int32_t count = CBufferCounter::CountGroups(m_bound, m_editContext, CBufferCounter::kSetup | CBufferCounter::kSystem | CBufferCounter::kPatch);
    if (count < 0)
        return false;
    // The position returns to 0 before the range becomes the group count.
    if (progress.Get())
        progress.Get()->SetPos(0);
    progress.Start(count, kMessageSynchronizing);
    m_writer->SetProgress(progress.Get());
    return m_writer->WriteGroups(CBufferCounter::kSetup | CBufferCounter::kSystem | CBufferCounter::kPatch);
}

// Counting happens before the scope is made, so a failed count returns without any progress
// display.
bool CBufferAccessor::WriteAll()
{
    if (!m_writer)
        return false;
    const int32_t count = CBufferCounter::CountGroups(m_bound, m_editContext, CBufferCounter::kSetup | CBufferCounter::kSystem | CBufferCounter::kPatch);
    if (count < 0)
        return false;
    CProgressScope progress(m_progress, nullptr, m_writer.get());
    progress.Start(count, kMessageSynchronizing);
    m_writer->SetProgress(progress.Get());
    return m_writer->WriteGroups(CBufferCounter::kSetup | CBufferCounter::kSystem | CBufferCounter::kPatch);
}

// The stream is measured by seeking to its end. A stream that fails to seek leaves a failed state
// or a negative size, and the import is refused. Streams shorter than kSmfProgressThreshold get a
// scope holding null, and Start is never called for them.
bool CBufferAccessor::ImportSmf(std::istream& in)
{
    if (!m_reader)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (!in || size < 0)
        return false;
    CProgressScope progress(size >= kSmfProgressThreshold ? m_progress : nullptr, m_reader.get(), nullptr);
    if (size >= kSmfProgressThreshold)
    {
        m_reader->SetProgress(progress.Get());
        // The range is the stream size in bytes.
        progress.Start(static_cast<int32_t>(size), kMessageReadingSmf);
    }
    return m_reader->ReadSmf(in);
}

// ---- View state

std::vector<CVeyValue*> CBufferAccessor::GetViewStateValues() const
{
    // Only bound values are listed, so the list holds at most the keyboard view value.
    std::vector<CVeyValue*> values;
    if (m_bound.keyboardView)
        values.push_back(m_bound.keyboardView);
    return values;
}

// Each value gives two CRLF-ended lines, its path and then its number, for example
// "vs.system.keyboard.view\r\n2\r\n". The text is built first, so the writer callback only streams
// it and reports whether the stream failed.
bool CBufferAccessor::SaveViewState(const std::string& path)
{
    std::ostringstream text;
    for (const CVeyValue* value : GetViewStateValues())
        text << value->GetPathName() << "\r\n" << value->GetNumber() << "\r\n";
    // Written beside and renamed into place, so an interrupted exit leaves the last good file.
    const std::string content = text.str();
    return GT::SaveFileAtomically(path, [&content](std::ostream& out) {
        out << content;
        return static_cast<bool>(out);
    });
}

bool CBufferAccessor::LoadViewState(const std::string& path)
{
    return GT::ReadWithinMemory("the view state", [&] { return ReadViewState(path); });
}

// Reads pairs of lines, a path and then a number, and sets each known path's value clamped to its
// definition's range. It returns false and writes a trace note when a number does not parse, a
// path is unknown, the last pair is cut short, a line is too long or reading stops before the end.
// The good pairs are applied in every case.
bool CBufferAccessor::ReadViewState(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    CVeyBufferManager& buffers = CVeyBufferManager::GetInstance();
    const std::vector<CVeyValue*> kept = GetViewStateValues();
    // One trailing CR is stripped, so CRLF files read the same. A line of 256 characters or more
    // stops the loop just as end of file would.
    auto readLine = [&in](std::string& line) {
        if (!std::getline(in, line))
            return false;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line.size() < 256;
    };
    bool clean = true;
    std::string path1;
    std::string number;
    while (readLine(path1))
    {
        if (!readLine(number))
        {
            clean = false;
            break;
        }
        long parsed = 0;
        char trailing = 0;
        // %li takes decimal, octal with a leading 0 or hex with 0x, and one trailing character is
        // accepted only if it is 'S'. For example, "12" gives 1 field, "12S" gives 2 and is
        // accepted, and "12x" is rejected.
        const int fields = std::sscanf(number.c_str(), "%li%c", &parsed, &trailing);
        if (fields < 1 || (fields == 2 && trailing != 'S'))
        {
            clean = false;
            // The number line has already been read, so continuing keeps the path and number lines
            // paired.
            continue;
        }
        bool known = false;
        for (CVeyValue* value : kept)
        {
            if (value->GetPathName() != path1)
                continue;
            const CVeyValueDefinition& d = *value->GetDefinition();
            // The definition's bounds may come in either order, and ordering them meets
            // std::clamp's lo <= hi precondition. For example, min 10, max 0 and a read of 15 give
            // 10.
            const long lo = std::min<long>(d.GetMin(), d.GetMax());
            const long hi = std::max<long>(d.GetMin(), d.GetMax());
            buffers.SetValue(value, static_cast<int32_t>(std::clamp(parsed, lo, hi)));
            known = true;
            break;
        }
        // An unknown path has its number read and skipped, and only marks the file unclean.
        clean = clean && known;
    }
    // Stopping for any reason other than end of file, such as a too-long line or a read error,
    // also counts as unclean.
    if (!in.eof())
        clean = false;
    if (!clean)
        GetTraceTextOut().Write("The view state file \"" + path + "\" holds lines this program does not keep; they were ignored.\n");
    // The views are updated and the changes cleared even for an unclean file, so the values set
    // from good pairs show.
    buffers.UpdateViews();
    buffers.ClearChanges();
    return clean;
}
