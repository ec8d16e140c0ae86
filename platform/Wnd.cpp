#include "platform/Wnd.h"

#include "platform/Gdi_p.h"
#include "platform/TextCodec_p.h"
#include "platform/WinApp.h"
#include "platform/Wnd_p.h"

#include <QBackingStore>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QFile>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

// Gives the platform's event code access to the protected handlers.
struct CWndDispatch
{
    static void LButtonDown(CWnd* w, UINT f, CPoint p) { w->OnLButtonDown(f, p); }
    static void LButtonUp(CWnd* w, UINT f, CPoint p) { w->OnLButtonUp(f, p); }
    static void LButtonDblClk(CWnd* w, UINT f, CPoint p) { w->OnLButtonDblClk(f, p); }
    static void RButtonDown(CWnd* w, UINT f, CPoint p) { w->OnRButtonDown(f, p); }
    static void RButtonUp(CWnd* w, UINT f, CPoint p) { w->OnRButtonUp(f, p); }
    static void RButtonDblClk(CWnd* w, UINT f, CPoint p) { w->OnRButtonDblClk(f, p); }
    static void MouseMove(CWnd* w, UINT f, CPoint p) { w->OnMouseMove(f, p); }
    static BOOL MouseWheel(CWnd* w, UINT f, short delta, CPoint p) { return w->OnMouseWheel(f, delta, p); }
    static void KeyDown(CWnd* w, UINT vk, UINT f) { w->OnKeyDown(vk, 1, f); }
    static void KeyUp(CWnd* w, UINT vk, UINT f) { w->OnKeyUp(vk, 1, f); }
    static void Paint(CWnd* w) { w->OnPaint(); }
    static bool PaintCovers(CWnd* w) { return w->PaintCoversUpdateRegion(); }
    static void Activate(CWnd* w, UINT state, BOOL minimized) { w->OnActivate(state, nullptr, minimized); }
    static void Enable(CWnd* w, BOOL enable) { w->OnEnable(enable); }
    static void Move(CWnd* w, int x, int y) { w->OnMove(x, y); }
    static void Size(CWnd* w, int cx, int cy) { w->OnSize(0, cx, cy); }
    static void SetFocus(CWnd* w) { w->OnSetFocus(nullptr); }
    static void KillFocus(CWnd* w) { w->OnKillFocus(nullptr); }
    static void Close(CWnd* w) { w->OnClose(); }
    static void DropFiles(CWnd* w, const std::vector<std::string>& paths) { w->OnDropFiles(paths); }
    static void NcDestroy(CWnd* w) { w->PostNcDestroy(); }
    static LRESULT Proc(CWnd* w, UINT m, WPARAM wp, LPARAM lp) { return w->WindowProc(m, wp, lp); }
};

namespace
{
HWND g_capture = nullptr;
std::vector<CWnd*> g_topLevels;   // creation order; GUI thread only

QString FromBytes(const char* text) { return PlatformDetail::TextFromBytes(text); }

UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    UINT flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

// Message for a mouse event: 0 when Windows would send none (the middle button has no handler here).
UINT MouseMessage(QEvent::Type type, Qt::MouseButton button)
{
    const bool right = button == Qt::RightButton;
    if (button != Qt::LeftButton && !right)
        return 0;
    switch (type)
    {
    case QEvent::MouseButtonPress: return right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
    case QEvent::MouseButtonRelease: return right ? WM_RBUTTONUP : WM_LBUTTONUP;
    case QEvent::MouseButtonDblClick: return right ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK;
    default: return 0;
    }
}

// The window a mouse event goes to, and the point in its client coordinates: the capture window
// takes every mouse message while it is set.
CWnd* MouseTarget(CWnd* owner, QMouseEvent* event, CPoint* point)
{
    CWnd* target = owner;
    const QPoint local = event->position().toPoint();
    const QPoint origin = owner->GetImpl()->ClientOrigin();
    *point = CPoint(local.x() - origin.x(), local.y() - origin.y());
    if (CWnd* capture = PlatformDetail::LookupWindow(g_capture))
    {
        if (capture != owner && capture->GetImpl()->widget)
        {
            const QPoint mapped = capture->GetImpl()->widget->mapFromGlobal(event->globalPosition().toPoint());
            const QPoint captureOrigin = capture->GetImpl()->ClientOrigin();
            *point = CPoint(mapped.x() - captureOrigin.x(), mapped.y() - captureOrigin.y());
            target = capture;
        }
    }
    return target;
}

void DispatchMouse(CWnd* owner, QMouseEvent* event, QEvent::Type type)
{
    if (!owner)
        return;
    CPoint point;
    CWnd* target = MouseTarget(owner, event, &point);
    const UINT flags = MouseFlags(event->buttons(), event->modifiers());
    if (type == QEvent::MouseMove)
    {
        CWndDispatch::MouseMove(target, flags, point);
        return;
    }
    switch (MouseMessage(type, event->button()))
    {
    case WM_LBUTTONDOWN: CWndDispatch::LButtonDown(target, flags, point); break;
    case WM_LBUTTONUP: CWndDispatch::LButtonUp(target, flags, point); break;
    case WM_LBUTTONDBLCLK: CWndDispatch::LButtonDblClk(target, flags, point); break;
    case WM_RBUTTONDOWN: CWndDispatch::RButtonDown(target, flags, point); break;
    case WM_RBUTTONUP: CWndDispatch::RButtonUp(target, flags, point); break;
    case WM_RBUTTONDBLCLK: CWndDispatch::RButtonDblClk(target, flags, point); break;
    default: break;
    }
}

CWnd* OwnerOf(QWidget* widget)
{
    for (; widget; widget = widget->parentWidget())
        if (auto* w = dynamic_cast<CWndWidget*>(widget))
            return w->Owner();
    return nullptr;
}
}

UINT VirtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::KeypadModifier)
    {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return VK_NUMPAD0 + static_cast<UINT>(key - Qt::Key_0);
        switch (key)
        {
        case Qt::Key_Period:
        case Qt::Key_Comma: return VK_DECIMAL;
        case Qt::Key_Plus: return VK_ADD;
        case Qt::Key_Minus: return VK_SUBTRACT;
        case Qt::Key_Asterisk: return VK_MULTIPLY;
        case Qt::Key_Slash: return VK_DIVIDE;
        default: break;
        }
    }
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<UINT>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    switch (key)
    {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
    }
}

namespace
{
// The surface that `painter` (begun on a window's widget) paints on, and where the client area's
// pixels lie on it, at the widget's device pixel ratio. Only a surface of 32-bit pixels held in an
// image (a raster backing store) that the painter reaches by a whole-pixel offset at a whole ratio
// will do; null otherwise (a grab into a pixmap, a transformed painter, another pixel format).
QImage* ClientOnSurface(QPainter& painter, const QRect& client, QRect& pixels)
{
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    QImage& surface = *static_cast<QImage*>(device);
    if (surface.format() != QImage::Format_RGB32 && surface.format() != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    const qreal ratio = surface.devicePixelRatio();
    const QTransform& toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() != ratio || toDevice.m22() != ratio ||
        ratio != std::floor(ratio) || ratio < 1)
        return nullptr;
    const QPointF origin = toDevice.map(QPointF(client.topLeft()));
    const QPoint at(qRound(origin.x()), qRound(origin.y()));
    pixels = QRect(at, PixelsFromLogical(QRect(QPoint(), client.size()), ratio).size());
    if (QPointF(at) != origin || pixels.isEmpty() || !surface.rect().contains(pixels))
        return nullptr;
    return &surface;
}

// The client area's pixels on that surface: a view of its memory, so that the window's drawing
// lands where the painter's would. The view says premultiplied ARGB, as the back buffer does, so
// drawing gives the same bytes that copying the back buffer would have left there.
bool OpenSurfaceView(QPainter& painter, const QRect& client, QImage& view)
{
    QRect pixels;
    QImage* surface = ClientOnSurface(painter, client, pixels);
    if (!surface || !surface->isDetached())
        return false;
    const qreal ratio = surface->devicePixelRatio();
    uchar* const first = surface->bits() + pixels.top() * surface->bytesPerLine() + static_cast<qsizetype>(pixels.left()) * 4;
    view = QImage(first, pixels.width(), pixels.height(), surface->bytesPerLine(), QImage::Format_ARGB32_Premultiplied);
    view.setDevicePixelRatio(ratio);
    return true;
}

// The image `painter` paints on and the client area's pixels on it; empty when ClientOnSurface
// finds none.
CWnd::Impl::SurfaceStamp StampOfSurface(QPainter& painter, const QRect& client)
{
    QRect pixels;
    const QImage* surface = ClientOnSurface(painter, client, pixels);
    if (!surface)
        return {};
    // The serial number is new with every image, even one made again at the same address.
    return {surface->cacheKey() >> 32, pixels};
}

// The painter paints on the widget's own backing store (not a grab, nor an image the widget is
// rendered into), and that keeps its pixels from one paint to the next. A backing store clears
// what it repaints to transparent first when it has an alpha channel: an image of opaque pixels
// has none, and the X11 one has none for a window that asked for no alpha (it holds its pixels as
// premultiplied ARGB all the same, to draw on them faster).
bool PaintsOnKeptSurface(QPainter& painter, QWidget& widget)
{
    QPaintEngine* engine = painter.paintEngine();
    QBackingStore* store = widget.backingStore();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || !store || device != store->paintDevice() || device->devType() != QInternal::Image)
        return false;
    const QWindow* window = widget.windowHandle();
    return static_cast<QImage*>(device)->format() == QImage::Format_RGB32 ||
           (window && !window->format().hasAlpha() && QGuiApplication::platformName() == QLatin1String("xcb"));
}

// A top-level window's surface is made anew for its first paint and when it grows, and the paint
// that follows covers all of it. On X it is shared memory the window system reads from, whose
// every page would otherwise come in by a fault of its own at the paint's first touch: a main
// window's few megabytes cost hundreds of them, several times the cost of asking for all the
// pages at once. The memory is only made present, not written; a system without the request
// leaves it to faults.
void PresentSurfaceMemory(CWnd::Impl& d, QWidget& widget)
{
#ifndef MADV_POPULATE_WRITE
    constexpr int MADV_POPULATE_WRITE = 23;
#endif
    QBackingStore* store = widget.backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return;
    QImage& surface = *static_cast<QImage*>(device);
    const qint64 serial = surface.cacheKey() >> 32;
    if (serial == d.presentSurface || surface.isNull())
        return;
    d.presentSurface = serial;
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // The surface's own memory, never a copy of it: bits() on an image shared elsewhere would detach it.
    const uintptr_t first = reinterpret_cast<uintptr_t>(std::as_const(surface).constBits()) & ~(page - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(std::as_const(surface).constBits()) +
                          static_cast<uintptr_t>(surface.sizeInBytes());
    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

bool HasChildWidgets(const QWidget& widget)
{
    const QObjectList& children = widget.children();
    return std::any_of(children.begin(), children.end(), [](const QObject* child) { return child->isWidgetType(); });
}
}

// ---- the private widget ----

CWndWidget::CWndWidget(CWnd* owner, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_owner(owner)
{
    // Windows sends moves without a button held; hover looks and cursor updates rely on them.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

CWndWidget::~CWndWidget()
{
    if (CWnd* owner = m_owner)
    {
        m_owner = nullptr;
        owner->GetImpl()->widget = nullptr;
        owner->GetImpl()->paintSurface = QImage();   // the surface goes with the widget
        // May delete the owner.
        CWndDispatch::NcDestroy(owner);
    }
}

void CWndWidget::mousePressEvent(QMouseEvent* e) { DispatchMouse(m_owner, e, QEvent::MouseButtonPress); }
void CWndWidget::mouseReleaseEvent(QMouseEvent* e) { DispatchMouse(m_owner, e, QEvent::MouseButtonRelease); }
void CWndWidget::mouseDoubleClickEvent(QMouseEvent* e) { DispatchMouse(m_owner, e, QEvent::MouseButtonDblClick); }
void CWndWidget::mouseMoveEvent(QMouseEvent* e) { DispatchMouse(m_owner, e, QEvent::MouseMove); }

void CWndWidget::wheelEvent(QWheelEvent* e)
{
    if (!m_owner)
        return;
    const int delta = std::clamp(e->angleDelta().y(), -32768, 32767);
    if (delta == 0)
        return;
    const QPoint global = e->globalPosition().toPoint();
    CWndDispatch::MouseWheel(m_owner, MouseFlags(e->buttons(), e->modifiers()), static_cast<short>(delta),
                             CPoint(global.x(), global.y()));
}

void CWndWidget::keyPressEvent(QKeyEvent* e)
{
    const UINT vk = VirtualKeyFromQt(e->key(), e->modifiers());
    if (!m_owner || vk == 0)
        return QWidget::keyPressEvent(e);
    CWndDispatch::KeyDown(m_owner, vk, e->isAutoRepeat() ? KF_REPEAT : 0);
}

void CWndWidget::keyReleaseEvent(QKeyEvent* e)
{
    // Auto-repeat arrives as release+press pairs; Windows sends no release until the key is let go.
    if (e->isAutoRepeat())
        return;
    const UINT vk = VirtualKeyFromQt(e->key(), e->modifiers());
    if (!m_owner || vk == 0)
        return QWidget::keyReleaseEvent(e);
    CWndDispatch::KeyUp(m_owner, vk, 0);
}

void CWndWidget::paintEvent(QPaintEvent* e)
{
    if (!m_owner)
        return;
    // The first paint comes once the window is mapped, framed or not: a frame that moved nothing
    // (the client area stayed where it was asked) is known from here on.
    PlatformDetail::ApplyPendingFrame(*m_owner->GetImpl());
    CWnd::Impl* d = m_owner->GetImpl();
    if (isWindow())
        PresentSurfaceMemory(*d, *this);
    const QRect client = d->ClientRect();
    QPainter painter;
    // A window that paints all of what it is given needs no old pixels kept for it: it draws
    // straight into the surface the widget is painted on, and nothing is copied after.
    // So does one whose surface still shows what the window does: what it leaves undrawn there is
    // what the back buffer holds. Only a top-level window without child widgets is sure of that:
    // nothing else paints over its client area on that surface.
    bool direct = false;
    const CWnd::Impl::SurfaceStamp shown = d->surfaceShowsWindow;
    d->surfaceShowsWindow = {};
    const bool covers = CWndDispatch::PaintCovers(m_owner);
    const bool mayKeepSurface = isWindow() && !HasChildWidgets(*this);
    CWnd::Impl::SurfaceStamp surface;
    bool onKeptSurface = false;
    if (covers || (mayKeepSurface && shown.image != 0))
    {
        painter.begin(this);
        surface = StampOfSurface(painter, client);
        onKeptSurface = PaintsOnKeptSurface(painter, *this);
        direct = (covers || (onKeptSurface && surface.image != 0 && surface == shown)) &&
                 OpenSurfaceView(painter, client, d->paintSurface);
        // Painting from OnPaint may start a painter on this widget again (a grab, a nested repaint).
        painter.end();
    }
    // A window nothing has drawn on yet shows black: its back buffer is made by the first
    // CPaintDC or CClientDC that draws on it, and a paint that draws nothing (a frame whose client
    // area its bars and children fill) fills black without one.
    const bool blank = d->backBuffer.isNull() && !d->backBufferBehind;
    if (direct)
    {
        d->backBufferBehind = true;
        d->behindOnSurface = surface.image;
    }
    else if (!blank)
        PlatformDetail::CatchUpBackBuffer(*d, *this, true);
    const QRegion clientRegion = e->region().translated(-client.topLeft());
    d->invalid -= clientRegion;
    d->paintRegion = clientRegion;
    d->painting = true;
    QPointer<CWndWidget> self(this);
    CWndDispatch::Paint(m_owner);
    if (!self || !m_owner)
        return;
    d->painting = false;
    d->paintSurface = QImage();
    // The surface shows the window's whole client area once a paint onto the backing store has
    // given it all of it, or what it did not give was shown already.
    const auto keepStamp = [&] {
        const bool whole = surface == shown || (QRegion(client) - e->region()).isEmpty();
        d->surfaceShowsWindow = mayKeepSurface && onKeptSurface && surface.image != 0 && whole &&
                                        (direct || !d->backBuffer.isNull())
                                    ? surface
                                    : CWnd::Impl::SurfaceStamp{};
    };
    if (direct && d->centredClient.isEmpty())
    {
        keepStamp();
        return;
    }
    painter.begin(this);
    painter.setClipRegion(e->region());
    if (!direct)
    {
        surface = StampOfSurface(painter, client);
        onKeptSurface = PaintsOnKeptSurface(painter, *this);
    }
    // Around a centred client area the window is black.
    if (!d->centredClient.isEmpty())
        for (const QRect& around : e->region() - QRegion(client))
            painter.fillRect(around, Qt::black);
    if (direct)
    {
        keepStamp();
        return;
    }
    if (d->backBuffer.isNull())
    {
        painter.fillRect(client, Qt::black);
        return;
    }
    // The buffer has the widget's ratio, so this copies device pixels one to one. The back
    // buffer's pixels replace what the widget showed, as a blit to a window replaces them: seen
    // as opaque pixels, they are copied row by row instead of blended over the old.
    const QImage& buffer = d->backBuffer;
    QImage opaque(buffer.constBits(), buffer.width(), buffer.height(), buffer.bytesPerLine(), QImage::Format_RGB32);
    opaque.setDevicePixelRatio(buffer.devicePixelRatio());
    painter.drawImage(client.topLeft(), opaque);
    keepStamp();
}

namespace
{
// On Windows a disabled window never comes forward, so a click on it leaves the modal window
// that must be answered on top. An X11 window manager raises it all the same: the program's
// enabled windows go back above it.
void RaiseEnabledWindowsAbove(const QWidget* disabled)
{
    for (CWnd* window : CWnd::GetTopLevelWindows())
    {
        QWidget* widget = window->GetImpl()->widget;
        if (widget && widget != disabled && widget->isVisible() && widget->isEnabled())
            widget->raise();
    }
}
}

void CWndWidget::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (!m_owner)
        return;
    if (e->type() == QEvent::ActivationChange && isWindow())
    {
        CWndDispatch::Activate(m_owner, isActiveWindow() ? WA_ACTIVE : WA_INACTIVE, isMinimized());
        if (isActiveWindow() && !isEnabled())
            RaiseEnabledWindowsAbove(this);
    }
    else if (e->type() == QEvent::EnabledChange)
        CWndDispatch::Enable(m_owner, isEnabled());
    else if (e->type() == QEvent::WindowStateChange && isWindow() && !m_owner->GetImpl()->changingFrame)
        WindowStateChanged(static_cast<QWindowStateChangeEvent*>(e)->oldState());
}

void CWndWidget::WindowStateChanged(Qt::WindowStates was)
{
    // The window manager minimised, maximised or restored the window: the window hears it as the
    // window menu's command.
    const Qt::WindowStates now = windowState();
    WPARAM command = 0;
    if (!(was & Qt::WindowMinimized) && (now & Qt::WindowMinimized))
        command = SC_MINIMIZE;
    else if (!(was & Qt::WindowMaximized) && (now & Qt::WindowMaximized))
        command = SC_MAXIMIZE;
    else if ((was & Qt::WindowMaximized) && !(now & (Qt::WindowMaximized | Qt::WindowMinimized)))
        command = SC_RESTORE;
    CWnd::Impl* d = m_owner->GetImpl();
    if (command == SC_MAXIMIZE)
        PlatformDetail::ReleaseHeldSize(*d);
    else if (!(now & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        PlatformDetail::HoldSize(*d);
    bool refused = false;
    if (command)
    {
        d->sysCommandTaken = false;
        QPointer<CWndWidget> self(this);
        CWndDispatch::Proc(m_owner, WM_SYSCOMMAND, command, 0);
        if (!self || !m_owner)
            return;
        refused = !m_owner->GetImpl()->sysCommandTaken;
    }
    // A window that keeps its size does not fill the screen either.
    if ((now & Qt::WindowFullScreen) && !(was & Qt::WindowFullScreen) && d->fixedSize)
        refused = true;
    if (!refused)
        return;
    // Put back once the window manager's change is through.
    const Qt::WindowStates back = was & ~Qt::WindowActive;
    QTimer::singleShot(0, this, [this, back] {
        if (!m_owner || windowState() == back)
            return;
        setWindowState(back);
        PlatformDetail::HoldSize(*m_owner->GetImpl());
        if (!(back & Qt::WindowMinimized))
            raise();
    });
}

void CWndWidget::moveEvent(QMoveEvent*)
{
    // The window manager moves the client area when it frames the window: the frame is known now.
    if (m_owner)
        PlatformDetail::ApplyPendingFrame(*m_owner->GetImpl());
    if (m_owner)
        CWndDispatch::Move(m_owner, x(), y());
}

void CWndWidget::resizeEvent(QResizeEvent*)
{
    // The surface is made anew at the next paint: the back buffer takes what it shows first.
    if (m_owner && m_owner->GetImpl()->backBufferBehind && !m_owner->GetImpl()->painting)
        PlatformDetail::CatchUpBackBuffer(*m_owner->GetImpl(), *this, true);
    if (m_owner)
        PlatformDetail::ApplyPendingFrame(*m_owner->GetImpl());
    if (m_owner && m_owner->GetImpl()->content)
        m_owner->GetImpl()->content->setGeometry(rect());
    if (m_owner)
        CWndDispatch::Size(m_owner, width(), height());
}

void CWndWidget::focusInEvent(QFocusEvent*)
{
    if (m_owner)
        CWndDispatch::SetFocus(m_owner);
}

void CWndWidget::focusOutEvent(QFocusEvent*)
{
    if (m_owner)
        CWndDispatch::KillFocus(m_owner);
}

void CWndWidget::closeEvent(QCloseEvent* e)
{
    // The window decides: OnClose destroys it by default, an override may keep it.
    e->ignore();
    if (m_owner)
        CWndDispatch::Close(m_owner);
}

namespace
{
// The local files of a drag, in the order given; empty when it carries none.
std::vector<std::string> DroppedFiles(const QMimeData* data)
{
    std::vector<std::string> paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    return paths;
}
}

void CWndWidget::dragEnterEvent(QDragEnterEvent* e)
{
    if (m_owner && !DroppedFiles(e->mimeData()).empty())
        e->acceptProposedAction();
}

void CWndWidget::dragMoveEvent(QDragMoveEvent* e)
{
    if (m_owner && !DroppedFiles(e->mimeData()).empty())
        e->acceptProposedAction();
}

void CWndWidget::dropEvent(QDropEvent* e)
{
    const std::vector<std::string> paths = DroppedFiles(e->mimeData());
    if (!m_owner || paths.empty())
        return;
    e->acceptProposedAction();
    CWndDispatch::DropFiles(m_owner, paths);
}

bool CWndWidget::event(QEvent* e)
{
    // A child widget paints over the client area on the same surface, and leaves its pixels there
    // when it goes: the back buffer takes what the window shows before the child covers it.
    if ((e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildRemoved) && m_owner)
    {
        CWnd::Impl& d = *m_owner->GetImpl();
        d.surfaceShowsWindow = {};
        if (e->type() == QEvent::ChildAdded && d.backBufferBehind && !d.painting)
            PlatformDetail::CatchUpBackBuffer(d, *this, true);
    }
    // An owned frame and its owner are tied together for the window manager before the window maps.
    if (e->type() == QEvent::Show && isWindow() && m_owner)
        PlatformDetail::KeepWithOwners(*this);
    // A disabled window's children leave the press to it, and Qt drops it after this.
    if (e->type() == QEvent::MouseButtonPress && isWindow() && !isEnabled())
        RaiseEnabledWindowsAbove(this);
    // Keys a window handles are not taken by menu shortcuts first.
    if (e->type() == QEvent::ShortcutOverride && m_owner)
    {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier)
        {
            e->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

// ---- CWnd ----

namespace
{
// A message window has no widget; this object stands for it until the next turn of the main loop.
class CNcDestroyNotifier final : public QObject
{
public:
    explicit CNcDestroyNotifier(CWnd* owner) : m_owner(owner) {}
    ~CNcDestroyNotifier() override
    {
        if (m_owner)
            CWndDispatch::NcDestroy(m_owner);
    }
    void Detach() { m_owner = nullptr; }

private:
    CWnd* m_owner;
};
}

CWnd::CWnd() : d(std::make_unique<Impl>()) {}

CWnd::~CWnd()
{
    if (d->handle)
    {
        PlatformDetail::KillAllTimers(d->handle);
        PlatformDetail::UnregisterWindow(d->handle);
        if (g_capture == d->handle)
            ReleaseCapture();
        g_topLevels.erase(std::remove(g_topLevels.begin(), g_topLevels.end(), this), g_topLevels.end());
    }
    if (d->notifier)
        static_cast<CNcDestroyNotifier*>(d->notifier.data())->Detach();
    if (CWndWidget* widget = d->widget)
    {
        widget->Detach();
        widget->hide();
        if (QCoreApplication::instance())
            widget->deleteLater();
        else
            delete widget;
    }
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (d->handle || !QCoreApplication::instance())
        return FALSE;
    PlatformDetail::EnsureDispatcher();
    QWidget* parentWidget = parent ? parent->d->widget.data() : nullptr;
    Qt::WindowFlags flags;
    if (style & WS_CHILD)
    {
        if (!parentWidget)
            return FALSE;
    }
    else
    {
        // An owned window with a title bar stays above its owner, as on Windows: the window
        // manager keeps a dialog over the window it is transient for, so clicking the owner
        // cannot bury a modal dialog behind a window that no longer takes input.
        flags = parentWidget && (style & WS_CAPTION) ? Qt::Dialog : Qt::Window;
        if (exStyle & WS_EX_TOOLWINDOW)
            flags = Qt::Tool;
        if (!(style & WS_CAPTION))
            flags |= Qt::FramelessWindowHint;
        else
        {
            // The title bar's buttons, and with them what the window manager lets the user do,
            // are the style's.
            flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
            if (style & WS_SYSMENU)
                flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (style & WS_MINIMIZEBOX)
                flags |= Qt::WindowMinimizeButtonHint;
            if (style & WS_MAXIMIZEBOX)
                flags |= Qt::WindowMaximizeButtonHint;
        }
    }
    // An owned frame is no Qt child: Qt would disable, hide and delete it with its owner.
    const bool ownedFrame = parentWidget && !(style & (WS_CHILD | WS_POPUP));
    auto* widget = new CWndWidget(this, ownedFrame ? nullptr : parentWidget, flags);
    if (exStyle & WS_EX_TOOLWINDOW)
        widget->setAttribute(Qt::WA_ShowWithoutActivating);
    widget->setWindowTitle(FromBytes(windowName));
    d->widget = widget;
    if (ownedFrame)
        d->owner = parentWidget;
    // A frame without a sizing border keeps its size; dialogs are left to the user as they were.
    d->fixedSize = !(style & (WS_CHILD | WS_POPUP)) && (style & WS_CAPTION) && !(style & WS_THICKFRAME);
    const CRect r(rect);
    // A child's rectangle is in its parent's client coordinates, which start below the parent's bar.
    const QPoint parentOrigin = (style & WS_CHILD) && parent ? parent->d->ClientOrigin() : QPoint();
    const QRect geometry(r.left + parentOrigin.x(), r.top + parentOrigin.y(), std::max(r.Width(), 0),
                         std::max(r.Height(), 0));
    if ((style & WS_CHILD) || QGuiApplication::platformName() != QLatin1String("xcb"))
        PlatformDetail::SetWindowGeometry(*d, geometry);
    else
    {
        // A top-level window's position is its frame's, as on Windows: moved before its native
        // window exists, the window manager puts the frame there, title bar included.
        PlatformDetail::SetWindowGeometry(*d, geometry, false);
        widget->move(r.left, r.top);
    }
    d->parent = parent;
    d->id = id;
    if (!(style & WS_CHILD))
        PlatformDetail::RequestFramePosition(*d, QPoint(r.left, r.top));
    d->handle = PlatformDetail::RegisterWindow(this);
    if (!(style & WS_CHILD))
        g_topLevels.push_back(this);
    if (style & WS_VISIBLE)
        widget->show();
    return TRUE;
}

BOOL CWnd::CreateMessageWindow()
{
    if (d->handle || !QCoreApplication::instance())
        return FALSE;
    PlatformDetail::EnsureDispatcher();
    d->handle = PlatformDetail::RegisterWindow(this);
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    if (!d->handle)
        return FALSE;
    // Children go first, as on Windows.
    if (d->widget)
    {
        for (QObject* child : d->widget->children())
            if (auto* w = dynamic_cast<CWndWidget*>(child))
                if (CWnd* owner = w->Owner())
                    owner->DestroyWindow();
    }
    OnDestroy();
    if (!d->handle)
        return TRUE;   // destroyed again from OnDestroy
    const HWND handle = d->handle;
    PlatformDetail::KillAllTimers(handle);
    if (g_capture == handle)
        ReleaseCapture();
    PlatformDetail::UnregisterWindow(handle);
    d->handle = nullptr;
    g_topLevels.erase(std::remove(g_topLevels.begin(), g_topLevels.end(), this), g_topLevels.end());
    // Hide now; the native window goes at the next turn of the main loop, so a handler that
    // destroys its own window returns into a live object.
    if (CWndWidget* widget = d->widget)
    {
        widget->hide();
        widget->deleteLater();
    }
    else
    {
        auto* notifier = new CNcDestroyNotifier(this);
        d->notifier = notifier;
        notifier->deleteLater();
    }
    return TRUE;
}

HWND CWnd::GetSafeHwnd() const { return d->handle; }
CWnd* CWnd::FromHandle(HWND window) { return PlatformDetail::LookupWindow(window); }
UINT CWnd::GetDlgCtrlID() const { return d->id; }
CWnd* CWnd::GetParent() const { return d->handle ? d->parent : nullptr; }

CWnd* CWnd::GetDlgItem(UINT id) const
{
    if (!d->widget)
        return nullptr;
    for (QObject* child : d->widget->children())
        if (auto* w = dynamic_cast<CWndWidget*>(child))
            if (w->Owner() && w->Owner()->d->handle && w->Owner()->d->id == id)
                return w->Owner();
    return nullptr;
}

CWnd* CWnd::GetNextSibling() const
{
    if (!d->widget || !d->widget->parentWidget())
        return nullptr;
    bool passed = false;
    for (QObject* child : d->widget->parentWidget()->children())
    {
        auto* w = dynamic_cast<CWndWidget*>(child);
        if (!w || !w->Owner() || !w->Owner()->d->handle)
            continue;
        if (passed)
            return w->Owner();
        passed = w == d->widget;
    }
    return nullptr;
}

std::vector<CWnd*> CWnd::GetTopLevelWindows() { return g_topLevels; }

BOOL CWnd::ShowWindow(int command)
{
    if (!d->widget)
        return FALSE;
    const BOOL wasVisible = d->widget->isVisible();
    if (command == SW_HIDE)
        d->widget->hide();
    else
    {
        d->widget->setAttribute(Qt::WA_ShowWithoutActivating, command == SW_SHOWNA);
        d->widget->show();
        static bool mainWindowShown = false;
        if (!mainWindowShown && AfxGetApp() && AfxGetApp()->m_pMainWnd == this)
        {
            mainWindowShown = true;
            ReportMilestone("main window shown");
        }
    }
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const { return d->widget && d->widget->isVisible(); }

BOOL CWnd::EnableWindow(BOOL enable)
{
    if (!d->widget)
        return FALSE;
    const BOOL wasDisabled = !d->widget->isEnabled();
    d->widget->setEnabled(enable != FALSE);
    // Windows keeps owned windows' own state: a modal dialog stays usable while its owner is
    // disabled. Qt passes the disabling on to child windows too, so give theirs back.
    if (!enable)
        for (QObject* child : d->widget->children())
            if (auto* window = qobject_cast<QWidget*>(child);
                window && window->isWindow() && !window->testAttribute(Qt::WA_ForceDisabled))
                window->setEnabled(true);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const { return d->widget && d->widget->isEnabled(); }

void CWnd::SetWindowText(const char* text)
{
    if (d->widget)
        d->widget->setWindowTitle(FromBytes(text));
}

std::string CWnd::GetWindowText() const
{
    return d->widget ? PlatformDetail::TextToBytes(d->widget->windowTitle()) : std::string();
}

int CWnd::GetWindowTextLength() const { return static_cast<int>(GetWindowText().size()); }

void CWnd::SetActiveWindow()
{
    if (d->widget)
        d->widget->activateWindow();
}

BOOL CWnd::IsActiveWindow() const { return d->widget && d->widget->isActiveWindow(); }

void CWnd::SetFocus()
{
    if (d->widget)
        d->widget->setFocus(Qt::OtherFocusReason);
}

void CWnd::GetClientRect(RECT* rect) const
{
    if (!rect)
        return;
    const QRect client = d->ClientRect();
    *rect = RECT{0, 0, client.width(), client.height()};
}

namespace
{
// A child window is placed in its parent's client coordinates, which start below the parent's bar.
QPoint ParentClientOrigin(const std::unique_ptr<CWnd::Impl>& d)
{
    return d->widget && !d->widget->isWindow() && d->parent ? d->parent->GetImpl()->ClientOrigin() : QPoint();
}
}

void CWnd::GetWindowRect(RECT* rect) const
{
    if (!rect)
        return;
    if (!d->widget)
    {
        *rect = RECT{0, 0, 0, 0};
        return;
    }
    QRect frame = d->widget->isWindow() ? d->widget->frameGeometry()
                                          : QRect(d->widget->mapToGlobal(QPoint(0, 0)), d->widget->size());
    *rect = RECT{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

void CWnd::MoveWindow(const RECT& rect, BOOL)
{
    if (d->widget)
        PlatformDetail::SetWindowGeometry(
            *d, QRect(QPoint(rect.left, rect.top) + ParentClientOrigin(d),
                      QSize(std::max(rect.right - rect.left, 0), std::max(rect.bottom - rect.top, 0))));
    if (d->widget && d->widget->isWindow())
        PlatformDetail::RequestFramePosition(*d, QPoint(rect.left, rect.top));
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    if (!d->widget)
        return FALSE;
    if (!(flags & SWP_NOMOVE))
    {
        d->widget->move(QPoint(x, y) + ParentClientOrigin(d));
        if (d->widget->isWindow())
            PlatformDetail::RequestFramePosition(*d, QPoint(x, y));
    }
    if (!(flags & SWP_NOSIZE))
        PlatformDetail::SetWindowGeometry(*d, QRect(d->widget->pos(), QSize(std::max(cx, 0), std::max(cy, 0))), false);
    if (!(flags & SWP_NOZORDER) && !insertAfter)
        d->widget->raise();
    if (flags & SWP_SHOWWINDOW)
        ShowWindow((flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        d->widget->hide();
    return TRUE;
}

void CWnd::ClientToScreen(POINT* point) const
{
    if (!point || !d->widget)
        return;
    const QPoint p = d->widget->mapToGlobal(QPoint(point->x, point->y) + d->ClientOrigin());
    *point = POINT{p.x(), p.y()};
}

void CWnd::ScreenToClient(POINT* point) const
{
    if (!point || !d->widget)
        return;
    const QPoint p = d->widget->mapFromGlobal(QPoint(point->x, point->y)) - d->ClientOrigin();
    *point = POINT{p.x(), p.y()};
}

void CWnd::ClientToScreen(RECT* rect) const
{
    if (!rect)
        return;
    POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
    ClientToScreen(&a);
    ClientToScreen(&b);
    *rect = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ScreenToClient(RECT* rect) const
{
    if (!rect)
        return;
    POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
    ScreenToClient(&a);
    ScreenToClient(&b);
    *rect = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::Invalidate(BOOL erase) { InvalidateRect(nullptr, erase); }

void CWnd::InvalidateRect(const RECT* rect, BOOL)
{
    if (!d->widget)
        return;
    const QRect r = rect ? QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top)
                         : QRect(QPoint(), d->ClientRect().size());
    if (r.isEmpty())
        return;
    d->invalid += r;
    d->widget->update(r.translated(d->ClientOrigin()));
}

void CWnd::UpdateWindow()
{
    if (d->widget && !d->invalid.isEmpty() && d->widget->isVisible())
        d->widget->repaint(d->invalid.translated(d->ClientOrigin()));
}

CWnd* CWnd::SetCapture()
{
    CWnd* previous = PlatformDetail::LookupWindow(g_capture);
    if (!d->handle)
        return previous;
    g_capture = d->handle;
    // Outside the window, moves and the release only arrive through a grab (which the headless
    // platform has no use for).
    if (d->widget && d->widget->isVisible() && QWidget::mouseGrabber() != d->widget &&
        QGuiApplication::platformName() != QLatin1String("offscreen"))
        d->widget->grabMouse();
    return previous;
}

CWnd* CWnd::GetCapture() { return PlatformDetail::LookupWindow(g_capture); }

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse)
{
    return d->handle ? PlatformDetail::SetTimer(d->handle, id, elapse) : 0;
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    return d->handle ? PlatformDetail::KillTimer(d->handle, id) : FALSE;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessage(d->handle, message, wParam, lParam);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return d->handle ? WindowProc(message, wParam, lParam) : 0;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM)
{
    switch (message)
    {
    case WM_TIMER: OnTimer(static_cast<UINT_PTR>(wParam)); break;
    case WM_CLOSE: OnClose(); break;
    case WM_SYSCOMMAND:
        d->sysCommandTaken = true;
        if (QWidget* widget = d->widget.data(); widget && widget->isWindow())
        {
            const WPARAM command = wParam & 0xFFF0;
            if (command == SC_MAXIMIZE && !widget->isMaximized())
            {
                PlatformDetail::ReleaseHeldSize(*d);
                widget->showMaximized();
            }
            else if (command == SC_MINIMIZE && !widget->isMinimized())
                widget->showMinimized();
            else if (command == SC_RESTORE && (widget->isMaximized() || widget->isMinimized()))
            {
                widget->showNormal();
                PlatformDetail::HoldSize(*d);
            }
        }
        break;
    default: break;
    }
    return 0;
}

void CWnd::OnLButtonDown(UINT, CPoint) {}
void CWnd::OnLButtonUp(UINT, CPoint) {}
void CWnd::OnLButtonDblClk(UINT, CPoint) {}
void CWnd::OnRButtonDown(UINT, CPoint) {}
void CWnd::OnRButtonUp(UINT, CPoint) {}
void CWnd::OnRButtonDblClk(UINT, CPoint) {}
void CWnd::OnMouseMove(UINT, CPoint) {}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return FALSE; }
void CWnd::OnKeyDown(UINT, UINT, UINT) {}
void CWnd::OnKeyUp(UINT, UINT, UINT) {}
void CWnd::OnTimer(UINT_PTR) {}
void CWnd::OnPaint() {}
bool CWnd::PaintCoversUpdateRegion() const { return false; }
void CWnd::OnActivate(UINT, CWnd*, BOOL) {}
void CWnd::OnEnable(BOOL) {}
void CWnd::OnMove(int, int) {}
void CWnd::OnSize(UINT, int, int) {}
void CWnd::OnSetFocus(CWnd*) {}
void CWnd::OnKillFocus(CWnd*) {}
void CWnd::OnDropFiles(const std::vector<std::string>&) {}

void CWnd::DragAcceptFiles(BOOL accept)
{
    if (d->widget)
        d->widget->setAcceptDrops(accept != FALSE);
}

void CWnd::OnClose() { DestroyWindow(); }
void CWnd::OnDestroy() {}
void CWnd::PostNcDestroy() {}

short GetKeyState(int virtualKey)
{
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    bool down = false;
    switch (virtualKey)
    {
    case VK_SHIFT: down = modifiers & Qt::ShiftModifier; break;
    case VK_CONTROL: down = modifiers & Qt::ControlModifier; break;
    case VK_MENU: down = modifiers & Qt::AltModifier; break;
    case 0x01: down = QGuiApplication::mouseButtons() & Qt::LeftButton; break;
    case 0x02: down = QGuiApplication::mouseButtons() & Qt::RightButton; break;
    default: break;
    }
    return down ? static_cast<short>(0x8000) : 0;
}

short GetAsyncKeyState(int virtualKey) { return GetKeyState(virtualKey); }

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    const QPoint p = QCursor::pos();
    *point = POINT{p.x(), p.y()};
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    QCursor::setPos(x, y);
    return TRUE;
}

BOOL ReleaseCapture()
{
    CWnd* capture = PlatformDetail::LookupWindow(g_capture);
    g_capture = nullptr;
    if (capture && capture->GetImpl()->widget && QWidget::mouseGrabber() == capture->GetImpl()->widget)
        capture->GetImpl()->widget->releaseMouse();
    return TRUE;
}

CWnd* OwnerOfWidget(QWidget* widget) { return OwnerOf(widget); }

void PlatformDetail::SetWindowGeometry(CWnd::Impl& d, const QRect& geometry, bool move)
{
    QWidget* w = d.widget;
    if (!w)
        return;
    if (d.fixedSize && w->isWindow())
    {
        d.heldSize = geometry.size();
        if (!(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            w->setFixedSize(geometry.size());
    }
    if (move)
        w->setGeometry(geometry);
    else
        w->resize(geometry.size());
}

void PlatformDetail::ReleaseHeldSize(CWnd::Impl& d)
{
    if (QWidget* w = d.widget; w && d.fixedSize)
    {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void PlatformDetail::HoldSize(CWnd::Impl& d)
{
    QWidget* w = d.widget;
    if (!w || !d.fixedSize || !d.heldSize.isValid() ||
        (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    w->setFixedSize(d.heldSize);
    if (w->size() != d.heldSize)
        w->resize(d.heldSize);
}

void PlatformDetail::KeepWithOwners(QWidget& window)
{
    auto link = [](CWnd::Impl& owned) {
        QWindow* own = owned.owner ? owned.owner->window()->windowHandle() : nullptr;
        QWindow* native = owned.widget ? owned.widget->windowHandle() : nullptr;
        if (own && native && native->transientParent() != own)
            native->setTransientParent(own);
    };
    // The window with its own owner, and the windows it owns with it: a window whose native
    // window was made again (its frame changed) takes them back.
    for (CWnd* top : g_topLevels)
    {
        CWnd::Impl& owned = *top->GetImpl();
        if (owned.widget == &window || owned.owner == &window)
            link(owned);
    }
}

void PlatformDetail::FitBackBuffer(CWnd::Impl& d, const QWidget& widget, bool keepContent)
{
    const qreal ratio = widget.devicePixelRatio();
    const QRect client(QPoint(), d.ClientRect().size());
    const QSize pixels = PixelsFromLogical(client, ratio).size();
    if (d.backBuffer.size() == pixels && d.backBuffer.devicePixelRatio() == ratio)
        return;
    QImage resized(pixels, QImage::Format_ARGB32_Premultiplied);
    resized.setDevicePixelRatio(ratio);
    resized.fill(Qt::black);
    if (keepContent && !d.backBuffer.isNull() && !resized.isNull())
    {
        QPainter copy(&resized);
        copy.drawImage(0, 0, d.backBuffer);
    }
    d.backBuffer = resized;
}

void PlatformDetail::CatchUpBackBuffer(CWnd::Impl& d, QWidget& widget, bool keepContent)
{
    FitBackBuffer(d, widget, keepContent);
    if (!d.backBufferBehind)
        return;
    d.backBufferBehind = false;
    QBackingStore* store = widget.backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return;
    const QImage& surface = *static_cast<const QImage*>(device);
    if (surface.cacheKey() >> 32 != d.behindOnSurface)
        return;
    QImage& buffer = d.backBuffer;
    const qreal ratio = buffer.devicePixelRatio();
    if ((surface.format() != QImage::Format_RGB32 && surface.format() != QImage::Format_ARGB32_Premultiplied) ||
        surface.devicePixelRatio() != ratio || buffer.isNull())
        return;
    const QPoint origin = widget.mapTo(widget.window(), d.ClientOrigin());
    const QRect onSurface = PixelsFromLogical(QRect(origin, LogicalSize(buffer)), ratio);
    const QRect rows = onSurface & surface.rect();
    if (onSurface.size() != buffer.size() || rows.isEmpty())
        return;
    const size_t bytes = static_cast<size_t>(rows.width()) * 4;
    for (int y = rows.top(); y <= rows.bottom(); ++y)
        std::memcpy(buffer.scanLine(y - onSurface.top()) + static_cast<qsizetype>(rows.left() - onSurface.left()) * 4,
                    surface.constScanLine(y) + static_cast<qsizetype>(rows.left()) * 4, bytes);
}

BOOL GetScreenWorkArea(RECT* rect)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!rect || !screen)
        return FALSE;
    const QRect area = screen->availableGeometry();
    *rect = CRect(area.left(), area.top(), area.left() + area.width(), area.top() + area.height());
    return TRUE;
}
