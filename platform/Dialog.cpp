/*
 * Builds dialogs from templates kept in a process-wide map keyed by id, where templates in dialog
 * units become pixels the first time they are looked up. Create looks up a template, makes the
 * popup window, adds each control through CreateDialogControl, centres the window and then calls
 * OnInitDialog. DoModal picks and disables an owner and runs a CModalLoop until EndDialog, the
 * destructor or OnDestroy ends it. Every running loop is listed, so EndAll can end them innermost
 * first. A key filter on the dialog and its controls turns Enter and Escape into IDOK and IDCANCEL
 * clicks.
 */
#include "platform/Dialog.h"

#include "platform/Controls.h"
#include "platform/DialogUnits.h"
#include "platform/Gdi.h"
#include "platform/Messages_p.h"
#include "platform/WinApp.h"
#include "platform/Wnd_p.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <map>

namespace
{
struct CRegisteredTemplate
{
    CDialogTemplate dialogTemplate;
    bool inDialogUnits = false;   // not yet turned into pixels
};

// A function-local static, so the map exists whenever the first registration runs, whatever the
// order of static initialisation.
std::map<UINT, CRegisteredTemplate>& Templates()
{
    static std::map<UINT, CRegisteredTemplate> templates;
    return templates;
}
}

void RegisterDialogTemplate(UINT templateId, const CDialogTemplate& dialogTemplate)
{
    // operator[] overwrites an entry with the same id, which lets a later registration replace
    // one.
    Templates()[templateId] = CRegisteredTemplate{dialogTemplate, false};
}

void RegisterDialogTemplateInDialogUnits(UINT templateId, const CDialogTemplate& dialogTemplate)
{
    Templates()[templateId] = CRegisteredTemplate{dialogTemplate, true};
}

bool HasDialogTemplate(UINT templateId) { return Templates().count(templateId) != 0; }

const CDialogTemplate* FindDialogTemplate(UINT templateId)
{
    const auto it = Templates().find(templateId);
    if (it == Templates().end())
        return nullptr;
    CRegisteredTemplate& entry = it->second;
    // The conversion is done in place and the flag cleared, so a second lookup does not scale the
    // same numbers again.
    if (entry.inDialogUnits)
    {
        CDialogTemplate& mapped = entry.dialogTemplate;
        // The size is mapped as a rectangle from the origin, so its right and bottom become the
        // pixel width and height.
        RECT size{0, 0, mapped.width, mapped.height};
        MapDialogRect(nullptr, &size);
        mapped.width = size.right;
        mapped.height = size.bottom;
        for (CDialogItemTemplate& item : mapped.items)
            MapDialogRect(nullptr, &item.rect);
        entry.inDialogUnits = false;
    }
    return &entry.dialogTemplate;
}

// ---- CModalLoop ----

struct CModalLoop::Impl
{
    QPointer<QEventLoop> loop;
    bool ended = false;
    int result = 0;
};

namespace
{
std::vector<CModalLoop*>& RunningLoops()
{
    static std::vector<CModalLoop*> loops;
    return loops;
}
}

CModalLoop::CModalLoop() : d(std::make_unique<Impl>()) {}

// If the object goes while its Run is still inside exec, the nested loop is told to exit with the
// stored result.
CModalLoop::~CModalLoop()
{
    if (d->loop)
        d->loop->exit(d->result);
}

int CModalLoop::Run()
{
    // After an End, or without an application object, Run returns the stored result without
    // entering a loop.
    if (d->ended || !QCoreApplication::instance())
        return d->result;
    PlatformDetail::EndIfTerminationRequested();
    QEventLoop loop;
    d->loop = &loop;
    // Listed so EndAll can find it; after exec it is removed by value, because nested loops need
    // not finish in the order they started.
    RunningLoops().push_back(this);
    loop.exec(QEventLoop::DialogExec);
    auto& loops = RunningLoops();
    loops.erase(std::remove(loops.begin(), loops.end(), this), loops.end());
    d->loop = nullptr;
    return d->result;
}

void CModalLoop::End(int result)
{
    // Only the first End counts; later results are ignored.
    if (d->ended)
        return;
    d->ended = true;
    d->result = result;
    if (d->loop)
        d->loop->exit(result);
}

// False before Run has set the loop, and from End onwards.
bool CModalLoop::IsRunning() const { return d->loop && !d->ended; }

int CModalLoop::EndAll(int result)
{
    int ended = 0;
    const std::vector<CModalLoop*> loops = RunningLoops();
    // Walking backwards ends the most recently started, innermost loop first.
    for (auto it = loops.rbegin(); it != loops.rend(); ++it)
        if ((*it)->IsRunning())
        {
            (*it)->End(result);
            ++ended;
        }
    return ended;
}

// ---- CDialog ----

// Enter and Escape anywhere in the dialog: the dialog's own keys, as IsDialogMessage gives them.
struct CDialogKeys final : public QObject
{
    explicit CDialogKeys(CDialog* dialog) : m_dialog(dialog) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Any modifier but the keypad flag, such as Ctrl+Enter, leaves the key to the widget;
        // keypad Enter still counts.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        if (key->key() == Qt::Key_Escape)
        {
            m_dialog->HandleDialogKey(VK_ESCAPE);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        {
            // A focused push button takes Enter as its click.
            if (qobject_cast<QPushButton*>(watched))
                return false;
            m_dialog->HandleDialogKey(VK_RETURN);
            return true;
        }
        return false;
    }
    CDialog* m_dialog;
};

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_parent(parent) {}

CDialog::~CDialog()
{
    // A dialog destroyed while modal ends its loop with IDCANCEL first.
    if (m_loop)
        m_loop->End(IDCANCEL);
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    const CDialogTemplate* found = FindDialogTemplate(templateId);
    // A dialog that already has a window is refused, so calling Create twice never makes a second
    // one.
    if (!found || GetSafeHwnd())
        return FALSE;
    m_templateId = templateId;
    m_parent = parent;
    // A dialog shown again before its last window was deleted: that window must no longer reach
    // this object when it goes, or it would take the new window's place.
    if (CWndWidget* old = GetImpl()->widget)
    {
        old->Detach();
        GetImpl()->widget = nullptr;
    }
    const CDialogTemplate& t = *found;
    // The template's size becomes a rectangle at the origin; CenterWindow moves it afterwards, and
    // OnInitDialog runs last, once the controls exist and the window is placed.
    if (!CreateEx(0, t.caption.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, CRect(0, 0, t.width, t.height), parent))
        return FALSE;
    CreateControls(t);
    CenterWindow();
    OnInitDialog();
    return TRUE;
}

std::unique_ptr<CWnd> CreateDialogControl(const CDialogItemTemplate& item, CWnd* parent)
{
    std::unique_ptr<CWnd> control;
    BOOL ok = FALSE;
    switch (item.kind)
    {
    case EDialogControl::Button:
    {
        auto button = std::make_unique<CButton>();
        ok = button->Create(item.text.c_str(), item.style, item.rect, parent, item.id);
        control = std::move(button);
        break;
    }
    case EDialogControl::Static:
    {
        auto label = std::make_unique<CStatic>();
        ok = label->Create(item.text.c_str(), item.style, item.rect, parent, item.id);
        control = std::move(label);
        break;
    }
    case EDialogControl::Edit:
    {
        auto edit = std::make_unique<CEdit>();
        ok = edit->Create(item.style, item.rect, parent, item.id);
        if (ok)
            edit->SetWindowText(item.text.c_str());
        control = std::move(edit);
        break;
    }
    case EDialogControl::ComboBox:
    {
        auto combo = std::make_unique<CComboBox>();
        ok = combo->Create(item.style, item.rect, parent, item.id);
        control = std::move(combo);
        break;
    }
    case EDialogControl::Progress:
    {
        auto bar = std::make_unique<CProgressCtrl>();
        ok = bar->Create(item.style, item.rect, parent, item.id);
        control = std::move(bar);
        break;
    }
    }
    // A control whose Create fails is dropped, and the caller gets null.
    return ok ? std::move(control) : nullptr;
}

void CDialog::CreateControls(const CDialogTemplate& t)
{
    m_controls.clear();
    // Parented to the dialog's widget, so the filter is deleted with it; it is installed on each
    // control's content too, so Enter and Escape are seen wherever the focus is.
    auto* keys = new CDialogKeys(this);
    keys->setParent(GetImpl()->widget);
    GetImpl()->widget->installEventFilter(keys);
    for (const CDialogItemTemplate& item : t.items)
    {
        std::unique_ptr<CWnd> control = CreateDialogControl(item, this);
        const bool ok = control != nullptr;
        // A control that cannot be made is skipped, and the rest of the dialog is still built.
        if (!ok)
            continue;
        if (QWidget* content = control->GetImpl()->content)
            content->installEventFilter(keys);
        control->ShowWindow((item.style & WS_VISIBLE) ? SW_SHOW : SW_HIDE);
        m_controls.push_back(std::move(control));
    }
    // Group boxes go under the controls they frame.
    for (auto& control : m_controls)
        if (control->GetImpl()->widget->testAttribute(Qt::WA_TransparentForMouseEvents))
            control->GetImpl()->widget->lower();
}

intptr_t CDialog::DoModal()
{
    // The owner is the explicit parent, otherwise the last active top-level window found,
    // otherwise the application's main window, and never the dialog itself.
    CWnd* owner = m_parent;
    if (!owner)
        for (CWnd* w : CWnd::GetTopLevelWindows())
            if (w->IsActiveWindow())
                owner = w;
    if (!owner && AfxGetApp())
        owner = AfxGetApp()->m_pMainWnd;
    if (owner == this)
        owner = nullptr;
    if (!Create(m_templateId, owner))
        return -1;
    // Only an owner that is enabled now is disabled and later re-enabled, so an owner already
    // disabled by an outer modal dialog stays disabled.
    const bool disabledOwner = owner && owner->IsWindowEnabled();
    HWND ownerHandle = owner ? owner->GetSafeHwnd() : nullptr;
    if (disabledOwner)
        owner->EnableWindow(FALSE);
    CModalLoop loop;
    m_loop = &loop;
    // The window can be gone already, for instance destroyed in OnInitDialog; m_result then keeps
    // its last value.
    if (GetSafeHwnd())
    {
        ShowWindow(SW_SHOW);
        ActivateDialog();
        m_result = loop.Run();
    }
    // m_loop points at a local, so it is cleared before DoModal returns.
    m_loop = nullptr;
    // The owner may have gone while the dialog ran.
    if (disabledOwner && IsWindow(ownerHandle))
    {
        owner->EnableWindow(TRUE);
        owner->SetActiveWindow();
    }
    if (GetSafeHwnd())
        DestroyWindow();
    return m_result;
}

void CDialog::EndDialog(int result)
{
    // A modeless dialog has no loop: the result is only stored and the window hidden.
    m_result = result;
    if (m_loop)
        m_loop->End(result);
    else
        ShowWindow(SW_HIDE);
}

BOOL CDialog::SetDlgItemText(UINT id, const char* text)
{
    CWnd* item = GetDlgItem(id);
    if (!item)
        return FALSE;
    item->SetWindowText(text);
    return TRUE;
}

std::string CDialog::GetDlgItemText(UINT id) const
{
    CWnd* item = GetDlgItem(id);
    return item ? item->GetWindowText() : std::string();
}

void CDialog::ActivateDialog()
{
    QWidget* widget = GetImpl()->widget;
    if (!widget || !widget->isVisible())
        return;
    widget->activateWindow();
    QApplication::setActiveWindow(widget);
    // Focus goes to the first control in template order that is visible, enabled and takes Tab
    // focus, and otherwise to the dialog itself.
    for (auto& control : m_controls)
    {
        QWidget* content = control->GetImpl()->content;
        if (content && content->isVisible() && content->isEnabled() && (content->focusPolicy() & Qt::TabFocus))
        {
            content->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    widget->setFocus(Qt::ActiveWindowFocusReason);
}

void CDialog::CenterWindow()
{
    QWidget* widget = GetImpl()->widget;
    if (!widget)
        return;
    // A dialog owned by a view centres over the view's top-level window, as an owned window's
    // owner on Windows is always a top-level one; that window's frame is in screen coordinates.
    QRect area;
    QWidget* owner = m_parent ? m_parent->GetImpl()->widget.data() : nullptr;
    if (owner && owner->isVisible())
        area = owner->window()->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (!area.isValid())
        return;
    // Through SetWindowPos, so that on X11 the frame goes there once the window manager has
    // framed the window, not back where the window was created.
    const QRect outer = widget->frameGeometry();
    // The frame's centre is placed on the area's centre: with an area of 0,0 to 1920x1080 (centre
    // 959,539) and a 400x300 frame (centre offset 199,149), the top-left is 760,390.
    const QPoint topLeft = area.center() - (outer.center() - outer.topLeft());
    SetWindowPos(nullptr, topLeft.x(), topLeft.y(), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

BOOL CDialog::OnInitDialog() { return TRUE; }
void CDialog::OnOK() { EndDialog(IDOK); }
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnCommand(UINT id, UINT code)
{
    // Anything but a click on IDOK or IDCANCEL returns FALSE, leaving it to an override of
    // OnCommand.
    if (code != BN_CLICKED)
        return FALSE;
    if (id == IDOK)
    {
        OnOK();
        return TRUE;
    }
    if (id == IDCANCEL)
    {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

void CDialog::HandleDialogKey(UINT virtualKey)
{
    if (virtualKey == VK_ESCAPE)
        OnCommand(IDCANCEL, BN_CLICKED);
    else if (virtualKey == VK_RETURN)
    {
        CWnd* ok = GetDlgItem(IDOK);
        // Enter clicks OK only when the dialog has an enabled IDOK control; otherwise the key is
        // swallowed and nothing happens.
        if (ok && ok->IsWindowEnabled())
            OnCommand(IDOK, BN_CLICKED);
    }
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The low word of wParam carries the control id and the high word the notification code, as
    // MAKEWPARAM packs them.
    if (message == WM_COMMAND)
        return OnCommand(LOWORD(wParam), HIWORD(wParam));
    return CWnd::WindowProc(message, wParam, lParam);
}

void CDialog::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The whole client area is filled with the button-face colour, the colour behind the controls.
    dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
}

// Closing the window goes through the same path as a Cancel click, so an override of OnCancel
// decides what happens.
void CDialog::OnClose() { OnCommand(IDCANCEL, BN_CLICKED); }

void CDialog::OnDestroy()
{
    // Otherwise the loop would run on with no window to end it: an invisible program that never
    // quits, as when the main window closes over an open confirmation.
    if (m_loop)
        m_loop->End(IDCANCEL);
    CWnd::OnDestroy();
}
