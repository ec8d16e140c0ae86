#include "platform/WindowPlacement.h"

#include "platform/Wnd_p.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace
{
QWidget* WidgetOf(const CWnd* window)
{
    return window && window->GetImpl() ? window->GetImpl()->widget.data() : nullptr;
}

// The frame around a top-level window's client area. On X11 it is known only once the window
// manager has framed the window, and the native window is not made here: one made before its
// first move would take that move as the client area's position, not the frame's. Elsewhere the
// platform knows the frame as soon as the native window exists.
QMargins FrameMargins(QWidget* w)
{
    if (!w->isWindow())
        return QMargins();
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        w->winId();
    if (!w->testAttribute(Qt::WA_WState_Created) || !w->windowHandle())
        return QMargins();
    return w->windowHandle()->frameMargins();
}

// The screen's room for windows, panels excluded.
QRect AvailableScreenRect()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect ScreenRect()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}
}

void FitRectIntoBounds(RECT& rect, const RECT& bounds)
{
    const int32_t boundsWidth = bounds.right - bounds.left;
    const int32_t boundsHeight = bounds.bottom - bounds.top;
    if (rect.right - rect.left > boundsWidth)
        rect.right = rect.left + boundsWidth;
    if (rect.bottom - rect.top > boundsHeight)
        rect.bottom = rect.top + boundsHeight;
    auto shift = [&](int32_t dx, int32_t dy) {
        rect.left += dx;
        rect.right += dx;
        rect.top += dy;
        rect.bottom += dy;
    };
    if (rect.left < bounds.left)
        shift(bounds.left - rect.left, 0);
    if (rect.top < bounds.top)
        shift(0, bounds.top - rect.top);
    if (rect.right > bounds.right)
        shift(bounds.right - rect.right, 0);
    if (rect.bottom > bounds.bottom)
        shift(0, bounds.bottom - rect.bottom);
}

BOOL IsIconic(const CWnd* window)
{
    QWidget* w = WidgetOf(window);
    return w && w->isMinimized();
}

BOOL IsZoomed(const CWnd* window)
{
    QWidget* w = WidgetOf(window);
    return w && w->isMaximized();
}

BOOL ShowWindowState(CWnd* window, int command)
{
    QWidget* w = WidgetOf(window);
    if (!w)
        return FALSE;
    switch (command)
    {
    case SW_MINIMIZE: w->showMinimized(); break;
    case SW_MAXIMIZE:
        PlatformDetail::ReleaseHeldSize(*window->GetImpl());
        w->showMaximized();
        break;
    case SW_RESTORE:
        w->showNormal();
        PlatformDetail::HoldSize(*window->GetImpl());
        break;
    default: return window->ShowWindow(command);
    }
    return TRUE;
}

BOOL GetWindowPlacement(const CWnd* window, WINDOWPLACEMENT* placement)
{
    QWidget* w = WidgetOf(window);
    if (!w || !placement)
        return FALSE;
    QRect normal = (w->isMinimized() || w->isMaximized()) && w->normalGeometry().isValid() ? w->normalGeometry()
                                                                                           : w->geometry();
    // The rectangle is the outer one, frame included, as SetWindowPlacement takes it.
    const QMargins frame = FrameMargins(w);
    if (w->isWindow() && !w->isVisible() && !w->isMinimized() && !w->isMaximized())
        // A hidden window's frame goes where it was moved to, whether or not the platform has
        // framed it yet (a window not shown yet holds the frame's place as its own).
        normal = QRect(w->pos(), normal.size().grownBy(frame));
    else
        normal = normal.marginsAdded(frame);
    placement->showCmd = w->isMinimized() ? SW_MINIMIZE : w->isMaximized() ? SW_MAXIMIZE : SW_SHOWNORMAL;
    placement->rcNormalPosition = RECT{normal.left(), normal.top(), normal.left() + normal.width(),
                                       normal.top() + normal.height()};
    return TRUE;
}

BOOL SetWindowPlacement(CWnd* window, const WINDOWPLACEMENT* placement)
{
    QWidget* w = WidgetOf(window);
    if (!w || !placement)
        return FALSE;
    RECT rect = placement->rcNormalPosition;
    // A stored rectangle may come from another screen or be garbage: keep it at least one pixel
    // large and, for a top-level window, on the screen.
    if (rect.right - rect.left < 1)
        rect.right = rect.left + 1;
    if (rect.bottom - rect.top < 1)
        rect.bottom = rect.top + 1;
    if (w->isWindow())
    {
        const QRect screen = ScreenRect();
        FitRectIntoBounds(rect, RECT{screen.left(), screen.top(), screen.left() + screen.width(),
                                     screen.top() + screen.height()});
    }
    if (w->isMaximized() || w->isMinimized())
        w->showNormal();
    SetWindowOuterRect(window, rect);
    if (placement->showCmd == SW_MAXIMIZE)
    {
        PlatformDetail::ReleaseHeldSize(*window->GetImpl());
        w->showMaximized();
    }
    else if (placement->showCmd == SW_MINIMIZE)
        w->showMinimized();
    return TRUE;
}

BOOL BringWindowToTop(CWnd* window)
{
    QWidget* w = WidgetOf(window);
    if (!w)
        return FALSE;
    w->raise();
    return TRUE;
}

BOOL SetForegroundWindow(CWnd* window)
{
    QWidget* w = WidgetOf(window);
    if (!w)
        return FALSE;
    w->raise();
    w->activateWindow();
    return TRUE;
}

int GetSystemMetrics(int index)
{
    switch (index)
    {
    case SM_CXSCREEN: return ScreenRect().width();
    case SM_CYSCREEN: return ScreenRect().height();
    // The height of a minimized child's title bar.
    case SM_CYMINIMIZED: return QApplication::style() ? QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight) : 28;
    default: return 0;
    }
}

BOOL SetWindowOuterRect(CWnd* window, const RECT& rect, UINT flags)
{
    QWidget* w = WidgetOf(window);
    if (!w)
        return FALSE;
    const QMargins frame = FrameMargins(w);
    if (!(flags & SWP_NOSIZE))
        PlatformDetail::SetWindowGeometry(*window->GetImpl(),
                                          QRect(w->pos(), QSize(std::max(rect.right - rect.left - frame.left() - frame.right(), 0),
                                                                std::max(rect.bottom - rect.top - frame.top() - frame.bottom(), 0))),
                                          false);
    if (!(flags & SWP_NOMOVE))
        w->move(rect.left, rect.top);
    if (w->isWindow() && !(flags & SWP_NOMOVE))
        PlatformDetail::RequestFramePosition(*window->GetImpl(), QPoint(rect.left, rect.top),
                                             (flags & SWP_NOSIZE) ? QSize()
                                                                  : QSize(rect.right - rect.left, rect.bottom - rect.top));
    return TRUE;
}

namespace
{
// Whether the frame the window manager gave the window is the one a placement waits for.
bool IsFrameKnown(const CWnd::Impl& d, const QMargins& frame)
{
    if (frame.isNull())
        return false;
    return !d.captionReturning || frame.top() > frame.left();
}

// A window framed anew with the size and place it already had gets no move, resize or paint
// event that would place it, and a window manager may frame a window in steps: after its caption
// came back, the frame is looked at a few times a second for a few seconds, and the window placed
// in it each time it changed, a few times at most: a window manager that keeps nudging the
// window, or a user who drags it at once, has the last word.
void LookForFrame(CWndWidget* widget, int generation, int looksLeft)
{
    constexpr int kLookIntervalMs = 50;
    constexpr int kLooksInPlace = 20;
    constexpr int kMostPlacementsAgain = 3;
    QTimer::singleShot(kLookIntervalMs, widget, [widget, generation, looksLeft] {
        // A window being destroyed has let go of its owner.
        CWnd* owner = widget->Owner();
        CWnd::Impl* d = owner ? owner->GetImpl() : nullptr;
        if (!d || d->frameLooks != generation)
            return;
        if (d->framePending)
        {
            // A window manager that draws no title bar frames the window with what it has.
            if (looksLeft <= 1)
                d->captionReturning = false;
            PlatformDetail::ApplyPendingFrame(*d);
        }
        else if (d->watchingFrame)
        {
            // Placed again when the frame changed or the window manager moved it after the
            // placement (restoring where it last saw the window itself); watched no more once
            // it has stayed where it was put for a second.
            const QMargins frame = FrameMargins(widget);
            const QPoint at = widget->geometry().topLeft() - QPoint(frame.left(), frame.top());
            if (frame == d->placedFrame && at == d->placedFramePos)
            {
                if (++d->looksInPlace >= kLooksInPlace)
                    d->watchingFrame = false;
            }
            else if (d->placedAgain++ < kMostPlacementsAgain)
            {
                d->looksInPlace = 0;
                d->framePending = true;
                PlatformDetail::ApplyPendingFrame(*d);
            }
            else
                d->watchingFrame = false;
        }
        if ((d->framePending || d->watchingFrame) && looksLeft > 1)
            LookForFrame(widget, generation, looksLeft - 1);
        else
            d->watchingFrame = false;
    });
}
}

void PlatformDetail::RequestFramePosition(CWnd::Impl& d, QPoint position, QSize outerSize)
{
    QWidget* w = d.widget;
    d.framePending = false;
    d.watchingFrame = false;
    // Only X11 window managers frame a window after it is shown.
    if (!w || !w->isWindow() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    const bool captionReturning = d.captionReturning;
    if (!captionReturning && IsFrameKnown(d, FrameMargins(w)))
        return;
    d.framePending = true;
    d.pendingFramePos = position;
    d.pendingOuterSize = outerSize;
    if (captionReturning)
    {
        d.placedAgain = 0;
        ApplyPendingFrame(d);
        LookForFrame(d.widget, ++d.frameLooks, 100);
    }
}

void PlatformDetail::ApplyPendingFrame(CWnd::Impl& d)
{
    QWidget* w = d.widget;
    if (!d.framePending || !w || !w->isVisible())
        return;
    const QMargins frame = FrameMargins(w);
    if (!IsFrameKnown(d, frame))
        return;
    d.framePending = false;
    if (std::exchange(d.captionReturning, false))
    {
        d.watchingFrame = true;
        d.looksInPlace = 0;
    }
    d.placedFrame = frame;
    // A window that keeps its size keeps the one it was given last: the window manager may have
    // framed it at a size it had before.
    const QSize client = d.fixedSize && d.heldSize.isValid() ? d.heldSize : w->size();
    const QSize outerSize = d.pendingOuterSize.isValid() ? d.pendingOuterSize : client.grownBy(frame);
    RECT outer{d.pendingFramePos.x(), d.pendingFramePos.y(), d.pendingFramePos.x() + outerSize.width(),
               d.pendingFramePos.y() + outerSize.height()};
    const QRect screen = AvailableScreenRect();
    FitRectIntoBounds(outer, RECT{screen.left(), screen.top(), screen.left() + screen.width(),
                                  screen.top() + screen.height()});
    d.placedFramePos = QPoint(outer.left, outer.top);
    // The client area's rectangle: the window manager puts the frame around it.
    SetWindowGeometry(d, QRect(outer.left + frame.left(), outer.top + frame.top(),
                               std::max(outer.right - outer.left - frame.left() - frame.right(), 1),
                               std::max(outer.bottom - outer.top - frame.top() - frame.bottom(), 1)));
}

void ShowWindowCaption(CWnd* window, bool show)
{
    QWidget* w = WidgetOf(window);
    if (!w || !w->isWindow() || w->windowFlags().testFlag(Qt::FramelessWindowHint) == !show)
        return;
    // Qt hides a window whose frame changes; it is shown again in the state it had. The state
    // changes on the way are the platform's, not the user's.
    CWnd::Impl* d = window->GetImpl();
    const bool visible = w->isVisible();
    // Qt keeps the frame of a window that asks for title-bar buttons: the title bar's hints go with
    // the caption and come back with it.
    constexpr Qt::WindowFlags kTitleBarHints = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                               Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                               Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint;
    Qt::WindowFlags flags = w->windowFlags();
    if (show)
        flags = (flags & ~Qt::FramelessWindowHint) | std::exchange(d->captionFlags, Qt::WindowFlags());
    else
    {
        d->captionFlags = flags & kTitleBarHints;
        flags = (flags & ~kTitleBarHints) | Qt::FramelessWindowHint;
    }
    d->changingFrame = true;
    w->setWindowFlags(flags);
    if (visible)
        w->show();
    d->changingFrame = false;
    d->captionReturning = show && visible && QGuiApplication::platformName() == QLatin1String("xcb");
    // The caption's return matters to a placement asked with it; one asked later, the window
    // long framed, is placed as any other.
    if (d->captionReturning)
        QTimer::singleShot(0, w, [widget = d->widget] {
            CWnd* owner = widget ? widget->Owner() : nullptr;
            CWnd::Impl* impl = owner ? owner->GetImpl() : nullptr;
            if (impl && !impl->framePending)
                impl->captionReturning = false;
        });
}

void CenterClientArea(CWnd* window, SIZE size)
{
    QWidget* w = WidgetOf(window);
    if (!w)
        return;
    CWnd::Impl* d = window->GetImpl();
    const QSize centred = size.cx > 0 && size.cy > 0 ? QSize(size.cx, size.cy) : QSize();
    if (centred == d->centredClient)
        return;
    d->centredClient = centred;
    d->DropBackBuffer();
    window->Invalidate(FALSE);
    w->update();
}
