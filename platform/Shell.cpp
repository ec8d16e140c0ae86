#include "platform/Shell.h"

#include "platform/Messages_p.h"
#include "platform/TextCodec_p.h"
#include "platform/WinApp.h"
#include "platform/Wnd_p.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace
{
MessageBoxHook& Hook()
{
    static MessageBoxHook hook;
    return hook;
}

int g_programCursor = -1;
bool g_programCursorSystem = true;
// Message boxes open now. A box is the user's turn: while one is up, the cursor the program asks
// for is kept, not shown, and every window shows its own (the box its arrow).
int g_openBoxes = 0;

Qt::CursorShape ShapeOf(int imageId, bool system, bool* known);

void ShowOverride(int imageId, bool system)
{
    bool known = false;
    const QCursor cursor(ShapeOf(imageId, system, &known));
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(cursor);
    else
        QGuiApplication::setOverrideCursor(cursor);
}

void RemoveOverrides()
{
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

// For the life of a box: the program's cursor (a wait cursor, usually, as the box tells the end of
// a wait) goes while the box is up and comes back, as it stands then, once the last box closes.
class CArrowOverBox
{
public:
    CArrowOverBox()
    {
        if (g_openBoxes++ == 0)
            RemoveOverrides();
    }
    ~CArrowOverBox()
    {
        if (--g_openBoxes == 0 && g_programCursor >= 0 && QGuiApplication::instance())
            ShowOverride(g_programCursor, g_programCursorSystem);
    }
    CArrowOverBox(const CArrowOverBox&) = delete;
    CArrowOverBox& operator=(const CArrowOverBox&) = delete;
};

int RealMessageBox(CWnd* owner, const char* text, const char* caption, UINT type)
{
    PlatformDetail::EndIfTerminationRequested();
    QWidget* parent = owner && owner->GetImpl()->widget ? owner->GetImpl()->widget.data() : nullptr;
    // On the heap and watched: the box is a child of its owner's window, which deletes it when
    // that window goes while the box is open; it must not be deleted a second time here.
    QPointer<QMessageBox> held = new QMessageBox(parent);
    QMessageBox& box = *held;
    // The text is shown as it stands, never read as markup; with no links to follow, the label
    // lays it out as plain lines rather than through a text document, a large part of the box's
    // first showing.
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::NoTextInteraction);
    box.setText(PlatformDetail::TextFromBytes(text));
    box.setWindowTitle(PlatformDetail::TextFromBytes(caption));
    switch (type & MB_ICONMASK)
    {
    case MB_ICONSTOP: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::Warning); break;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton escape = QMessageBox::Ok;
    switch (type & MB_TYPEMASK)
    {
    case MB_OKCANCEL: buttons = QMessageBox::Ok | QMessageBox::Cancel; escape = QMessageBox::Cancel; break;
    case MB_YESNOCANCEL: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; escape = QMessageBox::Cancel; break;
    case MB_YESNO: buttons = QMessageBox::Yes | QMessageBox::No; escape = QMessageBox::No; break;
    default: break;
    }
    box.setStandardButtons(buttons);
    box.setEscapeButton(escape);
    // What the box says, on one line, for whoever watches the program's milestones.
    std::string said = "message ";
    for (const char* c = text ? text : ""; *c; ++c)
        said += *c == '\n' ? ' ' : *c;
    ReportMilestone(said.c_str());
    const int closed = escape == QMessageBox::No ? IDNO : escape == QMessageBox::Cancel ? IDCANCEL : IDOK;
    int chosen = QMessageBox::NoButton;
    {
        const CArrowOverBox arrow;
        chosen = box.exec();
    }
    // A box whose owner went while it was open gives its Escape answer.
    if (!held)
        return closed;
    delete held.data();
    switch (chosen)
    {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default: return closed;
    }
}

// The window an application's box stays with: the program's window the user works in, else the
// main window. A window manager that raises a window with the boxes kept above it would otherwise
// bury the window the user works in under the main window while the box is up.
CWnd* ApplicationBoxOwner(CWnd* main)
{
    QWidget* active = QApplication::activeWindow();
    CWnd* window = active ? OwnerOfWidget(active) : nullptr;
    if (window && window->GetImpl()->widget == active && active->isVisible() && active->isEnabled())
        return window;
    return main;
}

Qt::CursorShape ShapeOf(int imageId, bool system, bool* known)
{
    *known = true;
    if (system)
    {
        switch (imageId)
        {
        case IDC_ARROW: return Qt::ArrowCursor;
        case IDC_IBEAM: return Qt::IBeamCursor;
        case IDC_WAIT: return Qt::WaitCursor;
        case IDC_CROSS: return Qt::CrossCursor;
        default: break;
        }
    }
    else if (imageId >= kFirstProgramCursor && imageId <= kLastProgramCursor)
    {
        // The program's own drag, knob and pointer cursors, drawn with the closest shapes.
        static const Qt::CursorShape kProgram[] = {
            Qt::SizeVerCursor, Qt::SizeHorCursor, Qt::SizeAllCursor, Qt::PointingHandCursor, Qt::OpenHandCursor,
            Qt::ClosedHandCursor, Qt::SplitVCursor, Qt::SplitHCursor, Qt::UpArrowCursor, Qt::CrossCursor,
            Qt::SizeBDiagCursor, Qt::SizeFDiagCursor, Qt::DragMoveCursor, Qt::DragCopyCursor, Qt::ForbiddenCursor};
        return kProgram[imageId - kFirstProgramCursor];
    }
    *known = false;
    return Qt::ArrowCursor;
}
}

int MessageBox(CWnd* owner, const char* text, const char* caption, UINT type)
{
    if (Hook())
        return Hook()(text ? text : "", caption ? caption : "", type);
    if (!QGuiApplication::instance())
        return IDCANCEL;
    return RealMessageBox(owner, text, caption, type);
}

int AfxMessageBox(const char* text, UINT type)
{
    CWinApp* app = AfxGetApp();
    return MessageBox(ApplicationBoxOwner(app ? app->m_pMainWnd : nullptr), text, app ? app->GetAppName().c_str() : "",
                      type);
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
    return std::exchange(Hook(), std::move(hook));
}

bool GetClipboardText(std::string* text)
{
    if (!text || !QGuiApplication::instance() || !QGuiApplication::clipboard())
        return false;
    const QString content = QGuiApplication::clipboard()->text();
    *text = PlatformDetail::TextToBytes(content);
    return !content.isEmpty();
}

bool SetClipboardText(const std::string& text)
{
    if (!QGuiApplication::instance() || !QGuiApplication::clipboard())
        return false;
    QGuiApplication::clipboard()->setText(PlatformDetail::TextFromBytes(text));
    return true;
}

bool SetProgramCursor(int imageId, bool system)
{
    bool known = false;
    ShapeOf(imageId, system, &known);
    if (!known || !QGuiApplication::instance())
        return false;
    // A nested wait (a request inside a read that shows the wait already) asks for the cursor
    // that shows: Qt would set it again on every window.
    if (imageId == g_programCursor)
        return true;
    g_programCursor = imageId;
    g_programCursorSystem = system;
    if (g_openBoxes == 0)
        ShowOverride(imageId, system);
    return true;
}

void RestoreWindowCursors()
{
    if (QGuiApplication::instance())
        RemoveOverrides();
    g_programCursor = -1;
}

int GetProgramCursor() { return g_programCursor; }
