#pragma once
// Not part of the interface: the window family's private state, shared by the platform's window,
// drawing and message code.
#include "platform/Wnd.h"

#include <algorithm>

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>

class CMenu;
class CWndWidget;
class QMenu;

struct CWnd::Impl
{
    HWND handle = nullptr;
    UINT id = 0;
    CWnd* parent = nullptr;
    QPointer<CWndWidget> widget;
    QPointer<QObject> notifier;   // a message window's deferred end
    QRegion invalid;              // waiting for paint
    QPointer<QWidget> content;    // a Qt control that fills the window (edit controls)
    bool destroyed = false;
    // The back buffer a CPaintDC draws into during OnPaint; it keeps its content between paints.
    // It covers the client area in device pixels, at the window's device pixel ratio, so the copy
    // to the screen is one to one. It is made when something first draws on the window: until
    // then (null, and not behind) the window shows black, and its paints fill black.
    QImage backBuffer;
    // While a window whose paint covers its update region paints straight into the widget's
    // surface: the client area's pixels on that surface (a view of its memory, valid during the
    // paint only). Null otherwise.
    QImage paintSurface;
    // Paints went straight to the surface since the back buffer last held what the window shows;
    // the back buffer catches up from the surface when it is next drawn on (CatchUpBackBuffer).
    bool backBufferBehind = false;
    // The surface image (its serial number) those paints went to: a surface made anew since (the
    // window was resized) no longer holds their pixels, and the back buffer keeps what it has.
    qint64 behindOnSurface = 0;
    // Where the last paint left the surface holding what the window shows over its whole client
    // area: that image (its serial number), and the client area's pixels on it. A paint that finds
    // the same goes straight to the surface even when it does not cover its region, as the pixels
    // it leaves are those the back buffer would give. Cleared by whatever may leave the surface
    // showing something else (a client context drawing on the back buffer, a child widget over the
    // client area, a paint into another device).
    struct SurfaceStamp
    {
        qint64 image = 0;
        QRect pixels;
        bool operator==(const SurfaceStamp& other) const { return image == other.image && pixels == other.pixels; }
    };
    SurfaceStamp surfaceShowsWindow;
    // The surface image (its serial number) of a top-level window whose memory was last made
    // present in one call before its first paint (PresentSurfaceMemory).
    qint64 presentSurface = 0;
    QRegion paintRegion;
    bool painting = false;
    // Height of a bar (a menu bar) that the window shows above its client area; client
    // coordinates start below it.
    int clientTop = 0;
    // Height of the bars (a status bar) below the client area.
    int clientBottom = 0;
    // When not empty, the client area keeps this size, centred in the room between the bars; the
    // rest of that room is painted black (a caption-less maximised frame).
    QSize centredClient;
    // Set while the platform changes the window's frame itself: the state changes that follow
    // are not the user's.
    bool changingFrame = false;
    // The title bar's hints of a window whose caption was taken away, given back with it.
    Qt::WindowFlags captionFlags;
    // Where a top-level window's frame was asked to go before the window manager framed it, and
    // the outer size asked with it (invalid: the client area's size stands): placed again once
    // the frame is known (PlatformDetail::ApplyPendingFrame).
    bool framePending = false;
    QPoint pendingFramePos;
    QSize pendingOuterSize;
    // Set when the window got its caption back: the frame it had (none, or a border) is known
    // until the window manager has framed it anew with a title bar, so a position asked meanwhile
    // waits for a frame whose top is deeper than its sides.
    bool captionReturning = false;
    // Placed after its caption came back: while the window manager frames it over again or moves
    // it back where it last saw it, the window is placed again where it was asked to go.
    bool watchingFrame = false;
    QMargins placedFrame;
    QPoint placedFramePos;
    int looksInPlace = 0;
    int placedAgain = 0;   // times placed again while watched
    // Counts the placements after a caption came back: the looks of an earlier one stop when a
    // newer one starts.
    int frameLooks = 0;
    // A frame the user may not size (a title bar without WS_THICKFRAME): the window
    // manager is told the size the program gave it last as its only one, except while the window
    // is maximised.
    bool fixedSize = false;
    QSize heldSize;
    // The owner of an owned frame, which is no Qt parent: the window manager keeps the window
    // with it (its transient parent) once both are shown.
    QPointer<QWidget> owner;
    // Set when a WM_SYSCOMMAND reaches the default handling: the window took the command.
    bool sysCommandTaken = false;

    // The window shows black again until something draws on it.
    void DropBackBuffer()
    {
        backBuffer = QImage();
        backBufferBehind = false;
        surfaceShowsWindow = {};
    }
    // The back buffer was drawn on outside a paint: the surface no longer shows it.
    void BackBufferDrawnOn() { surfaceShowsWindow = {}; }

    // The client area in widget coordinates.
    QRect ClientRect() const;
    QPoint ClientOrigin() const { return ClientRect().topLeft(); }
};

// The Qt widget behind a CWnd: it turns Qt's events into the CWnd's handlers.
class CWndWidget final : public QWidget
{
public:
    CWndWidget(CWnd* owner, QWidget* parent, Qt::WindowFlags flags);
    ~CWndWidget() override;
    // The owner goes away before the widget: the widget only waits to be deleted.
    void Detach() { m_owner = nullptr; }
    CWnd* Owner() const { return m_owner; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;

private:
    // After the window's state changed (from `was`): the window's command, or its refusal.
    void WindowStateChanged(Qt::WindowStates was);

    CWnd* m_owner;
};

inline QRect CWnd::Impl::ClientRect() const
{
    const int width = widget ? widget->width() : 0;
    const int height = widget ? widget->height() : 0;
    const QRect room(0, clientTop, width, std::max(height - clientTop - clientBottom, 0));
    if (centredClient.isEmpty())
        return room;
    const int left = std::max((room.width() - centredClient.width()) / 2, 0);
    const int top = std::max((room.height() - centredClient.height()) / 2, 0);
    return QRect(QPoint(left, room.top() + top), centredClient);
}

// The CWnd whose widget is `widget` or its nearest ancestor, or null.
CWnd* OwnerOfWidget(QWidget* widget);

// The Windows virtual key for a Qt key event, 0 when it has none.
UINT VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers);

namespace PlatformDetail
{
// Marks a bar that is hidden and waits for deletion at the next turn of the main loop.
constexpr const char* kDisposedProperty = "q9Disposed";
// Makes the window's back buffer cover its client area at the widget's device pixel ratio. A new
// buffer starts black; with `keepContent` what the old one showed is copied in.
void FitBackBuffer(CWnd::Impl& window, const QWidget& widget, bool keepContent);
// Fits the back buffer, and when paints went straight to the window's surface since it last held
// what the window shows, copies the client area's pixels back from that surface (a raster
// backing store of 32-bit pixels; the buffer keeps what it held when there is none).
void CatchUpBackBuffer(CWnd::Impl& window, QWidget& widget, bool keepContent);
HWND RegisterWindow(CWnd* window);
void UnregisterWindow(HWND handle);
CWnd* LookupWindow(HWND handle);
void KillAllTimers(HWND handle);
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse);
BOOL KillTimer(HWND window, UINT_PTR id);
// Makes sure the object that receives posted messages exists (GUI thread).
void EnsureDispatcher();
// A top-level window's position is its frame's. Until the window manager has framed the window
// the frame's size is unknown: the request is kept and placed again by ApplyPendingFrame, which
// the window's move, resize and paint events call. `outerSize` invalid keeps the client's size.
void RequestFramePosition(CWnd::Impl& window, QPoint position, QSize outerSize = QSize());
// Places the frame where it was asked, kept on the screen with its title bar; nothing when no
// request waits or the frame is not known yet.
void ApplyPendingFrame(CWnd::Impl& window);
// Sizes (and with `move`, places) a window as the program asks. A window the user may not size
// keeps the new size as its only one.
void SetWindowGeometry(CWnd::Impl& window, const QRect& geometry, bool move = true);
// Around maximising a window the user may not size: the size is let go while the window fills
// the screen and held again, at the size the program gave it last, once it is back to normal.
void ReleaseHeldSize(CWnd::Impl& window);
void HoldSize(CWnd::Impl& window);
// Makes the window manager keep the owned frames with their owners (transient for them): the
// window's own owner, and the frames it owns.
void KeepWithOwners(QWidget& window);

// The Qt menu behind a menu, null before CreatePopupMenu.
QMenu* QtMenuOf(const CMenu& menu);
}
