/*
 * Implements the panel tree: lookup by dotted path, reading a panel's attributes, creating its
 * children, drawing, routing input, opening and closing by condition, and moving. A panel's
 * LoadAttributes runs before Create, and Create builds child panels before child controls. After
 * that, value changes reach UpdateFromValue and OnValuesChanged, which keep m_open in step with
 * the parent and the condition. Root panels add the window position, the close value, key routing
 * to the focused view, and the ending of focus and capture. Node panels hand capture, coordinate
 * conversion and invalidation up to their parent.
 */
#include "ui/panels/CVeyPanel.h"

#include "model/CVeyAddress.h"
#include "model/CVeyBufferManager.h"
#include "model/CVeyExpression.h"
#include "model/CVeyResourceManager.h"
#include "toolkit/gt/NumberText.h"
#include "toolkit/gt/TraceTextOut.h"
#include "ui/controls/CVeyStateBitmap.h"

CVeyPanel::~CVeyPanel() = default;

bool CVeyPanel::FindControl(const std::string& path, CVeyControl*& control)
{
    std::string rest;
    if (!MatchPathPrefix(path, m_name, rest))
        return false;
    // Only a direct child control whose name equals the remainder matches here. Deeper names are
    // passed on with the remainder to each child panel in declaration order, and the first match
    // wins.
    for (const auto& child : m_childControls)
        if (child->GetName() == rest)
        {
            control = child.get();
            return true;
        }
    for (const auto& child : m_childPanels)
        if (child->FindControl(rest, control))
            return true;
    return false;
}

bool CVeyPanel::FindPanel(const std::string& path, CVeyPanel*& panel)
{
    std::string rest;
    if (!MatchPathPrefix(path, m_name, rest))
        return false;
    // An empty remainder means the path names this panel itself.
    if (rest.empty())
    {
        panel = this;
        return true;
    }
    for (const auto& child : m_childPanels)
        if (child->FindPanel(rest, panel))
            return true;
    return false;
}

bool CVeyPanel::LoadAttributes(CAttributes& attributes)
{
    if (!CVeyView::LoadAttributes(attributes))
        return false;
    return CVeyAttributeReader()
        .Resource("bitmapRef", m_bitmap, CVeyResourceManager::GetInstance().GetBitmaps(),
                  Detail("Unable to find bitmap for panel."))
        .Take("openCondition",
              [this](const std::string& value) {
                  m_openCondition = value;
                  // The condition is evaluated as soon as it is read, so a condition that cannot
                  // be interpreted fails the load. On failure the error is reported together with
                  // the attribute text.
                  if (CVeyExpression::EvaluateLenient(m_openCondition, m_valueRefs, m_conditionResult))
                      return true;
                  ReportErrorWithDetail("Unable to interpret open condition for panel.", value);
                  return false;
              })
        .Flag("reverseHandleMouse", m_reverseMouse, Says("Panel %s reverseHandleMouse is invalid. : %s\n"))
        .Read(attributes);
}

bool CVeyPanel::CreateChildren()
{
    // The first child that fails stops creation, and the children after it are not created. They
    // stay owned all the same.
    for (const auto& child : m_childPanels)
        if (!child->Create(this))
        {
            GetTraceTextOut().Printf("Unable to create child panel %s.\n", child->GetName().c_str());
            return false;
        }
    for (const auto& child : m_childControls)
        if (!child->Create(this))
        {
            GetTraceTextOut().Printf("Unable to create child control %s.\n", child->GetName().c_str());
            return false;
        }
    return true;
}

void CVeyPanel::Draw(const UL::CDrawInfo& info)
{
    if (!m_open || !info.IsVisible(m_rect))
        return;
    // The background goes first, so children paint over it.
    if (m_bitmap)
        m_bitmap->DrawState(info, m_rect.TopLeft(), 0);
    // Child panels are called without an open check because each one checks its own m_open.
    // Controls are checked here.
    for (const auto& child : m_childPanels)
        child->Draw(info);
    for (const auto& child : m_childControls)
        if (child->IsOpen())
            child->Draw(info);
}

bool CVeyPanel::PaintsOpaquely(const CRect& area) const
{
    const auto contains = [&area](const CRect& r) {
        return r.left <= area.left && r.top <= area.top && r.right >= area.right && r.bottom >= area.bottom;
    };
    CRect background;
    // All five tests must hold. For example, with rect (0,0,100,100), an opaque rect of
    // (0,0,100,80) and area (10,10,50,90), the result is false because 90 exceeds 80.
    return m_open && m_bitmap && !area.IsRectEmpty() && contains(m_rect) &&
           m_bitmap->GetOpaqueStateRect(m_rect.TopLeft(), 0, background) && contains(background);
}

bool CVeyPanel::AcceptsPoint(const CPoint& point) const
{
    // While capturing, a point outside the rectangle still reaches the panel, so drags keep going
    // after leaving it.
    return m_capture || m_rect.PtInRect(point);
}

bool CVeyPanel::OnMouse(UL::CMouseInfo& info)
{
    if (!m_open || !AcceptsPoint(info.GetPoint()))
        return false;
    // The reversed order tries child panels first and then controls, both in declaration order.
    if (m_reverseMouse)
    {
        for (const auto& child : m_childPanels)
            if (child->OnMouse(info))
                return true;
        for (const auto& child : m_childControls)
            if (child->IsOpen() && child->OnMouse(info))
                return true;
        return false;
    }
    // The default order is the reverse of drawing: controls, which are drawn last, are tried
    // first, from the last declared to the first. Child panels come after them.
    for (auto it = m_childControls.rbegin(); it != m_childControls.rend(); ++it)
        if ((*it)->IsOpen() && (*it)->OnMouse(info))
            return true;
    for (auto it = m_childPanels.rbegin(); it != m_childPanels.rend(); ++it)
        if ((*it)->OnMouse(info))
            return true;
    return false;
}

bool CVeyPanel::OnMouseWheel(UL::CWheelInfo& info)
{
    if (!m_open || !AcceptsPoint(info.GetPoint()))
        return false;
    // The wheel always goes to panels first and then controls, in declaration order, whatever the
    // reverse flag says.
    for (const auto& child : m_childPanels)
        if (child->OnMouseWheel(info))
            return true;
    for (const auto& child : m_childControls)
        if (child->IsOpen() && child->OnMouseWheel(info))
            return true;
    return false;
}

bool CVeyPanel::OnLocatedEvent(CVeyLocatedEvent& event)
{
    if (!m_open || !AcceptsPoint(event.GetPoint()))
        return false;
    for (const auto& child : m_childPanels)
        if (child->OnLocatedEvent(event))
            return true;
    for (const auto& child : m_childControls)
        if (child->IsOpen() && child->OnLocatedEvent(event))
            return true;
    return false;
}

bool CVeyPanel::OnTimer(const GT::CTimerInfo& info)
{
    if (!m_open)
        return false;
    for (const auto& child : m_childPanels)
        if (child->OnTimer(info))
            return true;
    for (const auto& child : m_childControls)
        if (child->IsOpen() && child->OnTimer(info))
            return true;
    return false;
}

bool CVeyPanel::OnValuesChanged(const std::vector<CVeyValue*>& changes)
{
    bool reacted = CVeyView::OnValuesChanged(changes);
    const CVeyView* parent = GetParent();
    // A panel is open only if its parent is open (or it has none) and its condition result is
    // nonzero. A result of 0 closes it even under an open parent.
    const bool shouldOpen = (!parent || parent->IsOpen()) && m_conditionResult != 0;
    if (shouldOpen != m_open)
    {
        SetOpen(shouldOpen);
        // Children follow at once: a closing panel closes them, an opening one lets each take its
        // own state from its condition and its values. A refresh takes in every change, so the
        // children of a panel that has just opened are not handed the list again.
        for (const auto& child : m_childPanels)
            child->Refresh();
        for (const auto& child : m_childControls)
            child->Refresh();
        // A change of open state counts as a reaction on its own. Children were refreshed instead
        // of being handed the list.
        return true;
    }
    if (m_open)
    {
        for (const auto& child : m_childPanels)
            reacted = child->OnValuesChanged(changes) || reacted;
        for (const auto& child : m_childControls)
            reacted = child->OnValuesChanged(changes) || reacted;
    }
    return reacted;
}

bool CVeyPanel::Open()
{
    // The bitmap is held only after the view has opened, and on Close it is dropped after the view
    // has closed.
    CVeyView::Open();
    // The background is read while some panel showing it is open.
    m_bitmap.Hold();
    return true;
}

bool CVeyPanel::Close()
{
    CVeyView::Close();
    m_bitmap.Drop();
    return true;
}

void CVeyPanel::UpdateFromValue()
{
    int32_t result = 0;
    // A condition that cannot be evaluated now (a value gone) keeps the panel closed.
    m_conditionResult = CVeyExpression::EvaluateStrict(m_openCondition, m_valueRefs, result) ? result : 0;
}

void CVeyPanel::SetRect(const RECT& rect)
{
    // The offsets are taken before the base SetRect replaces m_rect. For example, moving left from
    // 10 to 30 gives dx 20, so a child at left 15 moves to 35.
    const int32_t dx = rect.left - m_rect.left;
    const int32_t dy = rect.top - m_rect.top;
    CVeyView::SetRect(rect);
    for (const auto& child : m_childPanels)
    {
        CRect moved = child->GetRect();
        moved.OffsetRect(dx, dy);
        child->SetRect(moved);
    }
    for (const auto& child : m_childControls)
    {
        CRect moved = child->GetRect();
        moved.OffsetRect(dx, dy);
        child->SetRect(moved);
    }
}

void CVeyPanel::DumpAttributes(GT::ATextOut& out) const
{
    // The indent is raised and lowered by the same amount, so nested dumps line up and the level
    // comes back balanced.
    out.Indent(4);
    CVeyView::DumpAttributes(out);
    if (m_bitmap)
        out.Printf("bitmap=%s, ", m_bitmap->GetName().c_str());
    out.Printf("openCondition=%s\n", m_openCondition.c_str());
    out.Printf("<!--child panels-->\n");
    for (const auto& child : m_childPanels)
        child->DumpAttributes(out);
    out.Printf("<!--child controls-->\n");
    for (const auto& child : m_childControls)
        child->DumpAttributes(out);
    out.Indent(-4);
}

void CVeyPanel::DumpNames(GT::ATextOut& out) const
{
    out.Indent(4);
    CVeyView::DumpNames(out);
    for (const auto& child : m_childPanels)
        child->DumpNames(out);
    for (const auto& child : m_childControls)
        child->DumpNames(out);
    out.Indent(-4);
}

CVeyPanel* CVeyPanel::AddChildPanel(std::unique_ptr<CVeyPanel> panel)
{
    // The returned pointer stays valid while the vector grows, because only the unique_ptr moves
    // and not the panel.
    m_childPanels.push_back(std::move(panel));
    return m_childPanels.back().get();
}

CVeyControl* CVeyPanel::AddChildControl(std::unique_ptr<CVeyControl> control)
{
    m_childControls.push_back(std::move(control));
    return m_childControls.back().get();
}

// CVeyRootPanel

bool CVeyRootPanel::LoadAttributes(CAttributes& attributes)
{
    if (!CVeyPanel::LoadAttributes(attributes))
        return false;
    // The position is seeded with the current value, so a missing attribute leaves it unchanged.
    GT::CPoint32 windowPosition{m_windowPosition.x, m_windowPosition.y};
    bool hasCloseValueRef = false;
    const bool read =
        CVeyAttributeReader()
            .Point("windowPosition", windowPosition, Detail("Window position is invalid for root panel."))
            .Take("closeValueRef",
                  [&hasCloseValueRef, take = TakeValueRef(&m_closeValueIndex)](const std::string& value) {
                      hasCloseValueRef = true;
                      return take(value);
                  })
            .Number("closeValue", m_closeValue, Detail("Close value is invalid for root panel."))
            .Flag("modal", m_modal, Detail("Modal is invalid for root panel."))
            .EscapedText("title", m_title)
            .Read(attributes);
    // The position is written back even when reading failed, so the fields read before the failure
    // keep their values.
    m_windowPosition = CPoint(windowPosition.x, windowPosition.y);
    if (!hasCloseValueRef)
        m_closeValueIndex = m_valueRefs.empty() ? -1 : 0;
    return read;
}

bool CVeyRootPanel::Create(CVeyView* parent)
{
    // The view is created first and then the children, and either failure is traced under the
    // root's name.
    if (!CVeyView::Create(parent) || !CreateChildren())
    {
        GetTraceTextOut().Printf("Unable to create root panel %s.\n", m_name.c_str());
        return false;
    }
    return true;
}

bool CVeyRootPanel::OnKey(const UL::KeyInfo& info)
{
    CVeyView* focused = CVeyViewPointers::GetInstance().focused;
    // With no focused view, or with this panel itself focused, the key is reported as not handled.
    if (!focused || focused == this)
        return false;
    return focused->OnKey(info);
}

void CVeyRootPanel::OnActivate(bool active)
{
    // Activation changes nothing; only deactivation removes the focus.
    if (!active)
        KillViewFocus();
}

void CVeyRootPanel::EndCapture()
{
    CVeyView* capturing = CVeyViewPointers::GetInstance().capturing;
    // Only a capturing view inside this panel's tree is told. A capture held under another root is
    // left alone.
    if (capturing && capturing->GetRootView() == this)
        capturing->OnCaptureLost();
}

void CVeyRootPanel::KillViewFocus()
{
    if (CVeyView* focused = CVeyViewPointers::GetInstance().focused)
        focused->SetFocus(false);
}

void CVeyRootPanel::WriteCloseValue()
{
    // A negative index or a missing value closes the panel directly instead of going through its
    // condition.
    CVeyValue* value = m_closeValueIndex >= 0 ? GetValue(m_closeValueIndex) : nullptr;
    if (!value)
    {
        SetOpen(false);
        return;
    }
    CVeyBufferManager& manager = CVeyBufferManager::GetInstance();
    // The value is set, flushed, then pushed to the views, and only then are the pending changes
    // cleared. This lets the open conditions see it and close the panel.
    manager.SetValue(value, m_closeValue);
    manager.Flush();
    manager.UpdateViews();
    manager.ClearChanges();
}

// CVeyNodePanel

void CVeyNodePanel::SetCapture(bool capture)
{
    // The parent chain takes the capture first, up to the root, and then this view.
    if (m_parent)
        m_parent->SetCapture(capture);
    CVeyView::SetCapture(capture);
}

CPoint& CVeyNodePanel::ClientToScreen(CPoint& out, const CPoint& point) const
{
    // With no parent there is nothing to convert by, so the point comes back unchanged.
    if (!m_parent)
        return out = point;
    return m_parent->ClientToScreen(out, point);
}

CPoint& CVeyNodePanel::ScreenToClient(CPoint& out, const CPoint& point) const
{
    if (!m_parent)
        return out = point;
    return m_parent->ScreenToClient(out, point);
}

bool CVeyNodePanel::Create(CVeyView* parent)
{
    if (!CVeyView::Create(parent))
    {
        GetTraceTextOut().Printf("Unable to create node panel %s.\n", m_name.c_str());
        return false;
    }
    // The parent is recorded only after the base Create succeeds. It stays set even if creating a
    // child fails afterwards.
    m_parent = parent;
    if (!CreateChildren())
    {
        GetTraceTextOut().Printf("Unable to create node panel %s.\n", m_name.c_str());
        return false;
    }
    return true;
}

void CVeyNodePanel::Invalidate(const CRect* rect)
{
    if (m_parent)
        m_parent->Invalidate(rect ? rect : &m_rect);
}

void CVeyNodePanel::Redraw(const CRect* rect)
{
    if (m_parent)
        m_parent->Redraw(rect ? rect : &m_rect);
}

std::unique_ptr<CVeyNodePanel> CVeyPanelFactory::CreateNodePanel()
{
    // By default node panels are plain CVeyNodePanel objects, while root panels are left to the
    // subclass.
    return std::make_unique<CVeyNodePanel>();
}
