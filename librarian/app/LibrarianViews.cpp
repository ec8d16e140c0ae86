/*
 * Implements the patch-list views. CParamView creates its list in OnInitialUpdate, connects the
 * list's edit hooks to undo and the modified flag, and keeps a reused set of row buttons that
 * PlaceRowButtons moves after layout, scrolling and edits. Every edit command runs the same way:
 * BeginEditCommand takes an undo step (only in user mode), a PatchList operation changes the
 * current patches, KeepImageSize runs for the image, and EndEditCommand finishes. CImageView adds
 * reads, writes and SMF import and export through the reader and writer of the shared
 * CLibrarianData instance. Writes and exports first refuse unsendable patches, and every transfer
 * except export first confirms a MIDI warning.
 */
#include "librarian/app/LibrarianViews.h"

#include "librarian/app/LibrarianCommands.h"
#include "librarian/app/LibrarianData.h"
#include "librarian/app/LibrarianDialogs.h"
#include "librarian/app/PatchListOperations.h"
#include "librarian/app/Reader.h"
#include "librarian/app/Writer.h"
#include "librarian/gp/DlgLayout.h"
#include "platform/Controls.h"
#include "platform/DialogUnits.h"
#include "platform/Gdi.h"
#include "platform/MdiFrame.h"
#include "platform/WinApp.h"
#include "toolkit/gt/Format.h"
#include "toolkit/gt/Strings.h"
#include "toolkit/ul/Cursor.h"

#include <algorithm>
#include <numeric>

using namespace LibrarianCommands;
using namespace LibrarianIds;

namespace
{
// Room left of the list for the row buttons, and the margins around it.
constexpr int kListLeft = 36;
constexpr int kMargin = 4;

// The one CLibrarianData instance shared by all views: mode, clipboard, grid setting, area, reader
// and writer.
CLibrarianData& Data() { return CLibrarianData::GetInstance(); }

// The registered template with the file resource id, or nullptr when there is none or when it is
// not a CLibrarianTemplate. Duplicate needs it to open the copy.
CLibrarianTemplate* FileTemplate()
{
    for (CDocTemplate* docTemplate : AfxGetDocTemplates())
        if (docTemplate->GetResourceId() == CDoc::kFileTemplateId)
            return dynamic_cast<CLibrarianTemplate*>(docTemplate);
    return nullptr;
}
}

// ---- the common view ----

CParamView::CParamView(UINT templateId, bool endOfLine)
    : GP::CFormViewEx(templateId), m_list(std::make_unique<CPatchListCtrl>(endOfLine))
{
}

// Defined here, where CButton and CPatchListCtrl are complete types, so the unique_ptr members can
// be destroyed.
CParamView::~CParamView() = default;

// nullptr when the view has no document or its document is not a CDoc.
CDoc* CParamView::GetDoc() const { return dynamic_cast<CDoc*>(GetDocument()); }

CImageDocument* CParamView::GetData() const
{
    CDoc* document = GetDoc();
    return document ? &document->GetData() : nullptr;
}

// Dereferences GetData without a check, so callers must have a document. Each caller here checks
// GetData, directly or through BeginEditCommand.
CPatchArray& CParamView::GetPatches() { return GetData()->GetCurrent().GetPatches(); }

void CParamView::OnInitialUpdate()
{
    // The rectangle is only a placeholder: Layout at the end of this method moves the list below
    // the transfer buttons.
    m_list->Create(LVS_REPORT | LVS_OWNERDRAWFIXED | WS_VISIBLE, CRect(kListLeft, kMargin, kListLeft + 100, 100), this, kList);
    CParameterListCtrl::SHooks hooks;
    // In-place edits in the list get an undo step of mode 1. Only a file document is marked
    // modified, never the image.
    hooks.beforeEdit = [this] {
        if (CImageDocument* data = GetData())
            data->RememberUndo(1);
    };
    hooks.afterEdit = [this] {
        CDoc* document = GetDoc();
        if (document && !document->IsImage())
            document->SetModifiedFlag(TRUE);
    };
    hooks.sendPatch = [this](int patch) { SendToTemporary(patch); };
    hooks.scrolled = [this] { PlaceRowButtons(); };
    hooks.deletePressed = [this] { Delete(); };
    m_list->SetHooks(hooks);
    // Fills the list from the document before the base class finishes initialising. Layout then
    // sizes the list, now that it exists.
    OnDocumentUpdate(0);
    GP::CFormViewEx::OnInitialUpdate();
    CRect client;
    GetClientRect(&client);
    Layout(client.Width(), client.Height());
}

void CParamView::OnDocumentUpdate(int hint)
{
    // On a font change the column widths are saved before Rebuild recreates the columns. This is
    // skipped while the list has no columns yet.
    if (hint == kFontHint && m_list->GetColumnCount() > 0)
        GP::CColumnWidthStore(*m_list, m_list->GetWidthSection(), m_list->GetWidthEntry()).Save();
    CImageDocument* data = GetData();
    // Only user patches are shown: in any other mode the list stays empty.
    m_list->SetArray(data && Data().IsUserMode() ? &data->GetCurrent().GetPatches() : nullptr);
    // Grid lines follow the stored grid switch; any nonzero value shows them.
    m_list->Rebuild(Data().GetGridSw() != 0);
    PlaceRowButtons();
}

int CParamView::GetListTop() const
{
    // The Read All button's rectangle is in dialog units, so MapDialogRect turns it into pixels. A
    // template without that button puts the list at the top margin.
    const GP::CDlgTempl::CDlgItemTempl* button = GetTemplate().GetItem(kReadAllButton);
    if (!button)
        return kMargin;
    RECT rect = button->GetRect();
    MapDialogRect(this, &rect);
    return rect.bottom + kMargin;
}

void CParamView::Layout(int cx, int cy)
{
    {
        GP::CDlgLayout layout(this, GetTemplate());
        for (UINT id : {kReadAllButton, kReadSelectedButton, kWriteAllButton, kWriteSelectedButton})
            layout.Calculate(id, GP::kAnchorLeft | GP::kAnchorTop);
    }
    if (m_list->GetSafeHwnd())
    {
        const int top = GetListTop();
        // The list never shrinks below 40 by 40 pixels. With cx = 50, for example, the right edge
        // is max(76, 46) = 76.
        m_list->MoveWindow(CRect(kListLeft, top, std::max(kListLeft + 40, cx - kMargin), std::max(top + 40, cy - kMargin)));
    }
    PlaceRowButtons();
}

RECT CParamView::RowButtonRect(const RECT& row)
{
    // The button is 20 pixels wide, from 32 to 12 pixels left of the row, inset one pixel at the
    // top and bottom. A row 18 high gives a button 16 high, which stays. A row 14 high gives 12,
    // raised to 14. A row 10 or 13 high gives a button 8 high. A row below 8 keeps its height
    // minus 2.
    RECT button{row.left - 32, row.top + 1, row.left - 12, row.bottom - 1};
    const int height = row.bottom - row.top;
    if (height > 13 && button.bottom - button.top < 14)
        button.bottom = button.top + 14;
    else if (height >= 8 && height <= 13)
        button.bottom = button.top + 8;
    return button;
}

CButton* CParamView::GetRowButton(size_t index) const
{
    return index < m_rowButtons.size() ? m_rowButtons[index].get() : nullptr;
}

// OnPaint fills the whole client area, so it always covers the update region.
bool CParamView::PaintCoversUpdateRegion() const { return true; }

void CParamView::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
}

void CParamView::PlaceRowButtons()
{
    // Outside user mode, or before the list or the view has a window, every button is destroyed.
    if (!Data().IsUserMode() || !m_list->GetSafeHwnd() || !GetSafeHwnd())
    {
        m_rowButtons.clear();
        return;
    }
    const int top = m_list->GetTopIndex();
    // Counts visible patch rows from the top index, leaving out the end-of-line row, and caps them
    // at rows per page and kRowButtonCount. For example, 10 items with an end-of-line row and a
    // top index of 3 give 6 buttons.
    int count = m_list->GetItemCount() - top - (m_list->HasEndOfLine() ? 1 : 0);
    count = std::max(0, std::min({count, m_list->GetCountPerPage(), static_cast<int>(kRowButtonCount)}));
    CRect listRect;
    m_list->GetWindowRect(&listRect);
    ScreenToClient(&listRect);
    // The buttons there are already are moved to their rows: the view lays itself out several
    // times while it opens, and each button made anew is a window made, polished and shown again.
    int i = 0;
    for (; i < count; ++i)
    {
        RECT row;
        // A row without a rectangle ends the loop; the resize below then drops the buttons past
        // it.
        if (!m_list->GetSubItemRect(top + i, 0, &row))
            break;
        // The row in view coordinates, its left edge at the list's.
        const RECT inView{listRect.left, listRect.top + row.top, listRect.right, listRect.top + row.bottom};
        const RECT rect = RowButtonRect(inView);
        if (static_cast<size_t>(i) < m_rowButtons.size())
        {
            m_rowButtons[static_cast<size_t>(i)]->MoveWindow(rect);
            continue;
        }
        auto button = std::make_unique<CButton>();
        // Button ids run consecutively from kFirstRowButton, so WindowProc turns a button's id
        // back into its row offset from the top index.
        if (!button->Create("", BS_PUSHBUTTON | WS_VISIBLE, rect, this, kFirstRowButton + static_cast<UINT>(i)))
            break;
        m_rowButtons.push_back(std::move(button));
    }
    // Fewer rows than before: the buttons beyond them go (the loop adds at most one a row).
    m_rowButtons.resize(static_cast<size_t>(i));
}

LRESULT CParamView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A row button click is consumed even when its row holds no patch (a negative index); nothing
    // is sent then.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
    {
        const UINT id = LOWORD(wParam);
        if (id >= kFirstRowButton && id < kFirstRowButton + kRowButtonCount)
        {
            const int patch = m_list->GetPatchOfRow(m_list->GetTopIndex() + static_cast<int>(id - kFirstRowButton));
            if (patch >= 0)
                SendToTemporary(patch);
            return 0;
        }
    }
    return GP::CFormViewEx::WindowProc(message, wParam, lParam);
}

bool CParamView::HasSelection() const { return m_list->GetFirstSelectedRow() >= 0; }

bool CParamView::HasEditableSelection() const
{
    return HasSelection() && !m_list->IsEndOfLineFirstSelected();
}

// Without a document, or outside user mode, no edit starts and no undo step is taken. The undo
// step is kept under the current mode.
bool CParamView::BeginEditCommand()
{
    CImageDocument* data = GetData();
    if (!data || !Data().IsUserMode())
        return false;
    data->RememberUndo(Data().GetMode());
    return true;
}

void CParamView::EndEditCommand(bool reselect, int count)
{
    m_list->Refresh(reselect, count);
    CDoc* document = GetDoc();
    if (document && !document->IsImage())
        document->SetModifiedFlag(TRUE);
    PlaceRowButtons();
}

// Cut and Delete shrink the array and Insert grows it, so for the image it is brought back to
// PatchList::kImageSize. Replace and Initialize keep the count and skip this step.
void CParamView::KeepImageSize()
{
    if (IsImageView())
        GetPatches().Resize(PatchList::kImageSize);
}

void CParamView::Undo()
{
    CImageDocument* data = GetData();
    // Does nothing unless an undo step exists for the current mode. Undo also marks a file
    // document modified, as any edit does.
    if (!data || !data->CanUndo(Data().GetMode()))
        return;
    UL::CWaitCursor wait;
    data->Undo();
    EndEditCommand(false, 0);
}

void CParamView::Copy()
{
    // Copy changes no patches, so it needs neither an undo step nor the modified flag, but it
    // still refuses a selection headed by the end-of-line row.
    if (!HasEditableSelection() || !GetData())
        return;
    UL::CWaitCursor wait;
    PatchList::Copy(GetPatches(), m_list->GetSelection(), Data().GetClipboard());
}

void CParamView::Cut()
{
    if (!HasEditableSelection() || !BeginEditCommand())
        return;
    UL::CWaitCursor wait;
    // One copy of the selection serves both steps, so the same rows go to the clipboard and are
    // then removed.
    const std::vector<int> selection = m_list->GetSelection();
    PatchList::Copy(GetPatches(), selection, Data().GetClipboard());
    PatchList::Delete(GetPatches(), selection);
    KeepImageSize();
    EndEditCommand(false, 0);
}

void CParamView::Delete()
{
    if (!HasEditableSelection() || !BeginEditCommand())
        return;
    UL::CWaitCursor wait;
    PatchList::Delete(GetPatches(), m_list->GetSelection());
    KeepImageSize();
    EndEditCommand(false, 0);
}

void CParamView::Insert()
{
    // Any selection will do, including the end-of-line row, because the list gives an insert
    // position. The number of inserted patches goes to Refresh together with reselect.
    if (!HasSelection() || Data().GetClipboard().IsEmpty() || !BeginEditCommand())
        return;
    UL::CWaitCursor wait;
    const size_t count = PatchList::Insert(GetPatches(), m_list->GetInsertPosition(), Data().GetClipboard());
    KeepImageSize();
    EndEditCommand(true, static_cast<int>(count));
}

void CParamView::Replace()
{
    if (!HasEditableSelection() || Data().GetClipboard().IsEmpty() || !BeginEditCommand())
        return;
    UL::CWaitCursor wait;
    PatchList::Replace(GetPatches(), m_list->GetSelection(), Data().GetClipboard());
    EndEditCommand(true, 0);
}

void CParamView::Initialize()
{
    if (!HasEditableSelection() || !BeginEditCommand())
        return;
    UL::CWaitCursor wait;
    PatchList::Initialize(GetPatches(), m_list->GetSelection());
    EndEditCommand(true, 0);
}

void CParamView::SelectAll()
{
    m_list->SelectAll();
}

CDoc* CParamView::Duplicate()
{
    // Opens a new file document holding a copy of the current patches. It returns nullptr without
    // a file template or data, or when OpenCopy gives none.
    CLibrarianTemplate* files = FileTemplate();
    CImageDocument* data = GetData();
    if (!files || !data)
        return nullptr;
    UL::CWaitCursor wait;
    CDoc* copy = files->OpenCopy(data->GetCurrent().GetPatches());
    if (copy && Data().IsUserMode())
        if (auto* view = dynamic_cast<CParamView*>(copy->GetView()))
            view->GetList().Refresh(true, 0);
    return copy;
}

bool CParamView::RefuseUnsendable(int area, const std::vector<int>& indices)
{
    // A negative result means every listed patch can be sent.
    const int patch = CWriter::FindUnsendablePatch(area, indices, GetPatches());
    if (patch < 0)
        return false;
    // Named as its row shows it: number and name.
    std::string named;
    if (IsImageView())
        GT::Format(named, "%d-%d", patch / 32 + 1, patch % 32 + 1);
    else
        GT::Format(named, "%d", patch + 1);
    named += " \"" + GT::TrimCopy(GetPatches().At(static_cast<size_t>(patch)).GetName()) + "\"";
    std::string text;
    // The message's "%s" is replaced by the patch's number and name.
    GT::ReplaceAll(CLibrarianData::GetMessage(CLibrarianData::kMessageUnsendable), "%s", named, text);
    CLibrarianData::ShowText(text);
    return true;
}

bool CParamView::SendToTemporary(int patch)
{
    CImageDocument* data = GetData();
    CWriter* writer = Data().GetWriter();
    // The index is checked against the current patch array before any message or dialog appears.
    if (!data || !writer || patch < 0 || static_cast<size_t>(patch) >= GetPatches().GetSize())
        return false;
    // A refused patch and a declined warning both return false. RefuseUnsendable has already shown
    // its own message.
    if (RefuseUnsendable(CLibrarianData::kTemporaryArea, {patch}) ||
        !CMidiWarningDlg::Confirm(CMidiWarningDlg::kWriteTemporary, this))
        return false;
    UL::CWaitCursor wait;
    return writer->Write(CLibrarianData::kTemporaryArea, {patch}, GetPatches());
}

BOOL CParamView::OnViewCommand(UINT id)
{
    switch (id)
    {
    case kEditUndo: Undo(); return TRUE;
    case kEditCut: Cut(); return TRUE;
    case kEditCopy: Copy(); return TRUE;
    case kEditInsert: Insert(); return TRUE;
    case kEditReplace: Replace(); return TRUE;
    case kEditDelete: Delete(); return TRUE;
    case kEditInitialize: Initialize(); return TRUE;
    case kEditSelectAll: SelectAll(); return TRUE;
    case kFileDuplicate: Duplicate(); return TRUE;
    default: return FALSE;
    }
}

void CParamView::OnViewUpdateCommandUI(CCmdUI* ui)
{
    CImageDocument* data = GetData();
    // The clipboard state is read once for all the commands below.
    const bool clipboard = !Data().GetClipboard().IsEmpty();
    // The image has no "End of Line" row: any selection is editable there. Asked only for the
    // commands it decides, as the list is searched for the selection each time.
    switch (ui->m_nID)
    {
    case kEditUndo: ui->Enable(data && data->CanUndo(Data().GetMode())); break;
    case kEditCut:
    case kEditCopy:
    case kEditDelete:
    case kEditInitialize: ui->Enable(HasEditableSelection()); break;
    case kEditInsert: ui->Enable(HasSelection() && clipboard); break;
    case kEditReplace: ui->Enable(clipboard && HasEditableSelection()); break;
    case kEditSelectAll:
    // Select All and Duplicate need only a document, not a selection.
    case kFileDuplicate: ui->Enable(data != nullptr); break;
    default: break;
    }
}

// File lists have the end-of-line row, the image list does not.
CFileView::CFileView() : CParamView(kFileForm, true) {}

// ---- the image view ----

CImageView::CImageView() : CParamView(kImageForm, false) {}

std::vector<int> CImageView::AllIndices() const
{
    // Every image index from 0 to kImageSize - 1, for the "all" transfers.
    std::vector<int> indices(PatchList::kImageSize);
    std::iota(indices.begin(), indices.end(), 0);
    return indices;
}

void CImageView::OnInitialUpdate()
{
    CParamView::OnInitialUpdate();
    // Runs after the base class has created the list, so the buttons match its empty selection.
    UpdateButtons();
}

void CImageView::UpdateButtons()
{
    const bool selected = HasSelection();
    for (UINT id : {kReadSelectedButton, kWriteSelectedButton})
        if (CWnd* button = GetDlgItem(id))
            button->EnableWindow(selected);
}

LRESULT CImageView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The form's four buttons run the same transfers as the menu commands.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
        switch (LOWORD(wParam))
        {
        case kReadAllButton: ReadPatches(true); return 0;
        case kReadSelectedButton: ReadPatches(false); return 0;
        case kWriteAllButton: WritePatches(true); return 0;
        case kWriteSelectedButton: WritePatches(false); return 0;
        default: break;
        }
    return CParamView::WindowProc(message, wParam, lParam);
}

bool CImageView::ReadPatches(bool all)
{
    AReader* reader = Data().GetReader();
    CImageDocument* data = GetData();
    // Reading selected patches needs a selection, and reading at all needs a reader and a
    // document.
    if (!reader || !data || (!all && !HasSelection()))
        return false;
    if (!CMidiWarningDlg::Confirm(CMidiWarningDlg::kReadUser, this))
        return false;
    UL::CWaitCursor wait;
    // The undo step is taken before the reader writes into the patches, so a successful read can
    // be undone.
    data->RememberUndo(Data().GetMode());
    const bool read = reader->Read(Data().GetArea(), all ? AllIndices() : m_list->GetSelection(), GetPatches());
    // A read that failed or was cancelled leaves the image as it was, and no undo step that would
    // bring the half-read state back.
    if (!read)
        data->RestoreRemembered();
    // The list is refreshed whether or not the read succeeded.
    m_list->Refresh(true, 0);
    PlaceRowButtons();
    return read;
}

bool CImageView::WritePatches(bool all)
{
    CWriter* writer = Data().GetWriter();
    if (!writer || !GetData() || (!all && !HasSelection()))
        return false;
    // The indices are computed once, so the check and the write cover the same patches.
    const std::vector<int> indices = all ? AllIndices() : m_list->GetSelection();
    if (RefuseUnsendable(Data().GetArea(), indices) || !CMidiWarningDlg::Confirm(CMidiWarningDlg::kWriteUser, this))
        return false;
    UL::CWaitCursor wait;
    return writer->Write(Data().GetArea(), indices, GetPatches());
}

int CImageView::ExportSmf(bool all)
{
    CWriter* writer = Data().GetWriter();
    if (!writer || !GetData() || (!all && !HasSelection()))
        return kTransferFailed;
    const std::vector<int> indices = all ? AllIndices() : m_list->GetSelection();
    if (RefuseUnsendable(Data().GetArea(), indices))
        return kTransferFailed;
    const std::string path = PromptSmfFile(false, this);
    if (path.empty())
        return kTransferCancelled;
    UL::CWaitCursor wait;
    if (!writer->ExportSmfFile(path, Data().GetArea(), indices, GetPatches()))
    {
        CLibrarianData::ShowMessage(CLibrarianData::kMessageNotSaved);
        return kTransferFailed;
    }
    RememberSmfFile(path);
    return kTransferDone;
}

int CImageView::ImportSmf()
{
    AReader* reader = Data().GetReader();
    CImageDocument* data = GetData();
    if (!reader || !data)
        return kTransferFailed;
    // The warning comes before the undo step and the file dialog. The undo step is kept under mode
    // 0, not under the current mode.
    if (!CMidiWarningDlg::Confirm(CMidiWarningDlg::kImportSmf, this))
        return kTransferCancelled;
    data->RememberUndo(0);
    const std::string path = PromptSmfFile(true, this);
    if (path.empty())
        return kTransferCancelled;
    UL::CWaitCursor wait;
    const bool imported = reader->ImportSmfFile(path, GetPatches());
    if (!imported)
        CLibrarianData::ShowMessage(CLibrarianData::kMessageNotLoaded);
    else
        RememberSmfFile(path);
    // The list is refreshed after a failed import too.
    m_list->Refresh(true, 0);
    PlaceRowButtons();
    // The rows that took the file's data are shown selected, wherever the list was scrolled.
    if (imported)
        m_list->SelectPatches(reader->GetImportedPatches());
    return imported ? kTransferDone : kTransferFailed;
}

void CImageView::SetUpGrid()
{
    // The dialog's parent is the application's main window when there is an application.
    CSetGridDlg dialog(AfxGetApp() ? AfxGetApp()->m_pMainWnd : nullptr);
    dialog.m_grid = Data().GetGridSw();
    if (dialog.DoModal() != IDOK)
        return;
    Data().SetGridSw(dialog.m_grid);
    // The new grid setting reaches every CParamView of every open document, not only this view.
    for (CDocTemplate* docTemplate : AfxGetDocTemplates())
        for (CDocument* document : docTemplate->GetDocuments())
            for (CView* view : document->GetViews())
                if (auto* patchView = dynamic_cast<CParamView*>(view))
                    patchView->GetList().SetGridLines(dialog.m_grid != 0);
}

BOOL CImageView::OnViewCommand(UINT id)
{
    switch (id)
    {
    case kReadAll: ReadPatches(true); return TRUE;
    case kReadSelected: ReadPatches(false); return TRUE;
    case kWriteAll: WritePatches(true); return TRUE;
    case kWriteSelected: WritePatches(false); return TRUE;
    case kExportSmfAll: ExportSmf(true); return TRUE;
    case kExportSmfSelected: ExportSmf(false); return TRUE;
    case kImportSmf: ImportSmf(); return TRUE;
    case kSetUpGrid: SetUpGrid(); return TRUE;
    default: return CParamView::OnViewCommand(id);
    }
}

void CImageView::OnViewUpdateCommandUI(CCmdUI* ui)
{
    // In any "Mode" but 1 the transfers still run their checks with the instrument and then
    // address no patch (the area is -1); the list shows no rows, so nothing can be selected.
    switch (ui->m_nID)
    {
    case kReadSelected:
        // The Read Selected and Write Selected buttons follow the selection as this command does:
        // once in each round over the commands, not again for every other command.
        UpdateButtons();
        ui->Enable(HasSelection());
        break;
    case kWriteSelected:
    case kExportSmfSelected: ui->Enable(HasSelection()); break;
    // These commands stay enabled; the transfers themselves check for a reader, writer and
    // document.
    case kReadAll:
    case kWriteAll:
    case kExportSmfAll:
    case kImportSmf: ui->Enable(TRUE); break;
    // The image cannot be closed or saved through these commands.
    case kFileClose:
    case kFileSave:
    case kFileSaveAs: ui->Enable(FALSE); break;
    default: CParamView::OnViewUpdateCommandUI(ui);
    }
}
