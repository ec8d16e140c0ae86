/*
 * A report-style list control that edits one column of every selected visible row at once.
 * BeginEdit places a popup editor over each such cell. Typed text, combo selections and spin steps
 * in the active editor are copied to the other editors. EndEdit collects one value per selected
 * row, and WriteValues checks all of them through IsValueValid before any is stored through
 * SetCellValue. While an edit is open, the module globals record the editing list and a thread
 * mouse hook, so that a press outside the editors ends the edit; only one list in the process can
 * be editing at a time. The same file also covers drag selection, single-letter navigation keys, a
 * search-and-replace dialog, owner-drawn rows with ellipsis shortening, and column widths kept in
 * the profile.
 */
#include "librarian/gp/EditListCtrl.h"

#include "librarian/gp/SpinNumber.h"
#include "platform/Dialog.h"
#include "platform/MouseHook.h"
#include "platform/Profile.h"
#include "toolkit/gt/Strings.h"

#include <algorithm>
#include <cstring>

namespace GP
{
namespace
{
// Set by BeginEdit and cleared by EndEdit or the destructor. BeginEdit refuses while it is set,
// and the hook procedure reads the list from here.
CEditListCtrl* g_editingList = nullptr;
// Handle of the thread mouse hook that BeginEdit installs; it is removed together with the
// clearing of g_editingList.
HHOOK g_editHook = nullptr;
bool g_writing = false;   // values are being validated or written: the hook lets presses through
// The y of the previous drag point. OnMouseMove compares against it, so that it scrolls only while
// the pointer keeps moving further past an edge.
int g_lastDragY = 0;

// Editor child ids are the row plus FirstEditorId, so row 5's editor is 105. WindowProc treats any
// command id from FirstEditorId through LastEditorId as coming from an editor.
constexpr UINT FirstEditorId = 100;
constexpr UINT LastEditorId = 57343;
constexpr UINT ReplaceDialogId = 28417;
constexpr UINT SearchEditId = 57167;
constexpr UINT ReplacementEditId = 57165;

}

// Scans from left to right and replaces matches that do not overlap: "aaa" with "aa" replaced by
// "b" gives "ba". An empty search makes the whole result the replacement, whatever the text holds.
std::string ReplaceByCharacters(const std::string& text, const std::string& search, const std::string& replacement)
{
    if (search.empty())
        return replacement;
    std::string result;
    size_t i = 0;
    while (i < text.size())
    {
        if (text.compare(i, search.size(), search) == 0)
        {
            result += replacement;
            i += search.size();
            continue;
        }
        // Where nothing matches, the scan moves on by a whole character, so a later match can
        // never begin inside a multi-byte character.
        const size_t length = GT::Utf8CharacterLength(text, i);
        result.append(text, i, length);
        i += length;
    }
    return result;
}

namespace
{
// Removes the single leading '*' that SetCurrentColumn puts on the current column's header; an
// empty or unmarked text comes back unchanged.
std::string WithoutStar(const std::string& text) { return !text.empty() && text[0] == '*' ? text.substr(1) : text; }

// Modal dialog for the search and replacement strings. OnInitDialog fills the two fields from the
// members, and only OnOK reads them back, so Cancel leaves the members as they were.
class CReplaceDialog : public CDialog
{
public:
    explicit CReplaceDialog(CWnd* parent) : CDialog(ReplaceDialogId, parent)
    {
        // The template is registered the first time a dialog is built; later dialogs reuse it.
        if (!HasDialogTemplate(ReplaceDialogId))
        {
            CDialogTemplate dialog;
            dialog.caption = "Replace String";
            dialog.width = 300;
            dialog.height = 110;
            dialog.items = {
                // The labels are wide enough for "Replace with:" on one line in the proportional face.
                {EDialogControl::Static, IDC_STATIC, "Search:", RECT{10, 12, 104, 30}},
                {EDialogControl::Edit, SearchEditId, "", RECT{106, 10, 204, 30}, WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL},
                {EDialogControl::Static, IDC_STATIC, "Replace with:", RECT{10, 42, 104, 60}},
                {EDialogControl::Edit, ReplacementEditId, "", RECT{106, 40, 204, 60}, WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL},
                {EDialogControl::Button, IDOK, "Replace", RECT{210, 10, 290, 32}, WS_VISIBLE | BS_DEFPUSHBUTTON},
                {EDialogControl::Button, IDCANCEL, "Close", RECT{210, 40, 290, 62}, WS_VISIBLE},
            };
            RegisterDialogTemplate(ReplaceDialogId, dialog);
        }
    }
    std::string search;
    std::string replacement;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SetDlgItemText(SearchEditId, search.c_str());
        SetDlgItemText(ReplacementEditId, replacement.c_str());
        return TRUE;
    }
    void OnOK() override
    {
        search = GetDlgItemText(SearchEditId);
        replacement = GetDlgItemText(ReplacementEditId);
        CDialog::OnOK();
    }
};
}

// While a list is editing, every mouse press in the thread passes through here. A press inside an
// editor makes that editor the active one. A press in a combo drop-down passes untouched. Any
// other press ends the edit: a left press commits if the active editor changed, and a right press
// cancels.
struct CEditListHook
{
    static LRESULT Procedure(int code, WPARAM message, LPARAM hookStruct)
    {
        CEditListCtrl* list = g_editingList;
        // While values are being validated or written, or when no editor is active, presses pass
        // straight on.
        if (code != HC_ACTION || !list || g_writing || !list->m_active || !hookStruct)
            return CallNextHookEx(g_editHook, code, message, hookStruct);
        const bool left = message == WM_LBUTTONDOWN || message == WM_NCLBUTTONDOWN;
        const bool right = message == WM_RBUTTONDOWN || message == WM_NCRBUTTONDOWN;
        if (!left && !right)
            return CallNextHookEx(g_editHook, code, message, hookStruct);
        const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(hookStruct);
        // A press in an editor (a spin editor's button included) makes it the active one.
        for (const std::unique_ptr<IPopup>& editor : list->m_editors)
        {
            if (editor && editor->GetWnd()->GetSafeHwnd() && info->hwnd &&
                IsChild(editor->GetWnd()->GetSafeHwnd(), info->hwnd))
            {
                list->m_active = editor.get();
                return CallNextHookEx(g_editHook, code, message, hookStruct);
            }
        }
        // A combo box's drop-down list is not matched by the IsChild test above, so it is
        // recognised by its class name; otherwise picking an entry would end the edit.
        if (std::strcmp(info->className, "ComboLBox") == 0)
            return CallNextHookEx(g_editHook, code, message, hookStruct);
        const bool commit = left && list->m_active->IsChanged();
        // When EndEdit refuses because a value failed validation, returning 1 drops the press and
        // the editors stay open.
        if (!list->EndEdit(commit))
            return 1;   // a refused value keeps the edit open; the press is swallowed
        return CallNextHookEx(g_editHook, code, message, hookStruct);
    }
};

CEditListCtrl::CEditListCtrl() = default;

CEditListCtrl::~CEditListCtrl()
{
    // Only the list that owns the open edit removes the hook; destroying any other list leaves it
    // in place.
    if (g_editingList == this)
    {
        if (g_editHook)
            UnhookWindowsHookEx(g_editHook);
        g_editHook = nullptr;
        g_editingList = nullptr;
    }
}

CEditListCtrl* CEditListCtrl::GetEditingList() { return g_editingList; }

// A function-local static shared by every list, so the replace dialog opens with the last search
// from any list.
std::string& CEditListCtrl::LastSearch()
{
    static std::string text;
    return text;
}

std::string& CEditListCtrl::LastReplacement()
{
    static std::string text;
    return text;
}

BOOL CEditListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // Owner-drawn fixed rows are forced on, so that every row is painted by DrawItem.
    if (!CListCtrl::Create(style | LVS_REPORT | LVS_OWNERDRAWFIXED, rect, parent, id))
        return FALSE;
    SetExtendedStyle(LVS_EX_FULLROWSELECT);
    return TRUE;
}

int CEditListCtrl::InsertColumn(int index, const LVCOLUMNA& column, const SELVColumn& record)
{
    // The index is clamped to 0 through the column count, and m_records is kept parallel to the
    // columns. Inserting at or before the current column shifts it: with current 2, an insert at 1
    // makes it 3.
    index = std::clamp(index, 0, GetColumnCount());
    LVCOLUMNA header = column;
    header.fmt = static_cast<int>(record.flags & ELVC_ALIGN_MASK);
    m_records.insert(m_records.begin() + index, record);
    if (m_currentColumn >= index)
        ++m_currentColumn;
    return CListCtrl::InsertColumn(index, header);
}

BOOL CEditListCtrl::DeleteColumn(int index)
{
    // The record is removed only after the base removal succeeds. Deleting the current column
    // clears it to -1, and deleting a column before it shifts it down by one.
    if (!CListCtrl::DeleteColumn(index))
        return FALSE;
    m_records.erase(m_records.begin() + index);
    if (m_currentColumn == index)
        m_currentColumn = -1;
    else if (m_currentColumn > index)
        --m_currentColumn;
    return TRUE;
}

int CEditListCtrl::InsertItem(int index, LPARAM data) { return CListCtrl::InsertItem(index, data); }

// The whole extended style is rewritten, so full-row select has to be passed again along with the
// grid lines.
void CEditListCtrl::SetGridLines(bool on) { SetExtendedStyle(LVS_EX_FULLROWSELECT | (on ? LVS_EX_GRIDLINES : 0)); }

// Linear scan that returns the first focused row, or -1 when no row is focused.
int CEditListCtrl::GetFocusedItem() const
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (GetItemState(i, LVIS_FOCUSED))
            return i;
    return -1;
}

void CEditListCtrl::ScrollItemToTop(int item) { Scroll(CSize(0, item - GetTopIndex())); }

// An item below 0 means every row; otherwise only that row, if it exists. Only rows whose
// selection state differs are written.
void CEditListCtrl::SelectItems(int item, bool select)
{
    const UINT wanted = select ? LVIS_SELECTED : 0;
    for (int i = item < 0 ? 0 : item; i < (item < 0 ? GetItemCount() : std::min(item + 1, GetItemCount())); ++i)
        if (GetItemState(i, LVIS_SELECTED) != wanted)
            SetItemState(i, wanted, LVIS_SELECTED);
}

bool CEditListCtrl::IsItemSelected(int item) const { return GetItemState(item, LVIS_SELECTED) != 0; }

// Succeeds only for a real column in a row between the top index and the end of the page. With top
// 10, 20 rows per page and 25 items, rows 10 to 24 qualify.
bool CEditListCtrl::HitTestCell(POINT point, int& row, int& column) const
{
    int subItem = -1;
    row = SubItemHitTest(point, &subItem);
    column = subItem;
    const int last = std::min(GetTopIndex() + GetCountPerPage(), GetItemCount());
    return row >= GetTopIndex() && row < last && column >= 0;
}

BOOL CEditListCtrl::GetCellRect(int row, int column, RECT* rect) const { return GetSubItemRect(row, column, rect); }

// Moves the '*' marker from the old header to the new one. GetColumn on -1 fails, so having no
// previous current column is harmless. The index is clamped to the existing columns.
void CEditListCtrl::SetCurrentColumn(int index)
{
    LVCOLUMNA header;
    if (GetColumn(m_currentColumn, header))
    {
        header.text = WithoutStar(header.text);
        SetColumn(m_currentColumn, header);
    }
    if (GetColumnCount() == 0)
    {
        m_currentColumn = -1;
        return;
    }
    m_currentColumn = std::clamp(index, 0, GetColumnCount() - 1);
    GetColumn(m_currentColumn, header);
    header.text = "*" + header.text;
    SetColumn(m_currentColumn, header);
    // Scroll sideways so that the column shows.
    RECT cell;
    RECT client;
    GetSubItemRect(GetTopIndex(), m_currentColumn, &cell);
    GetClientRect(&client);
    // A cell left of the view scrolls by its negative left edge. One past the right edge scrolls
    // by the overflow, but never by more than its left edge, so the start of the cell stays
    // visible: a cell at 500 to 700 in a client ending at 600 scrolls by 100.
    if (cell.left < 0)
        Scroll(CSize(cell.left, 0));
    else if (cell.right > client.right)
        Scroll(CSize(std::min<LONG>(cell.right - client.right, cell.left), 0));
}

IPopup* CEditListCtrl::GetEditor(int row) const
{
    // Null outside 0 through the editor count and for rows that got no editor, such as unselected
    // or off-page ones.
    return row >= 0 && row < static_cast<int>(m_editors.size()) ? m_editors[static_cast<size_t>(row)].get() : nullptr;
}

bool CEditListCtrl::AnyColumnEditable() const
{
    return std::any_of(m_records.begin(), m_records.end(), [](const SELVColumn& r) { return (r.flags & ELVC_EDITABLE) != 0; });
}

// The base version reports no number. A spin edit then starts from 0, and in delta mode each row
// steps from 0.
bool CEditListCtrl::GetCellNumber(int, int, double& number)
{
    number = 0;
    return false;
}

void CEditListCtrl::SetCellValue(int, int, const CCellValue&) {}

// An unknown column is refused and a non-spin column accepts anything. A spin column accepts
// numbers from minimum to maximum, both ends included. The last argument is not used here.
bool CEditListCtrl::IsValueValid(int, int column, const CCellValue& value, bool)
{
    if (column < 0 || column >= static_cast<int>(m_records.size()))
        return false;
    const SELVColumn& record = m_records[static_cast<size_t>(column)];
    if ((record.flags & ELVC_EDITOR_MASK) != ELVC_SPINEDIT)
        return true;
    return record.minimum <= value.number && value.number <= record.maximum;
}

void CEditListCtrl::OnSpinBegin(UINT) {}
void CEditListCtrl::OnSpinEnd(UINT) {}

std::unique_ptr<IPopup> CEditListCtrl::MakeEditor(const SELVColumn& record) const
{
    // The editor kind comes from the editor bits of the column flags; anything other than a combo
    // box or a spin edit gets a plain edit box.
    switch (record.flags & ELVC_EDITOR_MASK)
    {
    case ELVC_COMBOBOX: return std::make_unique<CPopupComboBox>(record.items);
    case ELVC_SPINEDIT:
    {
        const int32_t kind = (record.flags & ELVC_SPIN_INTEGER) ? SpinNumber::Integer : SpinNumber::Real;
        const int32_t format = (record.flags & ELVC_SPIN_SIGNEDHEX) ? SpinNumber::SignedHexadecimal : SpinNumber::Decimal;
        return std::make_unique<CPopupSpinEdit>(kind, format, record.digit, record.minimum, record.maximum,
                                                record.precision, record.realFormatFlags);
    }
    default: return std::make_unique<CPopupEdit>();
    }
}

// Sends the parent one notification for each selected row, with wParam 1 when committed and 2
// otherwise. Begin and committed-end notifications carry the cell text. The text lives in a local
// string, so it is valid only while SendMessage runs. The sub-item is m_currentColumn, not the
// edited column.
void CEditListCtrl::SendEditNotifications(UINT code, bool committed)
{
    CWnd* parent = GetParent();
    if (!parent)
        return;
    const bool withText = code == LVN_BEGINLABELEDIT || committed;
    for (int row = 0; row < GetItemCount(); ++row)
    {
        if (!IsItemSelected(row))
            continue;
        std::string text = withText ? GetItemText(row, m_currentColumn) : std::string();
        NMLVDISPINFOA info{};
        info.hdr = NMHDR{GetSafeHwnd(), GetDlgCtrlID(), code};
        info.item.mask = LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
        info.item.iItem = row;
        info.item.iSubItem = m_currentColumn;
        info.item.stateMask = 0xFF0F;
        info.item.state = GetItemState(row, 0xFF0F);
        info.item.lParam = GetItemData(row);
        info.item.pszText = withText ? text.data() : nullptr;
        info.item.cchTextMax = withText ? static_cast<int>(text.size()) : 0;
        parent->SendMessage(WM_NOTIFY, committed ? 1 : 2, reinterpret_cast<LPARAM>(&info));
    }
}

bool CEditListCtrl::BeginEdit(int row, int column)
{
    // Refused while any list is editing, while this list has an active editor, or for a column
    // that does not exist.
    if (g_editingList || m_active || column < 0 || column >= GetColumnCount())
        return false;
    // Editors retired by the previous EndEdit are released only here, so EndEdit never deletes an
    // editor object while that object may still be handling the message that led to EndEdit.
    m_retired.clear();
    const SELVColumn& record = m_records[static_cast<size_t>(column)];
    const int top = GetTopIndex();
    const int last = std::min(top + GetCountPerPage(), GetItemCount()) - 1;
    // The begin notification goes to every selected row, including those outside the page, before
    // any editor exists.
    SendEditNotifications(LVN_BEGINLABELEDIT, true);

    // Alignment bits: 1 is right and 2 is centred; any other value is left. DrawItem uses the same
    // mapping.
    const DWORD align = (record.flags & ELVC_ALIGN_MASK) == 1 ? ES_RIGHT : (record.flags & ELVC_ALIGN_MASK) == 2 ? ES_CENTER : 0;
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | align;
    const bool spin = (record.flags & ELVC_EDITOR_MASK) == ELVC_SPINEDIT;
    m_editors.clear();
    // Sized to the item count so that a row number indexes its own slot directly; rows without an
    // editor hold null.
    m_editors.resize(static_cast<size_t>(GetItemCount()));
    m_editColumn = column;
    IPopup* first = nullptr;
    for (int item = top; item <= last; ++item)
    {
        if (!IsItemSelected(item))
            continue;
        std::unique_ptr<IPopup> editor = MakeEditor(record);
        RECT cell;
        GetCellRect(item, column, &cell);
        const UINT id = static_cast<UINT>(item) + FirstEditorId;
        // Spin editors start with no text and receive their start value through ShowStartValue
        // instead.
        const std::string text = spin ? std::string() : GetItemText(item, column);
        if (!editor->CreateInPlace(style, cell, this, id, text))
            continue;
        if (spin)
        {
            double number = 0;
            GetCellNumber(item, column, number);
            static_cast<CPopupSpinEdit*>(editor.get())->ShowStartValue(number);
        }
        if (!first)
            first = editor.get();
        if (item == row)
            m_active = editor.get();
        m_editors[static_cast<size_t>(item)] = std::move(editor);
    }
    // When the requested row has no editor (it is unselected or its creation failed), the first
    // editor created becomes the active one.
    if (!m_active)
        m_active = first;
    // When no editor could be made, the begin already sent is matched by an end without commit.
    if (!m_active)
    {
        m_editors.clear();
        SendEditNotifications(LVN_ENDLABELEDIT, false);
        return false;
    }
    // Creation set the editors' texts; none of that is a change.
    m_active->GetWnd()->SetFocus();
    // Spin edits start in delta mode with no steps taken, so each row ends as its own number plus
    // the sum of the steps: rows at 5 and 8 after two steps of +1 become 7 and 10.
    if (spin)
    {
        m_editNumber = 0;
        m_deltaMode = true;
    }
    else
    {
        m_editText = m_active->GetWnd()->GetWindowText();
        m_deltaMode = false;
    }
    g_editingList = this;
    // Installed last, after the editors and g_editingList are in place, and only for the current
    // thread.
    g_editHook = SetWindowsHookEx(WH_MOUSE, &CEditListHook::Procedure, nullptr, GetCurrentThreadId());
    return true;
}

std::vector<std::pair<int, CCellValue>> CEditListCtrl::CollectCommitValues()
{
    std::vector<std::pair<int, CCellValue>> values;
    // Walks every selected row, not just the rows that got editors, so rows scrolled out of view
    // receive the value too.
    const bool spin = (m_records[static_cast<size_t>(m_editColumn)].flags & ELVC_EDITOR_MASK) == ELVC_SPINEDIT;
    for (int row = 0; row < GetItemCount(); ++row)
    {
        if (!IsItemSelected(row))
            continue;
        CCellValue value;
        if (spin)
        {
            value.isNumber = true;
            double own = 0;
            GetCellNumber(row, m_editColumn, own);
            // Delta mode adds the accumulated steps to the row's own number; after typed text,
            // every row gets that same number.
            value.number = m_deltaMode ? own + m_editNumber : m_editNumber;
        }
        else
            value.text = m_editText;
        values.emplace_back(row, value);
    }
    return values;
}

bool CEditListCtrl::WriteValues(int column, const std::vector<std::pair<int, CCellValue>>& values)
{
    // All values are checked before any is written, so one refusal leaves every cell unchanged.
    g_writing = true;
    for (const auto& [row, value] : values)
        if (!IsValueValid(row, column, value, false))
        {
            g_writing = false;
            return false;
        }
    for (const auto& [row, value] : values)
        SetCellValue(row, column, value);
    g_writing = false;
    return true;
}

bool CEditListCtrl::EndEdit(bool commit)
{
    // With no edit open there is nothing to end, and that counts as success.
    if (!m_active)
        return true;
    // A refused commit returns before anything is torn down, so the hook, the editors and m_active
    // stay as they were.
    if (commit && !WriteValues(m_editColumn, CollectCommitValues()))
        return false;
    if (g_editingList == this)
    {
        if (g_editHook)
            UnhookWindowsHookEx(g_editHook);
        g_editHook = nullptr;
        g_editingList = nullptr;
    }
    // m_active is cleared before the editors go, so the OnSetFocus reached through the SetFocus
    // below gives focus to the list itself and not to a destroyed editor.
    m_active = nullptr;
    for (std::unique_ptr<IPopup>& editor : m_editors)
        if (editor)
        {
            if (editor->GetWnd()->GetSafeHwnd())
                editor->GetWnd()->DestroyWindow();
            // The objects are kept in m_retired until the next BeginEdit; only their windows are
            // destroyed now.
            m_retired.push_back(std::move(editor));
        }
    m_editors.clear();
    if (GetSafeHwnd())
        SetFocus();
    SendEditNotifications(LVN_ENDLABELEDIT, commit);
    Invalidate(FALSE);
    return true;
}

void CEditListCtrl::OnEditorChange(UINT id)
{
    // Only the active editor's changes count. The SetWindowText calls below raise changes in the
    // other editors, and those come back here and are dropped by this test.
    IPopup* sender = GetEditor(static_cast<int>(id - FirstEditorId));
    if (!sender || sender != m_active)
        return;
    const std::string text = sender->GetWnd()->GetWindowText();
    const bool spin = sender->GetKind() == IPopup::SpinEdit;
    if (spin)
    {
        // The active editor's own steps are mirrored as steps, not as typed text.
        if (static_cast<CPopupSpinEdit*>(sender)->GetMode() != CSpinEdit::Typing)
            return;
        // Typing a number leaves delta mode, so every row then gets the typed value itself.
        m_deltaMode = false;
        double number = 0;
        SpinNumber::ParseReal(text, number);
        m_editNumber = number;
    }
    else
        m_editText = text;
    // Only editors whose text differs are rewritten, which keeps the echoed change notifications
    // down.
    for (const std::unique_ptr<IPopup>& editor : m_editors)
        if (editor && editor.get() != sender && editor->GetWnd()->GetWindowText() != text)
            editor->GetWnd()->SetWindowText(text.c_str());
}

void CEditListCtrl::OnEditorSelEndOk(UINT id)
{
    IPopup* sender = GetEditor(static_cast<int>(id - FirstEditorId));
    if (!sender || sender != m_active || sender->GetKind() != IPopup::ComboBox)
        return;
    auto* combo = static_cast<CPopupComboBox*>(sender);
    const int selected = combo->GetCurSel();
    // The chosen string becomes the commit text, and the same string is selected in every other
    // combo editor.
    m_editText = combo->GetLBText(selected);
    for (const std::unique_ptr<IPopup>& editor : m_editors)
        if (editor && editor.get() != sender && editor->GetKind() == IPopup::ComboBox)
        {
            auto* other = static_cast<CPopupComboBox*>(editor.get());
            other->SetCurSel(other->FindStringExact(-1, m_editText.c_str()));
        }
}

LRESULT CEditListCtrl::OnStep(const NMHDR* header)
{
    IPopup* sender = GetEditor(static_cast<int>(header->idFrom) - static_cast<int>(FirstEditorId));
    if (!sender || sender != m_active)
        return 0;
    const double change = reinterpret_cast<const NMSPINEDIT*>(header)->change;
    const double saved = m_editNumber;
    // The step is applied on trial and checked against every selected row. If any row would leave
    // its range, the step is undone and 1 is returned to the sender. With a minimum of 0, rows at
    // 0 and 3 in delta mode, a step of -1 is refused.
    m_editNumber += change;
    // In delta mode each row steps from its own number; after typed text every row gets the same.
    for (int row = 0; row < GetItemCount(); ++row)
    {
        if (!IsItemSelected(row))
            continue;
        CCellValue value;
        value.isNumber = true;
        double own = 0;
        GetCellNumber(row, m_editColumn, own);
        value.number = m_deltaMode ? own + m_editNumber : m_editNumber;
        if (!IsValueValid(row, m_editColumn, value, m_deltaMode))
        {
            m_editNumber = saved;
            return 1;
        }
    }
    for (const std::unique_ptr<IPopup>& editor : m_editors)
        if (editor && editor.get() != sender)
        {
            auto* spin = static_cast<CPopupSpinEdit*>(editor.get());
            // Other editors shift by the same change, so each one keeps showing its own row's
            // number.
            spin->SetValue(spin->GetValue() + change);
        }
    return 0;
}

LRESULT CEditListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
    {
        const UINT id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        // Commands from the editor id range are handled here and do not reach the base list.
        if (id >= FirstEditorId && id <= LastEditorId)
        {
            switch (code)
            {
            case SEN_BEGINSTEP: OnSpinBegin(id); return 0;
            case SEN_ENDSTEP: OnSpinEnd(id); return 0;
            case EN_CHANGE: OnEditorChange(id); return 0;
            case CBN_SELENDOK: OnEditorSelEndOk(id); return 0;
            default: break;
            }
        }
    }
    if (message == WM_NOTIFY && lParam)
    {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code == NM_RETURN && m_active)
        {
            // A return with wParam 1 ends the edit, committing only if the active editor changed;
            // any other return cancels. The result is 1 when the edit ended and 0 when a commit
            // was refused.
            if (wParam == 1)
                return EndEdit(m_active->IsChanged()) ? 1 : 0;
            return EndEdit(false) ? 1 : 0;
        }
        if (header->code == SEN_STEP)
            return OnStep(header);
    }
    return CListCtrl::WindowProc(message, wParam, lParam);
}

void CEditListCtrl::Notify(UINT code)
{
    if (CWnd* parent = GetParent())
    {
        NMHDR header{GetSafeHwnd(), GetDlgCtrlID(), code};
        parent->SendMessage(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&header));
    }
}

// Selects the range between the selection mark and the row. Single and range drags select exactly
// that range. A toggle drag gives the range the mark's snapshot state and restores the snapshot
// everywhere else: with rows 1 and 4 selected, Ctrl-clicking row 2 and dragging to 5 leaves 1
// through 5 selected.
void CEditListCtrl::ApplyDragSelection(int row)
{
    const int mark = GetSelectionMark();
    const int low = std::min(mark, row);
    const int high = std::max(mark, row);
    const bool markSelected = m_dragMode == ToggleDrag && mark >= 0 && mark < m_snapshot.GetSize() && m_snapshot[mark];
    for (int i = 0; i < GetItemCount(); ++i)
    {
        bool selected;
        if (m_dragMode == ToggleDrag)
            selected = (i >= low && i <= high) ? markSelected : (i < m_snapshot.GetSize() && m_snapshot[i]);
        else
            selected = i >= low && i <= high;
        SelectItems(i, selected);
    }
    SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
}

void CEditListCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    // Single-selection lists keep the base behaviour.
    if (GetStyle() & LVS_SINGLESEL)
        return CListCtrl::OnLButtonDown(flags, point);
    SetFocus();
    // Set before the hit test, so a press that misses every cell still reports NM_CLICK on
    // release.
    m_leftPressed = true;
    if (HeaderHitTest(point) >= 0)
        return CListCtrl::OnLButtonDown(flags, point);
    int row = -1;
    int column = -1;
    if (!HitTestCell(point, row, column))
        return;
    const bool shift = (flags & MK_SHIFT) != 0;
    const bool control = (flags & MK_CONTROL) != 0;
    const bool alt = GetKeyState(VK_MENU) < 0;
    // An Alt press changes nothing.
    if (alt)
        return;
    if (shift)
    {
        m_dragMode = RangeDrag;
        // A Shift press with no mark yet anchors the range at the row pressed.
        if (GetSelectionMark() < 0)
            SetSelectionMark(row);
        ApplyDragSelection(row);
    }
    else if (control)
    {
        m_dragMode = ToggleDrag;
        SelectItems(row, !IsItemSelected(row));
        // The snapshot is taken after the toggle, so a later drag carries the pressed row's new
        // state.
        m_snapshot.SetSize(GetItemCount());
        for (int i = 0; i < GetItemCount(); ++i)
            m_snapshot[i] = IsItemSelected(i) ? 1 : 0;
        SetSelectionMark(row);
        SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
    }
    else
    {
        m_dragMode = SingleDrag;
        SetSelectionMark(row);
        ApplyDragSelection(row);
    }
    g_lastDragY = point.y;
    // Capture lets the drag keep receiving moves once the pointer leaves the list.
    SetCapture();
}

void CEditListCtrl::OnMouseMove(UINT flags, CPoint point)
{
    if (m_dragMode == NoDrag)
        return CListCtrl::OnMouseMove(flags, point);
    RECT client;
    GetClientRect(&client);
    int row = -1;
    int column = -1;
    const int pageEnd = std::min(GetTopIndex() + GetCountPerPage(), GetItemCount()) - 1;
    // Above the header and still moving up, the list scrolls up one step and extends the range to
    // the top row. Below the client area and moving down, it scrolls the other way to the page's
    // last row. A point over no cell leaves the selection unchanged.
    if (point.y < GetHeaderHeight() && point.y < g_lastDragY)
    {
        Scroll(CSize(0, -1));
        row = GetTopIndex();
    }
    else if (point.y >= client.bottom && point.y > g_lastDragY)
    {
        Scroll(CSize(0, 1));
        row = std::min(GetTopIndex() + GetCountPerPage(), GetItemCount()) - 1;
    }
    else if (!HitTestCell(point, row, column))
        row = -1;
    (void)pageEnd;
    g_lastDragY = point.y;
    if (row >= 0)
        ApplyDragSelection(row);
}

void CEditListCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    m_dragMode = NoDrag;
    if (GetCapture() == this)
        ReleaseCapture();
    CListCtrl::OnLButtonUp(flags, point);
    // NM_CLICK is sent only for a release that follows a press in this list.
    if (m_leftPressed)
    {
        m_leftPressed = false;
        Notify(NM_CLICK);
    }
}

void CEditListCtrl::OnRButtonDown(UINT flags, CPoint point)
{
    SetFocus();
    m_rightPressed = true;
    int row = -1;
    int column = -1;
    // Short-circuit evaluation keeps m_records from being indexed unless the hit test produced a
    // real column.
    if (!HitTestCell(point, row, column) || !(m_records[static_cast<size_t>(column)].flags & ELVC_EDITABLE))
        return CListCtrl::OnRButtonDown(flags, point);
    SetCurrentColumn(column);
    // Pressing an unselected editable cell only moves the current column, and the base press
    // handling is skipped.
    if (IsItemSelected(row))
        BeginEdit(row, column);
}

void CEditListCtrl::OnRButtonUp(UINT flags, CPoint point)
{
    CListCtrl::OnRButtonUp(flags, point);
    if (m_rightPressed)
    {
        m_rightPressed = false;
        Notify(NM_RCLICK);
    }
}

void CEditListCtrl::MoveCurrentColumn(int direction)
{
    // Looks for the next editable column in the given direction and stays put when there is none.
    // From -1, moving right starts at column 0, and moving left does nothing.
    for (int c = m_currentColumn + direction; c >= 0 && c < GetColumnCount(); c += direction)
        if (m_records[static_cast<size_t>(c)].flags & ELVC_EDITABLE)
        {
            SetCurrentColumn(c);
            return;
        }
}

void CEditListCtrl::OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags)
{
    switch (virtualKey)
    {
    case VK_RETURN:
        // Return edits the current column at the first selected row on the page, but only when
        // that column is editable.
        if (m_currentColumn >= 0 && (m_records[static_cast<size_t>(m_currentColumn)].flags & ELVC_EDITABLE))
        {
            const int last = std::min(GetTopIndex() + GetCountPerPage(), GetItemCount());
            for (int row = GetTopIndex(); row < last; ++row)
                if (IsItemSelected(row))
                {
                    BeginEdit(row, m_currentColumn);
                    break;
                }
        }
        return;
    case VK_LEFT: MoveCurrentColumn(-1); return;
    case VK_RIGHT: MoveCurrentColumn(+1); return;
    default: CListCtrl::OnKeyDown(virtualKey, repeatCount, flags);
    }
}

bool CEditListCtrl::WantsKey(UINT virtualKey, UINT character) const
{
    // The listed characters and 18 are claimed, so OnListChar receives them. Return is claimed
    // only when some column is editable.
    if (character != 0)
        return std::strchr("$JK^_hjkl|", static_cast<int>(character)) != nullptr || character == 18;
    return (virtualKey == VK_RETURN && AnyColumnEditable()) || virtualKey == VK_LEFT || virtualKey == VK_RIGHT;
}

BOOL CEditListCtrl::OnListChar(UINT character)
{
    switch (character)
    {
    case 'j':
    case 'J': CListCtrl::OnKeyDown(VK_DOWN, 1, 0); return TRUE;
    case 'k':
    case 'K': CListCtrl::OnKeyDown(VK_UP, 1, 0); return TRUE;
    case '^':
    case '_':
    // These jumps ignore whether the target column is editable, unlike h and l.
    case '|': SetCurrentColumn(0); return TRUE;
    case '$': SetCurrentColumn(GetColumnCount() - 1); return TRUE;
    case 'h': MoveCurrentColumn(-1); return TRUE;
    case 'l': MoveCurrentColumn(+1); return TRUE;
    case 18:
        // Opens the replace dialog only for an editable plain edit-box column with at least one
        // row selected; the character is consumed either way.
        if (m_currentColumn >= 0 &&
            (m_records[static_cast<size_t>(m_currentColumn)].flags & (ELVC_EDITABLE | ELVC_EDITOR_MASK)) == (ELVC_EDITABLE | ELVC_EDITBOX) &&
            GetSelectedCount() > 0)
            ReplaceString(m_currentColumn);
        return TRUE;
    default: return FALSE;
    }
}

bool CEditListCtrl::ReplaceString(int column)
{
    // Refused while an edit is open, because the replacement goes through the same notifications
    // and WriteValues.
    if (column < 0 || column >= GetColumnCount() || m_active)
        return false;
    // Owned by the top-level window, as dialogs are: disabling a child owner would disable the
    // dialog with it.
    CWnd* owner = this;
    while (owner->GetParent())
        owner = owner->GetParent();
    CReplaceDialog dialog(owner);
    dialog.search = LastSearch();
    dialog.replacement = LastReplacement();
    if (dialog.DoModal() != IDOK)
        return false;
    // The shared strings are updated only after OK, so a cancelled dialog keeps the previous ones.
    LastSearch() = dialog.search;
    LastReplacement() = dialog.replacement;
    std::vector<std::pair<int, CCellValue>> values;
    for (int row = 0; row < GetItemCount(); ++row)
        if (IsItemSelected(row))
        {
            CCellValue value;
            value.text = ReplaceByCharacters(GetItemText(row, column), dialog.search, dialog.replacement);
            values.emplace_back(row, value);
        }
    const int saved = m_currentColumn;
    // SendEditNotifications reports m_currentColumn, so the column is swapped in for the
    // notifications and restored afterwards.
    m_currentColumn = column;
    SendEditNotifications(LVN_BEGINLABELEDIT, true);
    const bool written = WriteValues(column, values);
    // Every begin gets its end: a refused replacement ends as an edit without commit.
    SendEditNotifications(LVN_ENDLABELEDIT, written);
    m_currentColumn = saved;
    if (written)
        Invalidate(FALSE);
    return written;
}

void CEditListCtrl::OnVScroll()
{
    // Editors are placed once, at their cells' rectangles in BeginEdit, so scrolling ends the edit
    // without commit.
    if (m_active)
        EndEdit(false);
}

BOOL CEditListCtrl::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    if (m_active)
        EndEdit(false);
    return CListCtrl::OnMouseWheel(flags, delta, point);
}

void CEditListCtrl::OnSetFocus(CWnd* oldWindow)
{
    // While editing, focus given to the list is passed on to the active editor.
    if (m_active && m_active->GetWnd()->GetSafeHwnd())
        m_active->GetWnd()->SetFocus();
    else
        CListCtrl::OnSetFocus(oldWindow);
}

void CEditListCtrl::OnDestroy()
{
    if (m_active)
        EndEdit(false);
    CListCtrl::OnDestroy();
}

void CEditListCtrl::DrawItem(DRAWITEMSTRUCT* drawItem)
{
    CDC& dc = *drawItem->pDC;
    const int row = static_cast<int>(drawItem->itemID);
    const bool enabled = IsWindowEnabled() != FALSE;
    // Disabled lists draw grey text. Text that would match the background is drawn light grey so
    // it stays visible. Selection is highlighted only while the list is enabled.
    COLORREF text = enabled ? GetSysColor(COLOR_WINDOWTEXT) : RGB(0x80, 0x80, 0x80);
    COLORREF back = GetSysColor(COLOR_WINDOW);
    if (text == back)
        text = RGB(0xC0, 0xC0, 0xC0);
    if (enabled && (drawItem->itemState & ODS_SELECTED))
    {
        text = GetSysColor(COLOR_HIGHLIGHTTEXT);
        back = GetSysColor(COLOR_HIGHLIGHT);
    }
    dc.SelectObject(GetFont());
    dc.SetTextColor(text);
    const SCellSpacing& spacing = MeasureCellSpacing(dc);
    const int margin = spacing.margin;
    const int ellipsisWidth = spacing.ellipsis;
    for (int column = 0; column < GetColumnCount(); ++column)
    {
        RECT cell;
        GetSubItemRect(row, column, &cell);
        dc.FillSolidRect(cell, back);
        std::string shown = GetItemText(row, column);
        RECT area{cell.left + margin, cell.top, cell.right - margin, cell.bottom};
        const int room = area.right - area.left;
        UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
        // Text too wide for the cell minus a space-width margin on each side is shortened.
        // Shortened text keeps the default left placement, and the column alignment applies only
        // to text that fits.
        if (dc.GetTextExtent(shown).cx > room)
        {
            shown = ShortenWithEllipsis(shown, room - ellipsisWidth,
                                        [&dc](const std::string& part) { return dc.GetTextExtent(part).cx; });
        }
        else
        {
            const uint32_t align = m_records[static_cast<size_t>(column)].flags & ELVC_ALIGN_MASK;
            format |= align == 1 ? DT_RIGHT : align == 2 ? DT_CENTER : DT_LEFT;
        }
        dc.DrawText(shown, &area, format);
    }
    if (drawItem->itemState & ODS_FOCUS)
    {
        CBrush brush(RGB(0x80, 0x80, 0x80));
        dc.FrameRect(drawItem->rcItem, &brush);
    }
    // The row's editor is invalidated so it repaints over the cell just drawn beneath it.
    if (IPopup* editor = GetEditor(row))
        editor->GetWnd()->Invalidate(FALSE);
}

const CEditListCtrl::SCellSpacing& CEditListCtrl::MeasureCellSpacing(CDC& dc)
{
    // Every row of every paint needs both widths; they are measured again only when the list's
    // font has changed. A list without a font of its own draws in whatever the context holds.
    const CFont* font = GetFont();
    const bool ownFont = font && !font->IsNull();
    // The cache is keyed by the font's LOGFONT bytes. Without a font of its own the list is
    // measured on every call, and measured stays false.
    if (!ownFont || !m_spacing.measured || std::memcmp(&m_spacing.font, &font->Log(), sizeof(LOGFONT)) != 0)
    {
        m_spacing.measured = ownFont;
        if (ownFont)
            m_spacing.font = font->Log();
        m_spacing.margin = dc.GetTextExtent(" ").cx;
        m_spacing.ellipsis = dc.GetTextExtent("...").cx;
    }
    return m_spacing;
}

std::string ShortenWithEllipsis(const std::string& text, int room,
                                const std::function<int(const std::string&)>& width)
{
    // Cut by whole characters, never splitting a multi-byte one (which would draw stray bytes),
    // and down to nothing for a column dragged narrower than "...".
    std::vector<size_t> starts;
    // Records where each character starts, then drops whole characters from the end until the text
    // fits. If nothing fits, only "..." is left. The room given is already net of the ellipsis, so
    // "abcd" with room for "ab" becomes "ab...".
    for (size_t i = 0; i < text.size(); i += GT::Utf8CharacterLength(text, i))
        starts.push_back(i);
    std::string shown = text;
    while (!starts.empty() && width(shown) > room)
    {
        shown.resize(starts.back());
        starts.pop_back();
    }
    return shown + "...";
}

// ---- CColumnWidthStore ----

CColumnWidthStore::CColumnWidthStore(CListCtrl& list, std::string section, std::string entry)
    : m_list(list), m_section(std::move(section)), m_entry(std::move(entry))
{
}

// An absent entry reads as empty, and every column then sizes to its header.
void CColumnWidthStore::Restore() { Apply(GetProfileString(m_section, m_entry, "")); }

void CColumnWidthStore::Apply(const std::string& stored)
{
    std::vector<int> widths;
    size_t i = 0;
    while (i < stored.size())
    {
        // Runs of commas are skipped, so empty fields take no column: "100,,200" gives widths to
        // columns 0 and 1.
        while (i < stored.size() && stored[i] == ',')
            ++i;
        const size_t end = std::min(stored.find(',', i), stored.size());
        if (end > i)
        {
            double width = 0;
            // A field that is no number sizes its column to the header, as a missing one does.
            widths.push_back(SpinNumber::ParseReal(stored.substr(i, end - i), width) && width >= 0 && width <= 32767
                                 ? static_cast<int>(width)
                                 : LVSCW_AUTOSIZE_USEHEADER);
        }
        i = end;
    }
    // Widths beyond the column count are ignored, and columns without a width size to their
    // header.
    for (int column = 0; column < m_list.GetColumnCount(); ++column)
        m_list.SetColumnWidth(column, column < static_cast<int>(widths.size()) ? widths[static_cast<size_t>(column)]
                                                                               : LVSCW_AUTOSIZE_USEHEADER);
}

bool CColumnWidthStore::Save() const
{
    std::string text;
    for (int column = 0; column < m_list.GetColumnCount(); ++column)
    {
        if (column > 0)
            text += ',';
        // Written as comma-joined whole numbers such as "120,80,200", the form Apply reads back;
        // the return value is the profile write's own result.
        text += std::to_string(m_list.GetColumnWidth(column));
    }
    return WriteProfileString(m_section, m_entry, text);
}
}
