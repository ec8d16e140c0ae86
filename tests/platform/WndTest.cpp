#include "platform/FrameBars.h"
#include "platform/Gdi.h"
#include "platform/Shell.h"
#include "platform/UiDriver.h"
#include "platform/WinApp.h"
#include "platform/Wnd.h"
#include "platform/Wnd_p.h"
#include "tests/support/PostedActions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <QPushButton>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
// Writes every handler call as one line.
class CLoggingWindow : public CWnd
{
public:
    std::vector<std::string> log;

protected:
    void Add(const char* what, UINT flags, CPoint p)
    {
        log.push_back(std::string(what) + " " + std::to_string(flags) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    void OnLButtonDown(UINT f, CPoint p) override { Add("ldown", f, p); }
    void OnLButtonUp(UINT f, CPoint p) override { Add("lup", f, p); }
    void OnLButtonDblClk(UINT f, CPoint p) override { Add("ldbl", f, p); }
    void OnRButtonDown(UINT f, CPoint p) override { Add("rdown", f, p); }
    void OnRButtonUp(UINT f, CPoint p) override { Add("rup", f, p); }
    void OnMouseMove(UINT f, CPoint p) override { Add("move", f, p); }
    BOOL OnMouseWheel(UINT f, short delta, CPoint) override
    {
        log.push_back("wheel " + std::to_string(f) + " " + std::to_string(delta));
        return TRUE;
    }
    void OnKeyDown(UINT vk, UINT, UINT flags) override
    {
        log.push_back("keydown " + std::to_string(vk) + " " + std::to_string(flags));
    }
    void OnKeyUp(UINT vk, UINT, UINT) override { log.push_back("keyup " + std::to_string(vk)); }
    void OnEnable(BOOL enable) override { log.push_back(enable ? "enable" : "disable"); }
    void OnActivate(UINT state, CWnd*, BOOL) override { log.push_back(state == WA_INACTIVE ? "inactive" : "active"); }
    void OnPaint() override
    {
        CPaintDC dc(this);
        dc.FillSolidRect(RECT{0, 0, 100, 100}, RGB(0, 255, 0));
        log.push_back("paint");
    }
};

QWidget* WidgetOf(CWnd& window)
{
    return window.GetImpl()->widget;
}

void Mouse(CWnd& window, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* widget = WidgetOf(window);
    QMouseEvent event(type, QPointF(local), QPointF(widget->mapToGlobal(local)), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

void Key(CWnd& window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, bool repeat = false)
{
    QKeyEvent event(type, key, modifiers, QString(), repeat);
    QApplication::sendEvent(WidgetOf(window), &event);
}

struct TwoWindows : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(a.CreateEx(0, "a", WS_VISIBLE, RECT{0, 0, 50, 50}, nullptr));
        ASSERT_TRUE(b.CreateEx(0, "b", WS_VISIBLE, RECT{100, 0, 150, 50}, nullptr));
    }
    CLoggingWindow a, b;
};
}

TEST_F(TwoWindows, MouseMessagesCarryButtonAndKeyFlags)
{
    Mouse(a, QEvent::MouseButtonPress, {3, 4}, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    Mouse(a, QEvent::MouseMove, {5, 6}, Qt::NoButton, Qt::LeftButton);
    Mouse(a, QEvent::MouseButtonRelease, {5, 6}, Qt::LeftButton, Qt::NoButton);
    Mouse(a, QEvent::MouseButtonDblClick, {5, 6}, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    Mouse(a, QEvent::MouseButtonPress, {1, 1}, Qt::RightButton, Qt::RightButton);
    Mouse(a, QEvent::MouseButtonPress, {1, 1}, Qt::MiddleButton, Qt::MiddleButton);   // no handler
    EXPECT_EQ(a.log, (std::vector<std::string>{"ldown 5 3,4", "move 1 5,6", "lup 0 5,6", "ldbl 9 5,6", "rdown 2 1,1"}));
}

TEST_F(TwoWindows, CaptureTakesTheMouseMessagesOfOtherWindows)
{
    a.SetCapture();
    EXPECT_EQ(CWnd::GetCapture(), &a);
    Mouse(b, QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::NoButton);
    ReleaseCapture();
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    Mouse(b, QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(a.log.size(), 1u);
    // b's (10, 10) is 110 pixels right of a's origin: the point may lie outside the captor.
    EXPECT_EQ(a.log[0], "move 0 110,10");
    EXPECT_EQ(b.log, (std::vector<std::string>{"move 0 10,10"}));
}

TEST_F(TwoWindows, WheelAndKeysWithAutoRepeatReleasesDropped)
{
    QWheelEvent wheel(QPointF(1, 1), QPointF(WidgetOf(a)->mapToGlobal(QPoint(1, 1))), QPoint(), QPoint(0, -240),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(WidgetOf(a), &wheel);
    Key(a, QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    Key(a, QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier, true);
    Key(a, QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier, true);
    Key(a, QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier);
    Key(a, QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier);
    Key(a, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(a.log, (std::vector<std::string>{"wheel 8 -240", "keydown 116 0", "keydown 116 16384", "keyup 116",
                                               "keydown 101 0", "keydown 65 0"}));
}

TEST_F(TwoWindows, PaintDrawsIntoTheBackBufferThroughAPaintDC)
{
    while (PumpAllMessages())
    {
    }
    a.log.clear();
    a.Invalidate();
    a.UpdateWindow();
    ASSERT_EQ(a.log, (std::vector<std::string>{"paint"}));
    const QImage& buffer = a.GetImpl()->backBuffer;
    ASSERT_EQ(buffer.size(), QSize(50, 50));
    EXPECT_EQ(buffer.pixel(49, 49), 0xFF00FF00u);
    a.UpdateWindow();   // nothing is invalid any more
    EXPECT_EQ(a.log.size(), 1u);
}

namespace
{
// Fills its whole client area with one colour at each paint, and then copies a bitmap that is
// transparent black (a 32-bit bitmap nobody drew on) over a part of it when one is given. With
// `covers` it says that its paint covers what it is given.
class CFillingWindow : public CWnd
{
public:
    COLORREF colour = RGB(255, 0, 0);
    CBitmap* transparent = nullptr;
    RECT transparentArea{0, 0, 0, 0};
    bool covers = false;

protected:
    bool PaintCoversUpdateRegion() const override { return covers; }
    void OnPaint() override
    {
        CPaintDC dc(this);
        dc.FillSolidRect(RECT{0, 0, 50, 50}, colour);
        if (!transparent)
            return;
        CDC source;
        source.CreateCompatibleDC(&dc);
        source.SelectObject(transparent);
        const CRect area(transparentArea);
        dc.BitBlt(area.left, area.top, area.Width(), area.Height(), &source, 0, 0, SRCCOPY);
    }
};

// What the window shows now, read from its surface without painting it again.
QImage Shown(CWnd& window)
{
    QWidget* widget = WidgetOf(window);
    return QGuiApplication::primaryScreen()->grabWindow(widget->winId()).toImage();
}

void PumpAll()
{
    while (PumpAllMessages())
    {
    }
}
}

TEST(WindowPaint, APartialRepaintChangesTheInvalidRegionOnlyInTheBufferAndOnTheWindow)
{
    struct Case
    {
        const char* name;
        std::vector<RECT> invalid;
    };
    const Case cases[] = {
        {"one rectangle", {RECT{10, 10, 20, 30}}},
        {"two rectangles", {RECT{10, 10, 20, 30}, RECT{30, 5, 45, 15}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFillingWindow window;
        ASSERT_TRUE(window.CreateEx(0, "fill", WS_VISIBLE, RECT{0, 0, 50, 50}, nullptr));
        PumpAll();
        window.Invalidate();
        window.UpdateWindow();
        ASSERT_EQ(Shown(window).pixel(25, 25), 0xFFFF0000u);

        window.colour = RGB(0, 0, 255);
        for (const RECT& r : c.invalid)
            window.InvalidateRect(&r);
        window.UpdateWindow();
        // The buffer as the next drawing on it finds it: a paint may have gone to the surface.
        PlatformDetail::CatchUpBackBuffer(*window.GetImpl(), *WidgetOf(window), true);
        const QImage& buffer = window.GetImpl()->backBuffer;
        const QImage shown = Shown(window);
        ASSERT_EQ(buffer.size(), QSize(50, 50));
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x)
            {
                const bool inside = std::any_of(c.invalid.begin(), c.invalid.end(),
                                                [&](const RECT& r) { return CRect(r).PtInRect(CPoint(x, y)); });
                const QRgb expected = inside ? 0xFF0000FFu : 0xFFFF0000u;
                ASSERT_EQ(buffer.pixel(x, y), expected) << "buffer at " << x << "," << y;
                ASSERT_EQ(shown.pixel(x, y), expected) << "window at " << x << "," << y;
            }
        window.DestroyWindow();
        PumpAll();
    }
}

// What a window shows of its client area, read from the surface of its top-level window without
// painting it again.
QImage ShownClient(CWnd& window)
{
    QWidget* widget = WidgetOf(window);
    QWidget* top = widget->window();
    const QImage whole = QGuiApplication::primaryScreen()->grabWindow(top->winId()).toImage();
    CRect client;
    window.GetClientRect(&client);
    return whole.copy(QRect(widget->mapTo(top, window.GetImpl()->ClientOrigin()), QSize(client.Width(), client.Height())));
}

TEST(WindowPaint, APaintThatCoversItsRegionGoesStraightToTheWindowAndShowsWhatTheBackBufferWould)
{
    enum class EPlace
    {
        kTopLevel,
        kUnderAMenuBar,
        kChildOfAWindow
    };
    const std::pair<const char*, EPlace> places[] = {{"top-level", EPlace::kTopLevel},
                                                     {"under a menu bar", EPlace::kUnderAMenuBar},
                                                     {"child of a window", EPlace::kChildOfAWindow}};
    CBitmap transparent;
    ASSERT_TRUE(transparent.CreateDIBSection(10, 10));
    for (const auto& [name, place] : places)
    {
        SCOPED_TRACE(name);
        CFillingWindow parent;
        CFillingWindow window;
        window.covers = true;
        CWindowMenuBar bar;
        if (place == EPlace::kChildOfAWindow)
        {
            ASSERT_TRUE(parent.CreateEx(0, "parent", WS_VISIBLE, RECT{0, 0, 80, 80}, nullptr));
            ASSERT_TRUE(window.CreateEx(0, "fill", WS_CHILD | WS_VISIBLE, RECT{7, 9, 57, 59}, &parent));
        }
        else
            ASSERT_TRUE(window.CreateEx(0, "fill", WS_VISIBLE, RECT{0, 0, 50, 50}, nullptr));
        if (place == EPlace::kUnderAMenuBar)
        {
            ASSERT_TRUE(bar.Create(&window, {CBarMenu("&Menu", {{1, "&One", ""}})}, [](UINT) { return true; },
                                   [](UINT) {}));
            ASSERT_GT(window.GetImpl()->clientTop, 0);
        }
        PumpAll();
        window.Invalidate();
        window.UpdateWindow();
        ASSERT_EQ(ShownClient(window).pixel(25, 25), 0xFFFF0000u);

        // A part repainted in another colour, with transparent pixels copied over some of it.
        window.colour = RGB(0, 0, 255);
        window.transparent = &transparent;
        window.transparentArea = RECT{15, 20, 25, 30};
        const std::vector<RECT> invalid{RECT{10, 10, 20, 30}, RECT{30, 5, 45, 15}};
        for (const RECT& r : invalid)
            window.InvalidateRect(&r);
        window.UpdateWindow();
        EXPECT_TRUE(window.GetImpl()->backBuffer.isNull()) << "the paint went through a back buffer";
        const QImage shown = ShownClient(window);
        ASSERT_EQ(shown.size(), QSize(50, 50));
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x)
            {
                const CPoint p(x, y);
                const bool inside = std::any_of(invalid.begin(), invalid.end(), [&](const RECT& r) { return CRect(r).PtInRect(p); });
                const QRgb expected = !inside ? 0xFFFF0000u : CRect(window.transparentArea).PtInRect(p) ? 0xFF000000u : 0xFF0000FFu;
                ASSERT_EQ(shown.pixel(x, y), expected) << "window at " << x << "," << y;
            }
        // A client context reads what the window shows.
        {
            CClientDC dc(&window);
            EXPECT_EQ(dc.GetPixel(17, 25) & 0xFFFFFF, RGB(0, 0, 0));
            EXPECT_EQ(dc.GetPixel(12, 12) & 0xFFFFFF, RGB(0, 0, 255));
            EXPECT_EQ(dc.GetPixel(40, 40) & 0xFFFFFF, RGB(255, 0, 0));
        }

        // A picture taken by painting the window again, through a back buffer, is the same.
        window.Invalidate();
        window.UpdateWindow();
        const QImage painted = ShownClient(window);
        const QImage grabbed = WidgetOf(window)->grab().toImage().copy(QRect(window.GetImpl()->ClientOrigin(), QSize(50, 50)));
        ASSERT_EQ(grabbed.size(), painted.size());
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x)
                ASSERT_EQ(grabbed.pixel(x, y), painted.pixel(x, y)) << "picture at " << x << "," << y;
        window.DestroyWindow();
        if (place == EPlace::kChildOfAWindow)
            parent.DestroyWindow();
        PumpAll();
    }
}

namespace
{
// Draws one square in its colour at each paint and leaves the rest of its client area as it was.
class CSquareWindow : public CWnd
{
public:
    COLORREF colour = RGB(255, 0, 0);
    bool drawsSquare = true;

protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        if (drawsSquare)
            dc.FillSolidRect(RECT{20, 20, 30, 30}, colour);
    }
};
}

// A window whose paint leaves pixels undrawn paints straight onto its surface while that surface
// still shows the window; whatever may have put other pixels there sends the paint through the
// back buffer again, so the window shows what the buffer keeps.
TEST(WindowPaint, APaintThatLeavesPixelsUndrawnShowsWhatTheWindowKeptWhateverCameBetween)
{
    struct Case
    {
        const char* name;
        std::function<void(CSquareWindow&)> between;
        CPoint probe;
        QRgb expected;
    };
    const Case cases[] = {
        {"nothing", [](CSquareWindow&) {}, CPoint(5, 5), 0xFF000000u},
        {"a client context drew",
         [](CSquareWindow& w) {
             CClientDC dc(&w);
             dc.FillSolidRect(RECT{0, 0, 10, 10}, RGB(0, 255, 0));
             // Painted before the drawing is over, as a window updated from a handler is.
             w.UpdateWindow();
             dc.FillSolidRect(RECT{0, 40, 10, 50}, RGB(0, 255, 0));
         },
         CPoint(5, 45), 0xFF00FF00u},
        {"a child window came and went",
         [](CSquareWindow& w) {
             CFillingWindow child;
             child.colour = RGB(255, 255, 0);
             ASSERT_TRUE(child.CreateEx(0, "child", WS_CHILD | WS_VISIBLE, RECT{0, 0, 15, 15}, &w));
             PumpAll();
             child.DestroyWindow();
         },
         CPoint(5, 5), 0xFF000000u},
        {"the window grew",
         [](CSquareWindow& w) {
             // The square shows from the paints before, not drawn again.
             w.drawsSquare = false;
             w.SetWindowPos(nullptr, 0, 0, 60, 60, SWP_NOMOVE | SWP_NOZORDER);
             PumpAll();
         },
         CPoint(55, 55), 0xFF000000u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSquareWindow window;
        ASSERT_TRUE(window.CreateEx(0, "square", WS_VISIBLE, RECT{0, 0, 50, 50}, nullptr));
        PumpAll();
        window.Invalidate();
        window.UpdateWindow();
        window.colour = RGB(0, 0, 255);
        window.Invalidate();
        window.UpdateWindow();
        EXPECT_TRUE(window.GetImpl()->backBufferBehind) << "the repaint went through the back buffer";
        c.between(window);
        PumpAll();
        window.Invalidate();
        window.UpdateWindow();

        const QImage shown = Shown(window);
        EXPECT_EQ(shown.pixel(c.probe.x, c.probe.y), c.expected);
        EXPECT_EQ(shown.pixel(25, 25), 0xFF0000FFu);
        EXPECT_EQ(shown.pixel(35, 35), 0xFF000000u);
        // What the window shows is what a client context reads.
        CClientDC dc(&window);
        EXPECT_EQ(dc.GetPixel(c.probe.x, c.probe.y) & 0xFFFFFF, c.expected & 0xFFFFFF);
        EXPECT_EQ(dc.GetPixel(25, 25) & 0xFFFFFF, RGB(0, 0, 255));
        window.DestroyWindow();
        PumpAll();
    }
}

TEST(WindowPaint, TransparentBufferPixelsShowBlackNotWhatTheWindowShowedBefore)
{
    CBitmap transparent;
    ASSERT_TRUE(transparent.CreateDIBSection(10, 10));
    CFillingWindow window;
    ASSERT_TRUE(window.CreateEx(0, "fill", WS_VISIBLE, RECT{0, 0, 50, 50}, nullptr));
    PumpAll();
    window.Invalidate();
    window.UpdateWindow();
    ASSERT_EQ(Shown(window).pixel(25, 25), 0xFFFF0000u);

    // A blit to a window shows the colour channels of the pixels it copies, whatever their alpha.
    window.transparent = &transparent;
    window.transparentArea = RECT{20, 20, 30, 30};
    window.Invalidate();
    window.UpdateWindow();
    const QImage shown = Shown(window);
    EXPECT_EQ(shown.pixel(25, 25), 0xFF000000u);
    EXPECT_EQ(shown.pixel(19, 25), 0xFFFF0000u);
    EXPECT_EQ(shown.pixel(30, 25), 0xFFFF0000u);
    window.DestroyWindow();
    PumpAll();
}

// A window nothing has drawn on shows black and keeps no back buffer: not for a paint that draws
// nothing, nor for a client context that only measures text. What is drawn on it later shows
// over black, as it did when every window had its buffer from the start.
TEST(WindowPaint, AWindowNothingDrewOnShowsBlackWithoutABackBufferUntilSomethingDraws)
{
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, "blank", WS_VISIBLE, RECT{0, 0, 50, 50}, nullptr));
    PumpAll();
    window.Invalidate();
    window.UpdateWindow();
    EXPECT_EQ(Shown(window).pixel(25, 25), 0xFF000000u);
    EXPECT_TRUE(window.GetImpl()->backBuffer.isNull());
    {
        CClientDC dc(&window);
        EXPECT_GT(dc.GetTextExtent("Abc", 3).cx, 0);
    }
    PumpAll();
    EXPECT_TRUE(window.GetImpl()->backBuffer.isNull()) << "measuring text made a back buffer";

    {
        CClientDC dc(&window);
        dc.FillSolidRect(RECT{10, 10, 20, 20}, RGB(0, 255, 0));
    }
    PumpAll();
    EXPECT_EQ(window.GetImpl()->backBuffer.size(), QSize(50, 50));
    const QImage shown = Shown(window);
    EXPECT_EQ(shown.pixel(15, 15), 0xFF00FF00u);
    EXPECT_EQ(shown.pixel(5, 5), 0xFF000000u);
    EXPECT_EQ(shown.pixel(25, 25), 0xFF000000u);
    // Painted again, it shows what was drawn on it, not black.
    window.Invalidate();
    window.UpdateWindow();
    EXPECT_EQ(Shown(window).pixel(15, 15), 0xFF00FF00u);
    window.DestroyWindow();
    PumpAll();
}

TEST_F(TwoWindows, MenuBarStandsAboveAClientAreaThatKeepsItsSizeAndCoordinates)
{
    std::vector<UINT> ran;
    CWindowMenuBar bar;
    ASSERT_TRUE(bar.Create(&a, {CBarMenu("&Menu", {{1, "&One", ""}, {0, "", ""}, {2, "&Two", ""}})},
                           [](UINT id) { return id != 2; }, [&](UINT id) { ran.push_back(id); }));
    const int top = a.GetImpl()->clientTop;
    ASSERT_GT(top, 0);
    EXPECT_EQ(WidgetOf(a)->height(), 50 + top);
    CRect client;
    a.GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, 50, 50));

    // Input, drawing and screen points all use the client area below the bar.
    Mouse(a, QEvent::MouseButtonPress, {3, top + 4}, Qt::LeftButton, Qt::LeftButton);
    UiDriver::Click(a, POINT{7, 8});
    EXPECT_EQ(a.log.front(), "ldown 1 3,4");
    EXPECT_NE(std::find(a.log.begin(), a.log.end(), "ldown 1 7,8"), a.log.end());
    POINT origin{0, 0};
    a.ClientToScreen(&origin);
    EXPECT_EQ(QPoint(origin.x, origin.y), WidgetOf(a)->mapToGlobal(QPoint(0, top)));
    a.ScreenToClient(&origin);
    EXPECT_EQ(origin.y, 0);
    while (PumpAllMessages())
    {
    }
    a.Invalidate();
    a.UpdateWindow();
    EXPECT_EQ(a.GetImpl()->backBuffer.size(), QSize(50, 50));
    const QImage picture = WidgetOf(a)->grab().toImage();
    EXPECT_EQ(picture.pixel(49, top + 49), 0xFF00FF00u);
    EXPECT_NE(picture.pixel(49, top - 1), 0xFF00FF00u);

    // A greyed entry runs nothing; an enabled one runs its command.
    ASSERT_TRUE(UiDriver::OpenMenuBarMenu(a, 0));
    EXPECT_EQ(UiDriver::DescribePopupMenu(), (std::vector<std::string>{"&One", "-", "~&Two"}));
    UiDriver::ChoosePopupMenuItem({2});
    UiDriver::ClosePopupMenus();
    ASSERT_TRUE(UiDriver::OpenMenuBarMenu(a, 0));
    ASSERT_TRUE(UiDriver::ChoosePopupMenuItem({0}));
    EXPECT_EQ(ran, std::vector<UINT>{1});
    EXPECT_FALSE(bar.IsCommandEnabled(2));

    // Hidden, the bar gives its room back; the client area still keeps its size.
    bar.Show(false);
    EXPECT_EQ(a.GetImpl()->clientTop, 0);
    EXPECT_EQ(WidgetOf(a)->height(), 50);
    EXPECT_FALSE(UiDriver::OpenMenuBarMenu(a, 0));
    bar.Show(true);
    EXPECT_EQ(a.GetImpl()->clientTop, top);
    bar.Destroy();
    EXPECT_EQ(WidgetOf(a)->height(), 50);
    EXPECT_TRUE(UiDriver::DescribeMenuBar(a).empty());
}

TEST_F(TwoWindows, EnablingAndActivationReachTheirHandlers)
{
    while (PumpAllMessages())
    {
    }
    a.log.clear();
    b.log.clear();
    EXPECT_FALSE(a.EnableWindow(FALSE));
    EXPECT_TRUE(a.EnableWindow(TRUE));
    EXPECT_EQ(a.log, (std::vector<std::string>{"disable", "enable"}));
    a.log.clear();
    a.SetActiveWindow();
    PumpAllMessages();
    b.SetActiveWindow();
    PumpAllMessages();
    a.log.erase(std::remove(a.log.begin(), a.log.end(), "paint"), a.log.end());
    EXPECT_EQ(a.log, (std::vector<std::string>{"active", "inactive"}));
    EXPECT_TRUE(b.IsActiveWindow());
}

// A click or key that reaches the program while start-up work still waits for its turn finds
// that work done (the MIDI devices a Read needs, say), not still waiting behind it.
TEST_F(TwoWindows, TheFirstClickOrKeyRunsTheDeferredStartUpWorkBeforeItIsHandled)
{
    while (PumpAllMessages())
    {
    }
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::KeyPress})
    {
        SCOPED_TRACE(type);
        a.log.clear();
        // The work is deferred, and the input arrives, after the first idle pass: the input is
        // handled before the loop runs dry again.
        struct CInputAfterIdleApp : CWinApp
        {
            CInputAfterIdleApp(CLoggingWindow& w, QEvent::Type t) : CWinApp("Test"), window(w), type(t) {}
            CLoggingWindow& window;
            QEvent::Type type;
            bool posted = false;
            BOOL OnIdle(LONG) override
            {
                if (posted)
                {
                    PostQuitMessage(0);
                    return FALSE;
                }
                posted = true;
                DeferUntilIdle([this] { window.log.push_back("deferred"); });
                QWidget* widget = WidgetOf(window);
                if (type == QEvent::MouseButtonPress)
                    QCoreApplication::postEvent(widget, new QMouseEvent(type, QPointF(3, 4), QPointF(widget->mapToGlobal(QPoint(3, 4))),
                                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
                else
                    QCoreApplication::postEvent(widget, new QKeyEvent(type, Qt::Key_F5, Qt::NoModifier));
                return FALSE;
            }
        } app(a, type);
        EXPECT_EQ(app.Run(), 0);
        a.log.erase(std::remove(a.log.begin(), a.log.end(), "paint"), a.log.end());
        ASSERT_EQ(a.log.size(), 2u);
        EXPECT_EQ(a.log[0], "deferred");
    }
}

TEST(Shell, MessageBoxesGoThroughTheHook)
{
    std::vector<std::string> shown;
    auto previous = SetMessageBoxHook([&](const char* text, const char* caption, UINT type) {
        shown.push_back(std::string(caption) + ":" + text + ":" + std::to_string(type));
        return IDNO;
    });
    EXPECT_EQ(MessageBox(nullptr, "Save?", "Q9", MB_YESNO | MB_ICONQUESTION), IDNO);
    SetMessageBoxHook(previous);
    EXPECT_EQ(shown, (std::vector<std::string>{"Q9:Save?:36"}));
}

namespace
{
// Raises a real message box from inside its mouse-release or key handler, as a panel's button
// does, and keeps the answer.
class CAskingWindow : public CWnd
{
public:
    int answer = 0;

protected:
    void OnLButtonUp(UINT, CPoint) override { Ask(); }
    void OnKeyDown(UINT, UINT, UINT) override { Ask(); }
    void OnPaint() override
    {
        CPaintDC dc(this);
        dc.FillSolidRect(RECT{0, 0, 200, 100}, RGB(40, 50, 60));
    }

private:
    void Ask() { answer = MessageBox(this, "The names could not be read.", "Q9", MB_OKCANCEL | MB_ICONSTOP); }
};

// How many colours the picture shows: one for a window nothing was painted on.
size_t ColoursOf(const QImage& picture)
{
    std::set<QRgb> seen;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            seen.insert(picture.pixel(x, y));
    return seen.size();
}
}

// A box asked from inside a window's input handler runs its own loop while the handler waits:
// the window system gets its painted picture (what the screen holds, not a fresh rendering), and
// the user's answer comes back to the handler.
TEST(Shell, AMessageBoxAskedFromInsideAnInputHandlerShowsItsPictureAndAnswers)
{
    const struct
    {
        const char* raisedBy;
        bool byKey;
        bool accept;
        int answer;
    } cases[] = {{"a mouse release, answered OK", false, true, IDOK},
                 {"a key press, answered with Escape", true, false, IDCANCEL}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.raisedBy);
        CAskingWindow window;
        ASSERT_TRUE(window.CreateEx(0, "asking", WS_CAPTION | WS_VISIBLE, RECT{20, 20, 220, 120}, nullptr));
        window.SetFocus();
        PumpAllMessages();
        size_t colours = 0;
        bool asked = false;
        const auto answerTheBox = [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            asked = true;
            // The box's first paint may still be on its way: a few turns of its loop, bounded.
            QScreen* screen = box->screen();
            for (int turn = 0; turn < 200 && colours <= 2; ++turn)
            {
                QCoreApplication::processEvents();
                colours = ColoursOf(screen->grabWindow(box->winId()).toImage());
            }
            if (c.accept)
                box->button(QMessageBox::Ok)->click();
            else
                UiDriver::PressKey(VK_ESCAPE);
        };
        // Runs inside the box's loop; a box left open by a failure is closed all the same.
        CPostedActions actions;
        actions.Post(answerTheBox);
        actions.Post([] {
            if (QWidget* open = QApplication::activeModalWidget())
                open->close();
        });
        if (c.byKey)
            UiDriver::PressKey(VK_F1);
        else
            UiDriver::Click(window, POINT{30, 30});
        EXPECT_TRUE(asked);
        EXPECT_GT(colours, 2u) << "nothing painted reached the window system";
        EXPECT_EQ(window.answer, c.answer);
        window.DestroyWindow();
        PumpAllMessages();
    }
}

// What a box says is shown as written: a name that looks like markup ("<b>", "&lt;") is not
// read as markup, so none of it is lost or changed on the way to the screen.
TEST(Shell, AMessageBoxShowsItsTextAsWrittenNotAsMarkup)
{
    const std::string said = "Unable to read <b>Patch</b> &lt;1&gt;.syx";
    QString shown;
    bool asked = false;
    CPostedActions actions;
    actions.Post([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        asked = true;
        for (const QLabel* label : box->findChildren<QLabel*>())
            if (label->text() == QString::fromStdString(said))
            {
                // The label renders it as plain text, as a document would otherwise show it.
                QTextDocument rendered;
                if (label->textFormat() == Qt::PlainText)
                    rendered.setPlainText(label->text());
                else
                    rendered.setHtml(label->text());
                shown = rendered.toPlainText();
            }
        box->button(QMessageBox::Ok)->click();
    });
    actions.Post([] {
        if (QWidget* open = QApplication::activeModalWidget())
            open->close();
    });
    EXPECT_EQ(MessageBox(nullptr, said.c_str(), "Q9", MB_OK), IDOK);
    EXPECT_TRUE(asked);
    EXPECT_EQ(shown.toStdString(), said);
}

// A box that tells the end of a wait must not show the wait: the box is the user's turn, and
// every window shows its own cursor until it closes. Then the program's cursor is back as the
// program left it meanwhile.
TEST(Shell, AMessageBoxShowsNoWaitCursorAndTheProgramsCursorComesBackAfterIt)
{
    const struct
    {
        const char* name;
        std::function<void()> duringTheBox;
        int after;
    } cases[] = {
        {"the wait goes on", [] {}, IDC_WAIT},
        {"another cursor is asked for meanwhile", [] { SetProgramCursor(IDC_CROSS, true); }, IDC_CROSS},
        {"the wait ended meanwhile", [] { RestoreWindowCursors(); }, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SetProgramCursor(IDC_WAIT, true));
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        bool asked = false;
        const QCursor* overBox = nullptr;
        CPostedActions actions;
        actions.Post([&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            asked = true;
            overBox = QGuiApplication::overrideCursor();
            c.duringTheBox();
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "a cursor asked for while the box is up shows over it";
            box->button(QMessageBox::Ok)->click();
        });
        actions.Post([] {
            if (QWidget* open = QApplication::activeModalWidget())
                open->close();
        });
        EXPECT_EQ(MessageBox(nullptr, "Unable to read data.", "Q9", MB_OK), IDOK);
        EXPECT_TRUE(asked);
        EXPECT_EQ(overBox, nullptr) << "the wait cursor shows over the box";
        EXPECT_EQ(GetProgramCursor(), c.after);
        const QCursor* shown = QGuiApplication::overrideCursor();
        if (c.after < 0)
            EXPECT_EQ(shown, nullptr);
        else
        {
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->shape(), c.after == IDC_WAIT ? Qt::WaitCursor : Qt::CrossCursor);
        }
        RestoreWindowCursors();
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Other programs read and write the clipboard as UTF-8: Japanese goes both ways unchanged, a
// stray byte as the Latin-1 character it shows.
TEST(Shell, ClipboardTextIsUtf8)
{
    const struct
    {
        const char* set;
        const char* got;
    } cases[] = {{"F0 41 10 音色 1", "F0 41 10 音色 1"}, {"caf\xe9 1", "caf\xc3\xa9 1"}};
    for (const auto& c : cases)
    {
        ASSERT_TRUE(SetClipboardText(c.set));
        std::string text;
        ASSERT_TRUE(GetClipboardText(&text));
        EXPECT_EQ(text, c.got);
    }
}

TEST(Shell, ProgramCursorsAreKnownByTheirIds)
{
    EXPECT_TRUE(SetProgramCursor(IDC_WAIT, true));
    EXPECT_EQ(GetProgramCursor(), IDC_WAIT);
    EXPECT_TRUE(SetProgramCursor(26643, false));
    EXPECT_FALSE(SetProgramCursor(26644, false));
    EXPECT_EQ(GetProgramCursor(), 26643);
    RestoreWindowCursors();
    EXPECT_EQ(GetProgramCursor(), -1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

namespace
{
class CDropTarget : public CWnd
{
public:
    std::vector<std::vector<std::string>> drops;

protected:
    void OnDropFiles(const std::vector<std::string>& paths) override { drops.push_back(paths); }
};
}

TEST(WindowDrop, OnlyAWindowThatAcceptsFilesGetsThemInTheOrderGiven)
{
    CDropTarget window;
    ASSERT_TRUE(window.CreateEx(0, "target", WS_CAPTION, CRect(10, 10, 110, 60), nullptr));
    window.ShowWindow(SW_SHOW);
    const std::vector<std::string> files = {"/tmp/b patch.q9e", "/tmp/a.q9e", "/tmp/\xC3\xA9t\xC3\xA9.q9e"};
    EXPECT_FALSE(UiDriver::DropFiles(window, files));
    EXPECT_TRUE(window.drops.empty());
    window.DragAcceptFiles(TRUE);
    EXPECT_TRUE(UiDriver::DropFiles(window, files));
    ASSERT_EQ(window.drops.size(), 1u);
    EXPECT_EQ(window.drops[0], files);
    window.DragAcceptFiles(FALSE);
    EXPECT_FALSE(UiDriver::DropFiles(window, files));
    window.DestroyWindow();
}
