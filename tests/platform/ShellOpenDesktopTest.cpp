// The desktop's opener behind ShellOpen: a stand-in xdg-open takes the path and ends with the
// status a real one gives. An opener that ends while the viewer is looked up answers at once; one
// that runs the viewer itself is reported on when it ends; without any opener, ShellOpen says at
// once that nothing could be started.
#include "platform/ShellOpen.h"
#include "tests/support/StandInOpener.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <string>

TEST(ShellOpenDesktop, TheOpenersExitStatusIsTheAnswerAndNoOpenerMeansNothingStarted)
{
    const struct
    {
        const char* name;
        int exitStatus;
        bool opened;
    } cases[] = {
        {"a viewer shows the file", 0, true},
        {"no application for the file", 3, false},
    };
    CStandInOpener opener(0);
    const std::string manual = "/opt/q9/Manual/Talvarix Editor Manual.pdf";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        opener.SetExitStatus(c.exitStatus);
        bool called = false;
        EXPECT_EQ(ShellOpen(manual, [&](bool) { called = true; }), c.opened);
        EXPECT_FALSE(called) << "an answer given at once is not given twice";
    }
    EXPECT_EQ(opener.OpenedPaths(), manual + "\n" + manual + "\n") << "the path reaches the opener as one argument";

    opener.Remove();
    bool called = false;
    EXPECT_FALSE(ShellOpen(manual, [&](bool) { called = true; }));
    EXPECT_FALSE(called);
}

TEST(ShellOpenDesktop, AnOpenerThatRunsTheViewerIsReportedOnWhenItEnds)
{
    CStandInOpener opener(3);
    opener.RunViewerInForeground();
    std::optional<bool> outcome;
    EXPECT_TRUE(ShellOpen("/opt/q9/Manual/Talvarix Editor Manual.pdf", [&](bool opened) { outcome = opened; }));
    EXPECT_FALSE(outcome.has_value());
    opener.CloseViewer();
    QEventLoop loop;
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (outcome)
            loop.quit();
    });
    poll.start(10);
    loop.exec();
    ASSERT_TRUE(outcome.has_value()) << "the opener's end was not reported";
    EXPECT_FALSE(*outcome);
}
