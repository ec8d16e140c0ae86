// What a top-level window's style tells the window manager: the buttons of its title bar, whether
// the user may size it, the window it is kept with, and what becomes of the window manager's
// minimise, maximise and full screen when the window does not take them.
#include "platform/FrameBars.h"
#include "platform/Messages.h"
#include "platform/WindowPlacement.h"
#include "platform/Wnd.h"
#include "platform/Wnd_p.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Notes the window menu's commands; with `refuse`, keeps them from the default handling.
class CCommandWindow : public CWnd
{
public:
    std::vector<WPARAM> commands;
    WPARAM refuse = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SYSCOMMAND)
        {
            commands.push_back(wParam & 0xFFF0);
            if ((wParam & 0xFFF0) == refuse)
                return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

QWidget* WidgetOf(CWnd& window) { return window.GetImpl()->widget; }

void Pump()
{
    for (int turn = 0; turn < 5; ++turn)
    {
        QCoreApplication::processEvents();
        PumpAllMessages();
    }
}

// The window manager puts the window in a state of its own accord, as the user asked it to.
void StateFromWindowManager(CWnd& window, Qt::WindowStates state)
{
    WidgetOf(window)->setWindowState(state);
    Pump();
}

bool HoldsSize(CWnd& window, QSize size)
{
    QWidget* w = WidgetOf(window);
    return w->minimumSize() == size && w->maximumSize() == size && w->size() == size;
}

bool Sizable(CWnd& window)
{
    QWidget* w = WidgetOf(window);
    return w->minimumSize() == QSize(0, 0) && w->maximumSize() == QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}
}

TEST(WindowStyle, TitleBarButtonsAndSizingFollowTheStyle)
{
    const struct
    {
        DWORD style;
        bool minimize, maximize, sizable;
    } cases[] = {
        {WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, true, false, false},   // a panel's window
        {WS_CAPTION | WS_SYSMENU, false, false, false},                   // a modal panel's
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, false, false, true},         // a dialog, sized as it was
        {WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, false, false, true},    // a text window
        {WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, true, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.style);
        CWnd window;
        ASSERT_TRUE(window.CreateEx(0, "w", c.style | WS_VISIBLE, RECT{10, 10, 130, 90}, nullptr));
        const Qt::WindowFlags flags = WidgetOf(window)->windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), c.minimize);
        EXPECT_EQ(flags.testFlag(Qt::WindowMaximizeButtonHint), c.maximize);
        EXPECT_EQ(Sizable(window), c.sizable);
        EXPECT_EQ(HoldsSize(window, QSize(120, 80)), !c.sizable);
    }
    // A window without a title bar is left as it was: no frame at all.
    CWnd popup;
    ASSERT_TRUE(popup.CreateEx(0, "p", WS_POPUP, RECT{0, 0, 20, 20}, nullptr));
    EXPECT_TRUE(WidgetOf(popup)->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(Sizable(popup));
}

TEST(WindowStyle, AWindowOfFixedSizeTakesEverySizeTheProgramGivesIt)
{
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, "w", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, RECT{10, 10, 110, 70}, nullptr));
    ASSERT_TRUE(HoldsSize(window, QSize(100, 60)));
    window.SetWindowPos(nullptr, 0, 0, 140, 90, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(HoldsSize(window, QSize(140, 90)));
    window.MoveWindow(RECT{20, 20, 100, 60});
    EXPECT_TRUE(HoldsSize(window, QSize(80, 40)));

    // A menu bar grows the window, and hidden gives the room back.
    CWindowMenuBar bar;
    ASSERT_TRUE(bar.Create(&window, {CBarMenu("&Menu", {{1, "&One", ""}})}, [](UINT) { return true; }, [](UINT) {}));
    const int top = window.GetImpl()->clientTop;
    ASSERT_GT(top, 0);
    EXPECT_TRUE(HoldsSize(window, QSize(80, 40 + top)));
    bar.Show(false);
    EXPECT_TRUE(HoldsSize(window, QSize(80, 40)));
    bar.Destroy();
}

TEST(WindowStyle, TheProgramMaximisesAWindowOfFixedSizeAndGetsItsSizeBackOnRestore)
{
    CCommandWindow window;
    ASSERT_TRUE(window.CreateEx(0, "w", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, RECT{10, 10, 110, 70}, nullptr));
    CWindowMenuBar bar;
    ASSERT_TRUE(bar.Create(&window, {CBarMenu("&Menu", {{1, "&One", ""}})}, [](UINT) { return true; }, [](UINT) {}));
    const int top = window.GetImpl()->clientTop;
    Pump();

    ASSERT_TRUE(ShowWindowState(&window, SW_MAXIMIZE));
    Pump();
    EXPECT_TRUE(IsZoomed(&window));
    EXPECT_TRUE(Sizable(window));
    // The bar goes while the window fills the screen: the size to return to loses it too.
    bar.Show(false);
    ASSERT_TRUE(ShowWindowState(&window, SW_RESTORE));
    Pump();
    EXPECT_FALSE(IsZoomed(&window));
    EXPECT_TRUE(HoldsSize(window, QSize(100, 60)));
    bar.Show(true);
    EXPECT_TRUE(HoldsSize(window, QSize(100, 60 + top)));

    // The window's own command maximises it as well.
    window.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
    Pump();
    EXPECT_TRUE(IsZoomed(&window));
    window.SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    Pump();
    EXPECT_TRUE(HoldsSize(window, QSize(100, 60 + top)));
    bar.Destroy();
}

TEST(WindowStyle, TheWindowManagersCommandsReachTheWindowWhichMayRefuseThem)
{
    CCommandWindow taking, refusing;
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE;
    ASSERT_TRUE(taking.CreateEx(0, "t", style, RECT{10, 10, 110, 70}, nullptr));
    ASSERT_TRUE(refusing.CreateEx(0, "r", style, RECT{200, 10, 300, 70}, nullptr));
    refusing.refuse = SC_MINIMIZE;
    Pump();

    StateFromWindowManager(taking, Qt::WindowMinimized);
    EXPECT_EQ(taking.commands, std::vector<WPARAM>{SC_MINIMIZE});
    EXPECT_TRUE(IsIconic(&taking));

    StateFromWindowManager(refusing, Qt::WindowMinimized);
    // The window system may report the state once more on the way back: asked again, refused again.
    ASSERT_FALSE(refusing.commands.empty());
    EXPECT_EQ(std::count(refusing.commands.begin(), refusing.commands.end(), SC_MINIMIZE),
              static_cast<long>(refusing.commands.size()));
    EXPECT_FALSE(IsIconic(&refusing)) << "back on the screen";
    EXPECT_TRUE(refusing.IsWindowVisible());

    // A window of fixed size is not made to fill the screen either.
    StateFromWindowManager(refusing, Qt::WindowFullScreen);
    EXPECT_FALSE(WidgetOf(refusing)->isFullScreen());
    EXPECT_TRUE(HoldsSize(refusing, QSize(100, 60)));
}

TEST(WindowStyle, AnOwnedFrameIsKeptWithItsOwnerButLivesOnItsOwn)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, "owner", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, RECT{10, 10, 210, 110}, nullptr));
    Pump();
    auto* frame = new CWnd;
    ASSERT_TRUE(frame->CreateEx(0, "frame", WS_CAPTION | WS_SYSMENU, RECT{40, 40, 100, 80}, &owner));
    frame->ShowWindow(SW_SHOWNA);
    Pump();
    QWidget* widget = WidgetOf(*frame);
    EXPECT_EQ(widget->parentWidget(), nullptr);
    ASSERT_NE(widget->windowHandle(), nullptr);
    EXPECT_EQ(widget->windowHandle()->transientParent(), WidgetOf(owner)->windowHandle());
    EXPECT_EQ(frame->GetParent(), &owner);

    // Disabling the owner leaves the frame as it was; so does destroying it.
    owner.EnableWindow(FALSE);
    EXPECT_TRUE(frame->IsWindowEnabled());
    owner.EnableWindow(TRUE);
    owner.DestroyWindow();
    Pump();
    EXPECT_NE(frame->GetSafeHwnd(), nullptr);
    EXPECT_TRUE(frame->IsWindowVisible());
    delete frame;

    // A dialog stays its owner's child as before.
    CWnd dialogOwner, dialog;
    ASSERT_TRUE(dialogOwner.CreateEx(0, "o", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, RECT{10, 10, 110, 110}, nullptr));
    ASSERT_TRUE(dialog.CreateEx(0, "d", WS_POPUP | WS_CAPTION | WS_SYSMENU, RECT{20, 20, 60, 60}, &dialogOwner));
    EXPECT_EQ(WidgetOf(dialog)->parentWidget(), WidgetOf(dialogOwner));
}
