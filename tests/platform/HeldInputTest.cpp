// Input that reaches the program while a wait pumps only the window system's own events is held
// back, and must reach its window once the wait is over, without the user touching anything
// again. On an X display only: there Qt's connection sets such input aside until it next reads the
// connection, which an idle program otherwise does only when the next X event comes.
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{
bool HaveTool(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Runs the event loop until `done` or the bound, as the main loop of a program does.
template <class F>
bool RunLoopUntil(F done, int boundMs)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(20);
    QTimer::singleShot(boundMs, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}
}

TEST(HeldInput, AClickMadeWhileAWaitPumpsReachesItsButtonWhenTheWaitEnds)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    if (!HaveTool("xdotool"))
        GTEST_SKIP() << "needs xdotool to click";

    QPushButton button(QStringLiteral("Read"));
    button.setGeometry(100, 100, 120, 40);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    button.activateWindow();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });

    // The pointer rests on the button first, so that the click is the last input the program gets.
    const QPoint centre = button.mapToGlobal(button.rect().center());
    const std::string move = "xdotool mousemove --sync " + std::to_string(centre.x()) + " " + std::to_string(centre.y());
    ASSERT_EQ(std::system(move.c_str()), 0);
    ASSERT_TRUE(RunLoopUntil([&] { return button.underMouse(); }, 10000)) << "the pointer did not reach the button";

    // A wait, such as one for a MIDI system's answer, pumps the window system's events while the
    // click comes in. The click returns once the X server has sent it; the wait goes on a little
    // longer, so that the program has read it off the connection before the wait ends.
    std::atomic<bool> clicked{false};
    std::thread clicker([&clicked] {
        std::system("xdotool click 1");
        clicked = true;
    });
    QElapsedTimer sinceClick;
    bool timing = false;
    while (!timing || sinceClick.elapsed() < 300)
    {
        PumpWindowSystemEvents();
        if (!timing && clicked)
        {
            timing = true;
            sinceClick.start();
        }
        QThread::msleep(5);
    }
    clicker.join();
    EXPECT_EQ(clicks, 0) << "the wait let the click through";

    // Back in the main loop, with no further input: the click arrives.
    EXPECT_TRUE(RunLoopUntil([&] { return clicks == 1; }, 10000)) << "the click stayed held back";
}
