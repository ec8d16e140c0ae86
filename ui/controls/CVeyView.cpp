/*
 * Implements the base behaviour shared by every script view and control: reading the name,
 * position and size attributes, resolving value references at creation and again when the values
 * their brackets read change, and keeping the focused, capturing and tip-bar views in the one
 * shared CVeyViewPointers. A view is loaded first with LoadAttributes, then created under its
 * parent, which moves its rectangle into the root's client coordinates and resolves its
 * references; OnValuesChanged and Refresh keep it in step afterwards. Controls own no window:
 * capture, point mapping, invalidation and redraw are passed to the parent, and a control without
 * a parent maps points unchanged and invalidates nothing. IVeySingleControl's helpers commit a new
 * index through the buffer manager.
 */
#include "ui/controls/CVeyView.h"

#include "model/CVeyBufferManager.h"
#include "model/CVeyValue.h"
#include "toolkit/gt/NumberText.h"
#include "toolkit/gt/Strings.h"
#include "toolkit/gt/TraceTextOut.h"
#include "ui/controls/CVeyStateBitmap.h"
#include "ui/controls/VeyTipBar.h"

#include <algorithm>

CVeyViewPointers& CVeyViewPointers::GetInstance()
{
    // Built on first use and shared by every view.
    static CVeyViewPointers pointers;
    return pointers;
}

void CVeyViewPointers::Forget(const CVeyView* view)
{
    // Each of the three pointers that names the view is cleared, so none is left pointing at it
    // once the destructor has run.
    if (focused == view)
        focused = nullptr;
    if (capturing == view)
        capturing = nullptr;
    if (tipBar == view)
        tipBar = nullptr;
}

CVeyView::~CVeyView()
{
    CVeyViewPointers::GetInstance().Forget(this);
}

void CVeyView::OnRefresh(const CPoint& screenPoint)
{
    // A capturing view keeps its cursor while the pointer is outside, so a drag that leaves the
    // view keeps it.
    if (m_capture)
        return;
    CPoint client;
    // m_rect is in client coordinates, so the screen point is mapped before the test.
    ScreenToClient(client, screenPoint);
    if (!m_rect.PtInRect(client))
        Restore();
}

void CVeyView::SetCapture(bool capture)
{
    m_capture = capture;
    CVeyViewPointers::GetInstance().capturing = capture ? this : nullptr;
}

namespace
{
// No screen comes near this many pixels. A view beyond it is a broken script: its window's picture
// alone would take gigabytes, and its edges could not even be added up in 32 bits.
constexpr int32_t kMostPixels = 8192;
}

bool CVeyView::LoadAttributes(CAttributes& attributes)
{
    GT::CPoint32 position;
    GT::CPoint32 size;
    CVeyAttributeReader reader;
    reader.EscapedText("name", m_name)
        .PointIn("position", position, -kMostPixels, kMostPixels, Detail("Position is invalid for view."))
        .PointIn("size", size, -kMostPixels, kMostPixels, Detail("Size is invalid for view."));
    if (!reader.Read(attributes))
        return false;
    // The bounds keep each edge within plus or minus 16384; position 8192 with size 8192 gives a
    // right edge of 16384.
    m_rect.SetRect(position.x, position.y, position.x + size.x, position.y + size.y);
    return true;
}

CVeyAttributeReader::FReport CVeyView::Detail(const char* message) const
{
    // The lambda keeps `this` and the message pointer, so both must outlive the reader that calls
    // it.
    return [this, message](const std::string& value) { ReportErrorWithDetail(message, value); };
}

CVeyAttributeReader::FReport CVeyView::Says(const char* format) const
{
    return [this, format](const std::string& value) {
        GetTraceTextOut().Printf(format, GetFullName().c_str(), value.c_str());
    };
}

CVeyAttributeReader::FReport CVeyView::Says(std::string format) const
{
    // This overload owns a copy of the format, so a temporary string may be passed.
    return [this, format = std::move(format)](const std::string& value) {
        GetTraceTextOut().Printf(format.c_str(), GetFullName().c_str(), value.c_str());
    };
}

bool CVeyView::Create(CVeyView* parent)
{
    // Loaded positions are relative to the parent: parent at (100, 50) and position (10, 10) give
    // a top-left of (110, 60).
    if (parent)
        m_rect.OffsetRect(parent->GetRect().left, parent->GetRect().top);
    if (!ResolveValueRefs())
    {
        ReportError("Unable to associate view.");
        return false;
    }
    return true;
}

// The defaults take no event and report false.
bool CVeyView::OnMouse(UL::CMouseInfo&) { return false; }
bool CVeyView::OnMouseWheel(UL::CWheelInfo&) { return false; }
bool CVeyView::OnKey(const UL::KeyInfo&) { return false; }
bool CVeyView::OnTimer(const GT::CTimerInfo&) { return false; }
bool CVeyView::OnLocatedEvent(CVeyLocatedEvent&) { return false; }
void CVeyView::OnCaptureLost() {}

bool CVeyView::ReresolveValueRef(CVeyValueRef& ref)
{
    // Copied before Resolve so a failed resolve can be undone, keeping the previous value and
    // dependencies.
    const CVeyValueRef previous = ref;
    if (ref.Resolve())
        return true;
    GetTraceTextOut().Printf("Unable to convert value reference name %s to value.\n", ref.GetName().c_str());
    ref = previous;
    return false;
}

bool CVeyView::OnValuesChanged(const std::vector<CVeyValue*>& changes)
{
    bool changed = false;
    // A reference whose bracket values changed is resolved again, since it may now name another
    // value; one whose own value changed only needs redrawing. Either marks the view changed.
    for (CVeyValueRef& ref : m_valueRefs)
    {
        if (ref.DependsOnAny(changes))
        {
            ReresolveValueRef(ref);
            changed = true;
        }
        else if (ref.GetValue() && std::find(changes.begin(), changes.end(), ref.GetValue()) != changes.end())
            changed = true;
    }
    // No reference touched: nothing is updated or invalidated.
    if (!changed)
        return false;
    UpdateFromValue();
    Invalidate(nullptr);
    return true;
}

bool CVeyView::Refresh()
{
    // A reference whose path names no value now keeps the value it had (see ReresolveValueRef).
    // One whose brackets read the same numbers as when it was resolved names the same value.
    for (CVeyValueRef& ref : m_valueRefs)
        if (!ref.IsCurrent())
            ReresolveValueRef(ref);
    UpdateFromValue();
    Invalidate(nullptr);
    // The empty change list lets overrides run their own part, such as CVeyControl following its
    // parent's open state.
    OnValuesChanged({});
    return true;
}

bool CVeyView::Open()
{
    m_open = true;
    return true;
}

bool CVeyView::Close()
{
    m_open = false;
    return true;
}

void CVeyView::UpdateFromValue() {}

void CVeyView::SetFocus(bool focus)
{
    CVeyViewPointers& pointers = CVeyViewPointers::GetInstance();
    if (focus)
    {
        // The old view is told through its own SetFocus(false), so its override sees the loss and
        // it clears its pointers before this view takes them.
        if (pointers.focused && pointers.focused != this)
            pointers.focused->SetFocus(false);
        pointers.focused = this;
        pointers.tipBar = this;
        return;
    }
    if (pointers.focused == this)
        pointers.focused = nullptr;
    // The tip bar is hidden only by the view that showed it last.
    if (pointers.tipBar == this)
    {
        pointers.tipBar = nullptr;
        VeyGetTipBar().Show(false);
    }
}

bool CVeyView::HasFocus() const
{
    return CVeyViewPointers::GetInstance().focused == this;
}

CVeyValueRef& CVeyView::GetValueRef(int32_t index)
{
    static CVeyValueRef none;
    // Example: -1 reads reference 0; index 3 with two references gives the empty one.
    if (index < 0)
        index = 0;
    if (static_cast<size_t>(index) >= m_valueRefs.size())
    {
        // The fallback is reset on each such call, so whatever a caller wrote into it does not
        // carry over; it stays valid only until the next out-of-range call.
        none = CVeyValueRef();
        return none;
    }
    return m_valueRefs[static_cast<size_t>(index)];
}

const CVeyValueRef& CVeyView::GetValueRef(int32_t index) const
{
    // The non-const version writes only the static fallback, never the view.
    return const_cast<CVeyView*>(this)->GetValueRef(index);
}

CVeyValue* CVeyView::GetValue(int32_t index) const
{
    return GetValueRef(index).GetValue();
}

void CVeyView::SetRect(const RECT& rect)
{
    m_rect = rect;
}

void CVeyView::ReportErrorWithDetail(const std::string& message, const std::string& detail) const
{
    GetTraceTextOut().Printf("%s : %s : %s\n", message.c_str(), GetFullName().c_str(), detail.c_str());
}

void CVeyView::ReportError(const std::string& message) const
{
    GetTraceTextOut().Printf("%s : %s\n", message.c_str(), GetFullName().c_str());
}

void CVeyView::DumpAttributes(GT::ATextOut& out) const
{
    out.Printf("%s, ", GetFullName().c_str());
    out.Printf("position=%d %d, ", m_rect.left, m_rect.top);
    out.Printf("size=%d %d, ", m_rect.Width(), m_rect.Height());
}

void CVeyView::DumpNames(GT::ATextOut& out) const
{
    out.Printf("%s\n", GetFullName().c_str());
}

std::string CVeyView::GetFullName() const
{
    std::string name = m_name;
    // Bounded by the depth of the panel tree; a cycle cannot be built through Create.
    for (const CVeyView* parent = GetParent(); parent; parent = parent->GetParent())
        name = parent->GetName() + "." + name;
    // Example: root "main", panel "mixer", control "gain" give "main.mixer.gain".
    return name;
}

CVeyView* CVeyView::GetRootView()
{
    CVeyView* view = this;
    while (CVeyView* parent = view->GetParent())
        view = parent;
    return view;
}

bool CVeyView::SetOpen(bool open)
{
    // Example: SetOpen(true) on an open view calls nothing and returns false.
    if (open == m_open)
        return false;
    if (open)
        Open();
    else
        Close();
    return true;
}

bool CVeyView::ResolveValueRefs()
{
    // The leading `::` picks the free function over this member, which would otherwise call
    // itself.
    return ::ResolveValueRefs(m_valueRefs);
}

// CVeyControl

void CVeyControl::SetCapture(bool capture)
{
    // The parent goes first so the root takes the window's mouse; the base call runs last, leaving
    // this control, not its parent, as the capturing pointer.
    if (m_parent)
        m_parent->SetCapture(capture);
    CVeyView::SetCapture(capture);
}

CPoint& CVeyControl::ClientToScreen(CPoint& out, const CPoint& point) const
{
    if (!m_parent)
        return out = point;
    return m_parent->ClientToScreen(out, point);
}

CPoint& CVeyControl::ScreenToClient(CPoint& out, const CPoint& point) const
{
    if (!m_parent)
        return out = point;
    return m_parent->ScreenToClient(out, point);
}

bool CVeyControl::LoadAttributes(CAttributes& attributes)
{
    if (!CVeyView::LoadAttributes(attributes))
        return false;
    // Runs after the base reader has taken its attributes; references are appended in list order,
    // so reference 0 is the first "valueRef".
    return CVeyAttributeReader().Take("valueRef", TakeValueRef()).Read(attributes);
}

CVeyAttributeReader::FReport CVeyView::SaysValueFirst(const char* format) const
{
    return [this, format](const std::string& value) {
        GetTraceTextOut().Printf(format, value.c_str(), GetFullName().c_str());
    };
}

CVeyAttributeReader::FTake CVeyView::TakeValueRef(int32_t* index)
{
    return [this, index](const std::string& path) {
        // The index is that of the reference just added: the third "valueRef" stores 2. The
        // pointer must still be valid when the reader runs.
        m_valueRefs.emplace_back(path);
        if (index)
            *index = GetValueRefCount() - 1;
        return true;
    };
}

bool CVeyControl::Create(CVeyView* parent)
{
    if (!CVeyView::Create(parent))
    {
        // m_parent is still null here, so the plain name is all GetFullName would give.
        GetTraceTextOut().Printf("Unable to create control %s.\n", m_name.c_str());
        return false;
    }
    // Set only after the base Create succeeds; a control that failed has no parent, so its
    // invalidations and redraws go nowhere.
    m_parent = parent;
    return true;
}

void CVeyControl::Invalidate(const CRect* rect)
{
    // m_rect is already in the root's client coordinates since Create, so the parent receives it
    // unchanged.
    if (m_parent)
        m_parent->Invalidate(rect ? rect : &m_rect);
}

void CVeyControl::Redraw(const CRect* rect)
{
    if (m_parent)
        m_parent->Redraw(rect ? rect : &m_rect);
}

bool CVeyControl::OnValuesChanged(const std::vector<CVeyValue*>& changes)
{
    const bool changed = CVeyView::OnValuesChanged(changes);
    // Both results are held in separate constants so SetOpen runs even when the values changed;
    // `||` on the calls themselves would skip it.
    const bool toggled = SetOpen(m_parent && m_parent->IsOpen());
    return changed || toggled;
}

void CVeyControl::ReportErrorWithDetail(const std::string& message, const std::string& detail) const
{
    GetTraceTextOut().Printf("%s : %s : %s : %s\n", message.c_str(), GetTypeName().c_str(), GetFullName().c_str(),
                             detail.c_str());
}

void CVeyControl::ReportError(const std::string& message) const
{
    GetTraceTextOut().Printf("%s : %s : %s\n", message.c_str(), GetTypeName().c_str(), GetFullName().c_str());
}

void CVeyControl::DumpAttributes(GT::ATextOut& out) const
{
    // Controls print four columns further in than their panel's line.
    out.Indent(4);
    CVeyView::DumpAttributes(out);
    out.Printf("\n");
    out.Indent(-4);
}

void CVeyControl::DumpNames(GT::ATextOut& out) const
{
    out.Indent(4);
    CVeyView::DumpNames(out);
    out.Indent(-4);
}

bool CVeyControl::HoldBitmap(CVeyBitmapRef& bitmap, const std::string& word) const
{
    // Hold returns true at once when already held, so a second call adds no reference.
    if (bitmap.Hold())
        return true;
    GetTraceTextOut().Printf("Unable to create bitmap for %s. : %s\n", word.c_str(), GetFullName().c_str());
    return false;
}

bool CVeyControl::RequireValueRef() const
{
    if (!m_valueRefs.empty())
        return true;
    ReportError("There is no value reference.");
    return false;
}

// IVeySingleControl

int32_t IVeySingleControl::CountValues(const CVeyValue* value)
{
    return value ? value->GetDefinition()->GetValueCount() : 0;
}

bool IVeySingleControl::CommitIndex(CVeyValue* value, int32_t index)
{
    // The same index commits nothing: no flush and no view update.
    if (!value || index == value->GetIndex())
        return false;
    CVeyBufferManager& manager = CVeyBufferManager::GetInstance();
    // ClearChanges comes last, after the views have been updated from this commit.
    manager.SetValueByIndex(value, index);
    manager.Flush();
    manager.UpdateViews();
    manager.ClearChanges();
    return true;
}
