/*
 * Drives the patch list controls. Each row carries a patch index as its item data, and when
 * m_endOfLine is set one extra row past the last patch stands for the end of the list. Rebuild
 * recreates the columns and rows from the array that GetArray returns, while Refresh recreates
 * only the rows. Both then restore the scroll position, focus and current column, and reapply the
 * active sort; Refresh also restores the selection. In-place edits and replacements store text
 * through StoreText, take one undo step through the beforeEdit hook, and on commit resort and call
 * afterEdit. CPatchListCtrl supplies the columns, the clipboard, the profile keys for widths and
 * default widths measured from the font.
 */
#include "librarian/app/PatchListCtrl.h"

#include "librarian/app/LibrarianData.h"
#include "librarian/app/Patch.h"
#include "librarian/app/PatchListOperations.h"

#include "platform/Gdi.h"
#include "platform/Profile.h"
#include "platform/WinApp.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace
{
// Column type of the number column, and the only column in which the End of Line row shows text.
constexpr int kNumberType = 0;
// The name column's type is shared with CPatch, so GetDispText and StoreText send it to the patch
// name rather than to a memo text.
constexpr int kNameType = CPatch::kNameColumn;
const char* const kEndOfLine = "End of Line";
}

CParameterListCtrl::CParameterListCtrl(bool endOfLine) : m_endOfLine(endOfLine) {}

size_t CParameterListCtrl::GetPatchCount() const
{
    const CParameterArray* patches = GetArray();
    // A list without an array counts as empty, so GetPatchOfRow gives -1 for every row.
    return patches ? patches->GetSize() : 0;
}

int CParameterListCtrl::GetPatchOfRow(int row) const
{
    if (row < 0 || row >= GetItemCount())
        return -1;
    const LPARAM data = GetItemData(row);
    // Item data is the patch index that SetItems gave the row, and anything outside 0 to count-1
    // is the End of Line row. For example, with 3 patches the rows hold 0, 1, 2 and 3, and data 3
    // gives -1.
    return data >= 0 && static_cast<size_t>(data) < GetPatchCount() ? static_cast<int>(data) : -1;
}

int CParameterListCtrl::GetFirstSelectedRow() const
{
    // Scans from the top and gives -1 when no row is selected.
    for (int row = 0; row < GetItemCount(); ++row)
        if (GetItemState(row, LVIS_SELECTED))
            return row;
    return -1;
}

int CParameterListCtrl::GetLastSelectedRow() const
{
    // Scans from the bottom, so the first hit is the lowest selected row.
    for (int row = GetItemCount() - 1; row >= 0; --row)
        if (GetItemState(row, LVIS_SELECTED))
            return row;
    return -1;
}

std::vector<int> CParameterListCtrl::GetSelection() const
{
    std::vector<int> selection;
    // Rows are walked in display order, so after a sort the result follows the sorted rows rather
    // than the patch numbers. A selected End of Line row is left out.
    for (int row = 0; row < GetItemCount(); ++row)
        if (GetItemState(row, LVIS_SELECTED))
        {
            const int patch = GetPatchOfRow(row);
            if (patch >= 0)
                selection.push_back(patch);
        }
    return selection;
}

bool CParameterListCtrl::IsEndOfLineFirstSelected() const
{
    const int row = GetFirstSelectedRow();
    // The row check keeps "nothing selected" apart, since GetPatchOfRow(-1) also gives -1.
    return row >= 0 && GetPatchOfRow(row) < 0;
}

size_t CParameterListCtrl::GetInsertPosition() const
{
    // With nothing selected, or with End of Line topmost, the patch is -1 and the position is the
    // count, which appends. A topmost selected row showing patch 4 inserts at 4.
    const int patch = GetPatchOfRow(GetFirstSelectedRow());
    return patch < 0 ? GetPatchCount() : static_cast<size_t>(patch);
}

void CParameterListCtrl::SetItems()
{
    // A list that shows no patches (its view holds no user patches) has no "End of Line" row
    // either: there is nothing to select and nowhere to insert.
    if (!GetArray())
        return;
    // Rows are inserted in patch order with item data equal to the row, so with End of Line on,
    // the last row's data equals the patch count.
    const int count = static_cast<int>(GetPatchCount()) + (m_endOfLine ? 1 : 0);
    for (int row = 0; row < count; ++row)
        InsertItem(row, row);
}

int CParameterListCtrl::ColumnWidthFor(const std::string& text) const
{
    return ColumnWidthFor(std::vector<std::string>{text});
}

int CParameterListCtrl::ColumnWidthFor(const std::vector<std::string>& texts) const
{
    // Measures with the list's own font selected into a client DC, so the widths match what the
    // cells draw.
    CClientDC dc(const_cast<CParameterListCtrl*>(this));
    dc.SelectObject(GetFont());
    int widest = 0;
    for (const std::string& text : texts)
        widest = std::max(widest, dc.GetTextExtent(text).cx);
    // The cells leave a space's width on either side of their text, and the grid takes a pixel.
    return widest + 2 * dc.GetTextExtent(" ").cx + 1;
}

void CParameterListCtrl::KeepDefaultWidths(const std::string& widths) const
{
    // Stored for the starts to come once the window has painted: on a first start the settings
    // file, its folder and the flushes of a safe write are nothing its first picture needs.
    const std::string section = GetWidthSection();
    const std::string entry = GetWidthEntry();
    // Captured by value because the write may run after this method has returned. It writes only
    // if the entry is still empty at that time, so widths stored meanwhile are kept.
    auto keep = [section, entry, widths] {
        if (GetProfileString(section, entry, "").empty())
            WriteProfileString(section, entry, widths);
    };
    // Without an application object the write happens at once.
    if (CWinApp* application = AfxGetApp())
        application->DeferUntilIdle(std::move(keep));
    else
        keep();
}

void CParameterListCtrl::InsertColumns()
{
    const std::vector<SColumn>& columns = GetColumns();
    for (size_t i = 0; i < columns.size(); ++i)
    {
        LVCOLUMNA column;
        // The alignment bits of the editing record pick the header format: 1 is right, 2 is
        // centre, and anything else is left.
        const uint32_t align = columns[i].record.flags & GP::ELVC_ALIGN_MASK;
        column.fmt = align == 1 ? LVCFMT_RIGHT : align == 2 ? LVCFMT_CENTER : LVCFMT_LEFT;
        column.text = CLibrarianData::InMessageLanguage(columns[i].title, columns[i].japaneseTitle);
        InsertColumn(static_cast<int>(i), column, columns[i].record);
    }
    // Until the user has set widths of their own, every column shows a whole name or a short memo.
    std::string widths = GetProfileString(GetWidthSection(), GetWidthEntry(), "");
    if (widths.empty())
    {
        widths = GetDefaultWidths();
        KeepDefaultWidths(widths);
    }
    // The stored string and the default one go through the same width store, keyed by the same
    // section and entry as the profile.
    GP::CColumnWidthStore(*this, GetWidthSection(), GetWidthEntry()).Apply(widths);
}

void CParameterListCtrl::Rebuild(bool gridLines)
{
    // Scroll position, focus and current column are read before everything is deleted, because
    // they go away with the rows and columns.
    const int top = GetTopIndex();
    const int focused = GetFocusedItem();
    const int current = GetCurrentColumn();
    SetRedraw(FALSE);
    DeleteAllItems();
    // Columns are removed from the last one, so the indices still to be deleted stay valid.
    while (GetColumnCount() > 0)
        DeleteColumn(GetColumnCount() - 1);
    SetGridLines(gridLines);
    GP::CFontEx& font = CLibrarianData::GetInstance().GetListFont();
    // A null list font is passed as nullptr rather than as an empty font object.
    SetFont(font.IsNull() ? nullptr : &font);
    InsertColumns();
    SetItems();
    SetRedraw(TRUE);
    // The old top row is clamped to the new row count, and is 0 when the list has no rows.
    ScrollItemToTop(std::min(top, std::max(GetItemCount() - 1, 0)));
    if (focused >= 0 && GetItemCount() > 0)
        SetItemState(std::min(focused, GetItemCount() - 1), LVIS_FOCUSED, LVIS_FOCUSED);
    if (current >= 0 && current < GetColumnCount())
        SetCurrentColumn(current);
    // SetItems brings the rows back in patch order, so an active sort has to be applied again.
    if (m_sortType >= 0)
        SortRows();
}

void CParameterListCtrl::Refresh(bool reselect, int count)
{
    const int top = GetTopIndex();
    const int focused = GetFocusedItem();
    const int current = GetCurrentColumn();

    // The selection is remembered as patch indices, not rows, because the rows are recreated in
    // patch order and may then be resorted.
    std::set<int> marks;
    if (reselect && count > 0)
    {
        const int first = GetPatchOfRow(GetFirstSelectedRow());
        // The range starts at the topmost selected row's patch, or at the count when End of Line
        // is topmost or nothing is selected. For example, after pasting 3 patches at patch 5,
        // patches 5, 6 and 7 are marked.
        const int from = first >= 0 ? first : static_cast<int>(GetPatchCount());
        // The patches as they will be after the rebuild: only those still in the list.
        for (int patch = from; patch < from + count; ++patch)
            marks.insert(patch);
    }
    else if (reselect)
    {
        const std::vector<int> selection = GetSelection();
        marks.insert(selection.begin(), selection.end());
    }

    SetRedraw(FALSE);
    DeleteAllItems();
    // The horizontal position stays: only the rows are made anew.
    SetItems();
    ScrollItemToTop(std::min(top, std::max(GetItemCount() - 1, 0)));
    if (focused >= 0 && GetItemCount() > 0)
        SetItemState(std::min(focused, GetItemCount() - 1), LVIS_FOCUSED, LVIS_FOCUSED);
    if (current >= 0)
        SetCurrentColumn(current);
    // Marks are set before the sort, and SortRows carries each row's selected and focused state
    // with it.
    for (int row = 0; row < GetItemCount(); ++row)
    {
        const int patch = GetPatchOfRow(row);
        if (patch >= 0 && marks.count(patch))
            SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
    if (m_sortType >= 0)
        SortRows();
    SetRedraw(TRUE);
}

void CParameterListCtrl::SelectAll()
{
    for (int row = 0; row < GetItemCount(); ++row)
    {
        // Every patch row is selected and the End of Line row is deselected; a state is written
        // only where it differs.
        const UINT wanted = GetPatchOfRow(row) >= 0 ? LVIS_SELECTED : 0;
        if (GetItemState(row, LVIS_SELECTED) != wanted)
            SetItemState(row, wanted, LVIS_SELECTED);
    }
}

void CParameterListCtrl::SelectPatches(const std::vector<int>& patches)
{
    // A set is used for the lookups, so duplicates and indices that no row shows have no effect.
    const std::set<int> wanted(patches.begin(), patches.end());
    int first = -1;
    for (int row = 0; row < GetItemCount(); ++row)
    {
        const int patch = GetPatchOfRow(row);
        const bool selected = patch >= 0 && wanted.count(patch) > 0;
        // The first match in display order becomes the focused, visible row.
        if (selected && first < 0)
            first = row;
        const UINT state = selected ? LVIS_SELECTED : 0;
        if (GetItemState(row, LVIS_SELECTED) != state)
            SetItemState(row, state, LVIS_SELECTED);
    }
    // When no wanted patch is shown, the selection is cleared and focus and scroll stay as they
    // were.
    if (first < 0)
        return;
    SetItemState(first, LVIS_FOCUSED, LVIS_FOCUSED);
    SetSelectionMark(first);
    EnsureVisible(first);
}

void CParameterListCtrl::SortByColumn(int column)
{
    const std::vector<SColumn>& columns = GetColumns();
    // A column index outside the column list changes nothing.
    if (column < 0 || static_cast<size_t>(column) >= columns.size())
        return;
    const int type = columns[static_cast<size_t>(column)].type;
    // A new sort type starts ascending, and the same type again flips the direction. For example,
    // clicking Memo1 twice sorts it descending.
    m_ascending = type != m_sortType ? true : !m_ascending;
    m_sortType = type;
    SortRows();
}

void CParameterListCtrl::Resort()
{
    if (m_sortType >= 0)
        SortRows();
}

void CParameterListCtrl::SortRows()
{
    // Without an array there are no patch rows to order.
    const CParameterArray* patches = GetArray();
    if (!patches)
        return;
    struct SRow
    {
        LPARAM data;
        UINT state;
    };
    std::vector<SRow> rows;
    rows.reserve(static_cast<size_t>(GetItemCount()));
    for (int row = 0; row < GetItemCount(); ++row)
        rows.push_back({GetItemData(row), GetItemState(row, LVIS_SELECTED | LVIS_FOCUSED)});
    const size_t count = patches->GetSize();
    const int type = m_sortType;
    const int sign = m_ascending ? 1 : -1;
    // The rows go by position first, so that equal keys keep the list's order. The "End of Line"
    // row stands for the end of the list and stays last whatever the column.
    std::sort(rows.begin(), rows.end(), [](const SRow& a, const SRow& b) { return a.data < b.data; });
    std::stable_sort(rows.begin(), rows.end(), [&](const SRow& a, const SRow& b) {
        const bool aPatch = a.data >= 0 && static_cast<size_t>(a.data) < count;
        const bool bPatch = b.data >= 0 && static_cast<size_t>(b.data) < count;
        // A row whose data names no patch (End of Line) sorts after every patch whatever the sign,
        // so a descending sort still keeps it last.
        if (!aPatch || !bPatch)
            return aPatch && !bPatch;
        const CParameter& left = (*patches)[static_cast<size_t>(a.data)];
        const CParameter& right = (*patches)[static_cast<size_t>(b.data)];
        // The sign turns Compare's order around for a descending sort, and Compare also receives
        // the two patch indices.
        return sign * left.Compare(type, right, static_cast<uint32_t>(a.data), static_cast<uint32_t>(b.data), false) < 0;
    });
    // The top row is kept and clamped as in Rebuild.
    const int top = GetTopIndex();
    SetRedraw(FALSE);
    DeleteAllItems();
    for (size_t i = 0; i < rows.size(); ++i)
        InsertItem(static_cast<int>(i), rows[i].data);
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].state)
            SetItemState(static_cast<int>(i), rows[i].state, LVIS_SELECTED | LVIS_FOCUSED);
    ScrollItemToTop(std::min(top, std::max(GetItemCount() - 1, 0)));
    SetRedraw(TRUE);
}

std::string CParameterListCtrl::GetDispText(int item, int subItem) const
{
    const std::vector<SColumn>& columns = GetColumns();
    // A sub-item outside the column list shows no text.
    if (subItem < 0 || static_cast<size_t>(subItem) >= columns.size())
        return std::string();
    const int type = columns[static_cast<size_t>(subItem)].type;
    const int patch = GetPatchOfRow(item);
    // The End of Line row shows its label, in the message language, only in the number column.
    if (patch < 0)
        return type == kNumberType && item >= 0 && item < GetItemCount()
                   ? CLibrarianData::InMessageLanguage(kEndOfLine, "末尾")
                   : std::string();
    // GetArray is non-null here, since GetPatchOfRow gives a non-negative patch only when the
    // count is above zero.
    const CParameter& parameter = (*GetArray())[static_cast<size_t>(patch)];
    char number[32];
    switch (type)
    {
    case kNumberType:
        // File lists number patches from 1, while lists without End of Line show bank-number pairs
        // in groups of 32. For example, patch 40 shows 2-9.
        if (m_endOfLine)
            std::snprintf(number, sizeof number, "%d", patch + 1);
        else
            std::snprintf(number, sizeof number, "%d-%d", patch / 32 + 1, patch % 32 + 1);
        return number;
    case kNameType:
    {
        // A parameter that is not a CPatch shows an empty name.
        const auto* named = dynamic_cast<const CPatch*>(&parameter);
        std::string name = named ? named->GetName() : std::string();
        // Bytes below 32 are shown as spaces.
        for (char& c : name)
            if (static_cast<unsigned char>(c) < 32)
                c = ' ';
        return name;
    }
    // Memo columns 1 to 4 read text slots 0 to 3.
    default: return parameter.GetText(type - 1);
    }
}

void CParameterListCtrl::StoreText(CParameter& patch, int type, const std::string& text)
{
    // Only types 1 to kTextCount are texts and are stored in slot type-1; any other type is
    // dropped here.
    if (type >= 1 && type <= CParameter::kTextCount)
        patch.SetText(type - 1, text);
}

void CParameterListCtrl::SetCellValue(int row, int column, const GP::CCellValue& value)
{
    const int patch = GetPatchOfRow(row);
    const std::vector<SColumn>& columns = GetColumns();
    // The End of Line row, or a column outside the list, stores nothing and takes no undo step.
    if (patch < 0 || column < 0 || static_cast<size_t>(column) >= columns.size())
        return;
    // One undo step for the whole change, taken before its first value is stored.
    if (!m_undoTaken)
    {
        m_undoTaken = true;
        if (m_hooks.beforeEdit)
            m_hooks.beforeEdit();
    }
    // The column's type, not its position, picks where the text goes.
    StoreText((*GetArray())[static_cast<size_t>(patch)], columns[static_cast<size_t>(column)].type, value.text);
}

bool CParameterListCtrl::BeginEdit(int row, int column)
{
    // The End of Line row cannot be edited. A negative row is passed on to the base class.
    if (row >= 0 && GetPatchOfRow(row) < 0)
        return false;
    // Each edit starts without an undo step, so its first stored value takes one.
    m_undoTaken = false;
    return GP::CEditListCtrl::BeginEdit(row, column);
}

bool CParameterListCtrl::EndEdit(bool commit)
{
    // When the base class refuses, nothing here changes, m_undoTaken included.
    if (!GP::CEditListCtrl::EndEdit(commit))
        return false;
    // Only a committed edit that stored a value resorts and reports. A cancelled edit, or one that
    // stored nothing, does neither.
    if (commit && m_undoTaken)
    {
        Resort();
        if (m_hooks.afterEdit)
            m_hooks.afterEdit();
    }
    m_undoTaken = false;
    return true;
}

bool CParameterListCtrl::ReplaceString(int column)
{
    // A replacement is an edit of every selected row: one undo step, then sorted and marked
    // modified as an in-place edit is.
    m_undoTaken = false;
    m_replacing = true;
    const bool written = GP::CEditListCtrl::ReplaceString(column);
    m_replacing = false;
    // Resorts and reports only when some row was written and a value was stored.
    if (written && m_undoTaken)
    {
        Resort();
        if (m_hooks.afterEdit)
            m_hooks.afterEdit();
    }
    m_undoTaken = false;
    return written;
}

void CParameterListCtrl::OnColumnClick(int column)
{
    // An open edit is cancelled before sorting, because the sort deletes and reinserts every row.
    if (IsEditing())
        EndEdit(false);
    SortByColumn(column);
}

void CParameterListCtrl::TellScrolled()
{
    if (m_hooks.scrolled)
        m_hooks.scrolled();
}

void CParameterListCtrl::OnVScroll()
{
    GP::CEditListCtrl::OnVScroll();
    // Reported after the base class has scrolled, so the view sees the new top row.
    TellScrolled();
}

BOOL CParameterListCtrl::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    const BOOL result = GP::CEditListCtrl::OnMouseWheel(flags, delta, point);
    TellScrolled();
    return result;
}

void CParameterListCtrl::OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags)
{
    // Plain keys reach the focused list before the menu's keys: Delete is the menu's here.
    if (virtualKey == VK_DELETE && !IsEditing() && m_hooks.deletePressed)
        return m_hooks.deletePressed();
    GP::CEditListCtrl::OnKeyDown(virtualKey, repeatCount, flags);
    // Only the navigation keys can move the top row, so only they report a scroll.
    switch (virtualKey)
    {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    case VK_DOWN: TellScrolled(); break;
    default: break;
    }
}

void CParameterListCtrl::OnLButtonDblClk(UINT flags, CPoint point)
{
    int row = -1;
    int column = -1;
    // Sends only in user mode and only for a patch row; the base class handles the click in every
    // case.
    if (CLibrarianData::GetInstance().IsUserMode() && HitTestCell(point, row, column))
    {
        const int patch = GetPatchOfRow(row);
        if (patch >= 0 && m_hooks.sendPatch)
            m_hooks.sendPatch(patch);
    }
    GP::CEditListCtrl::OnLButtonDblClk(flags, point);
}

void CParameterListCtrl::OnRButtonDown(UINT flags, CPoint point)
{
    int row = -1;
    int column = -1;
    // A right-click on the End of Line row is dropped, without reaching the base class.
    if (HitTestCell(point, row, column) && GetPatchOfRow(row) < 0)
        return;
    GP::CEditListCtrl::OnRButtonDown(flags, point);
}

CParameterArray& CPatchListCtrl::GetClipboard() const { return CLibrarianData::GetInstance().GetClipboard(); }

const std::vector<CParameterListCtrl::SColumn>& CPatchListCtrl::GetColumns() const
{
    // Built once and shared by every instance: number is type 0, the name is 5 and the memos are 1
    // to 4.
    static const std::vector<SColumn> columns = [] {
        SELVColumn number;
        number.flags = 0x1141;
        number.maximum = 127.0;
        number.digit = 2;
        SELVColumn text;
        text.flags = GP::ELVC_EDITABLE | GP::ELVC_EDITBOX;
        text.minimum = -1.0;
        text.maximum = -1.0;
        text.digit = -1;
        text.precision = -1;
        text.realFormatFlags = static_cast<uint32_t>(-1);
        return std::vector<SColumn>{
            {"Number", "番号", 0, number},   {"PatchName    ", "パッチ名", 5, text}, {"Memo1", "メモ1", 1, text},
            {"Memo2", "メモ2", 2, text},     {"Memo3", "メモ3", 3, text},           {"Memo4", "メモ4", 4, text},
        };
    }();
    return columns;
}

void CPatchListCtrl::StoreText(CParameter& patch, int type, const std::string& text)
{
    // The name column goes to the patch name; a parameter that is not a CPatch takes no name.
    if (type == CPatch::kNameColumn)
    {
        if (auto* named = dynamic_cast<CPatch*>(&patch))
            named->SetName(text);
        return;
    }
    CParameterListCtrl::StoreText(patch, type, text);
}

std::string CPatchListCtrl::GetDefaultWidths() const
{
    // Names are printable ASCII: the widest of those characters, twelve times (a first start lays
    // out its lists with these before its first picture). The characters' advances pick it, and
    // only its name is laid out as text.
    char widest = 'W';
    {
        CClientDC dc(const_cast<CPatchListCtrl*>(this));
        dc.SelectObject(GetFont());
        // One advance for each character from space to '~', which is 95 values.
        int advances[127 - ' '] = {};
        // If the widths cannot be read, 'W' stays as the widest character.
        if (dc.GetCharWidth(' ', 126, advances))
            widest = static_cast<char>(' ' + (std::max_element(std::begin(advances), std::end(advances)) - advances));
    }
    // Never less than 110 pixels; otherwise kNameLength of the widest character plus margins.
    const int nameWidth = std::max(110, ColumnWidthFor(std::string(CPatch::kNameLength, widest)));
    // In column order: number 84, name, then the four memos at 130 each.
    return "84," + std::to_string(nameWidth) + ",130,130,130,130";
}
