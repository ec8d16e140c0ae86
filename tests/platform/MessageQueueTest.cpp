/*
 * Exercises the platform's message queue and main loop. Each test posts messages or sets timers on
 * a recording window, then drives one of the pump variants and checks which messages arrived, in
 * what order, and what is still queued. The variants are: everything, only messages below WM_USER,
 * only request-wait messages, and the window-system pass. The fixture creates a message-only
 * window and drains the queue before and after each test, so nothing left over leaks into the next
 * one. Fixture tests advance a CVirtualClock by hand and fire due timers with FireDueTimers; the
 * tests without the fixture run on the system clock. Several tests nest a pump inside a handler to
 * check that held-back messages, deferred destruction and deferred work still reach the outer
 * loop.
 */
#include "platform/Gdi.h"
#include "platform/Messages.h"
#include "platform/WinApp.h"
#include "platform/Wnd.h"
#include "tests/support/VirtualClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// Records every message and tick it receives, in order.
class CRecordingWindow : public CWnd
{
public:
    // Every message WindowProc sees, as (message, wParam). It is appended before the hook and the
    // base handling run, so the order is arrival order even when a handler posts or pumps.
    std::vector<std::pair<UINT, WPARAM>> received;
    // Optional hook run after each message is recorded. Tests use it to post, pump, quit or
    // destroy from inside a handler, which nests a pump within a delivery.
    std::function<void(UINT, WPARAM)> onMessage;
    // Stays 0 until the platform finishes destroying the window. This lets a test tell a requested
    // destruction from a completed one.
    int ncDestroyed = 0;

protected:
    // Records the message first, then forwards to CWnd::WindowProc so the normal handlers (OnTimer
    // and the like) still run.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        received.emplace_back(message, wParam);
        if (onMessage)
            onMessage(message, wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Only counts; nothing is deleted here, so a heap-allocated window must still be deleted by
    // its test.
    void PostNcDestroy() override { ++ncDestroyed; }
};

class MessageQueue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The queue is drained after creation so that messages produced by creating the window are
        // not counted by any test.
        ASSERT_TRUE(window.CreateMessageWindow());
        Drain();
    }
    void TearDown() override { Drain(); }
    static void Drain()
    {
        // PumpAllMessages reports whether the pass delivered anything. Looping until it reports
        // nothing also empties messages that handlers posted during a pass.
        while (PumpAllMessages())
        {
        }
    }
    // Declared before window, so it is constructed before the window and destroyed after it.
    CVirtualClock clock;
    CRecordingWindow window;
};

using Received = std::vector<std::pair<UINT, WPARAM>>;
}

TEST_F(MessageQueue, PostedMessagesArriveInPostingOrderAcrossKinds)
{
    window.PostMessage(WM_USER + 1, 1);
    window.PostMessage(WM_USER + 300, 2);
    window.PostMessage(WM_USER + 1, 3);
    window.PostMessage(WM_COMMAND, 4);
    // A count of 4 before the drain shows that posting never delivers on the spot.
    EXPECT_EQ(GetQueuedMessageCount(), 4u);
    Drain();
    EXPECT_EQ(window.received, (Received{{WM_USER + 1, 1}, {WM_USER + 300, 2}, {WM_USER + 1, 3}, {WM_COMMAND, 4}}));
}

TEST_F(MessageQueue, PostingFromOtherThreadsKeepsEachThreadsOrder)
{
    constexpr int kThreads = 4;
    // 4 threads of 500 posts each make 2000 messages. The thread's number rides in the message as
    // WM_USER + t and the sequence in wParam.
    constexpr int kPerThread = 500;
    std::vector<std::thread> threads;
    // Taken once on this thread, because the posting threads use the raw ::PostMessage with the
    // HWND.
    const HWND handle = window.GetSafeHwnd();
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([=] {
            for (int i = 0; i < kPerThread; ++i)
                ::PostMessage(handle, WM_USER + static_cast<UINT>(t), static_cast<WPARAM>(i), 0);
        });
    for (auto& thread : threads)
        thread.join();
    Drain();
    ASSERT_EQ(window.received.size(), static_cast<size_t>(kThreads * kPerThread));
    // next[t] is the index expected next from thread t. Threads may interleave freely, but each
    // thread's indices must arrive as 0, 1, 2 and so on.
    std::vector<WPARAM> next(kThreads, 0);
    for (const auto& [message, index] : window.received)
    {
        // Unsigned subtraction: a message below WM_USER wraps to a huge value and fails the
        // ASSERT_LT instead of indexing past next.
        const UINT thread = message - WM_USER;
        ASSERT_LT(thread, static_cast<UINT>(kThreads));
        EXPECT_EQ(index, next[thread]++);
    }
}

TEST_F(MessageQueue, ProgressPumpLeavesUserMessagesQueuedInOrder)
{
    window.PostMessage(WM_USER + 5, 1);
    window.PostMessage(WM_COMMAND, 2);
    window.PostMessage(WM_USER + 6, 3);
    // Only WM_COMMAND is below WM_USER, so it alone is delivered. The two user messages stay
    // queued and later come out in their own posting order.
    PumpMessagesBelowUser();
    EXPECT_EQ(window.received, (Received{{WM_COMMAND, 2}}));
    EXPECT_EQ(GetQueuedMessageCount(), 2u);
    Drain();
    EXPECT_EQ(window.received, (Received{{WM_COMMAND, 2}, {WM_USER + 5, 1}, {WM_USER + 6, 3}}));
}

TEST_F(MessageQueue, RequestWaitTakesOnlyTheFirst256UserMessages)
{
    window.PostMessage(WM_USER + 256, 1);
    window.PostMessage(WM_COMMAND, 2);
    window.PostMessage(WM_USER + 255, 3);
    window.PostMessage(WM_USER, 4);
    // The request-wait pump takes WM_USER through WM_USER + 255. WM_USER + 256 and WM_COMMAND stay
    // queued, and the two taken arrive in posting order (3 before 4).
    PumpRequestWaitMessages();
    EXPECT_EQ(window.received, (Received{{WM_USER + 255, 3}, {WM_USER, 4}}));
    Drain();
    EXPECT_EQ(window.received.size(), 4u);
}

// A pass says whether it delivered anything, including what Qt's event processing delivered on
// the queue's behalf: a request's wait sleeps after a pass that says no, and must not sleep
// after the answer has come.
TEST_F(MessageQueue, APumpPassSaysWhetherItDeliveredAnything)
{
    window.PostMessage(WM_USER + 1, 1);
    // Trace: one user message gives true; an empty queue gives false; a lone WM_COMMAND is held
    // back by this pump, giving false; the below-user pump then delivers it, giving true.
    EXPECT_TRUE(PumpRequestWaitMessages());
    EXPECT_FALSE(PumpRequestWaitMessages()) << "nothing was left";
    window.PostMessage(WM_COMMAND, 2);
    EXPECT_FALSE(PumpRequestWaitMessages()) << "a message the pump holds back is not a delivery";
    EXPECT_TRUE(PumpMessagesBelowUser());
    window.PostMessage(WM_USER + 2, 3);
    EXPECT_TRUE(PumpAllMessages());
    EXPECT_EQ(window.received, (Received{{WM_USER + 1, 1}, {WM_COMMAND, 2}, {WM_USER + 2, 3}}));
}

TEST_F(MessageQueue, HeldBackMessagesReachTheMainLoopAfterTheNestedPump)
{
    // A handler that waits for a request: the nested pump holds the command back, and the main
    // loop must still deliver it afterwards without anything else waking it.
    window.onMessage = [&](UINT message, WPARAM) {
        if (message == WM_USER + 1)
        {
            window.PostMessage(WM_COMMAND, 9);
            // The nested request-wait pump skips the command just posted. The quit is queued
            // behind it, so the main loop must deliver the command before it sees the quit.
            PumpRequestWaitMessages();
            PostQuitMessage(0);
        }
    };
    CWinApp app("Test");
    window.PostMessage(WM_USER + 1, 0);
    app.Run();
    EXPECT_EQ(window.received, (Received{{WM_USER + 1, 0}, {WM_COMMAND, 9}}));
}

TEST_F(MessageQueue, TimersTickInVirtualTimeAndDoNotQueueUp)
{
    // Trace: 50 ms interval; at 49 nothing is due, at 50 one tick. FireDueTimers delivers
    // directly, since received holds the ticks without a drain.
    window.SetTimer(1, 50);
    clock.Advance(49);
    EXPECT_EQ(FireDueTimers(), 0);
    clock.Advance(1);
    EXPECT_EQ(FireDueTimers(), 1);
    // Due intervals collapse: 500 ms late still gives one tick, and an immediate second call gives
    // none.
    clock.Advance(500);   // ten intervals late: still one tick
    EXPECT_EQ(FireDueTimers(), 1);
    EXPECT_EQ(FireDueTimers(), 0);
    EXPECT_EQ(window.received, (Received{{WM_TIMER, 1}, {WM_TIMER, 1}}));
    window.KillTimer(1);
    clock.Advance(100);
    // After KillTimer no tick comes, however far the clock moves.
    EXPECT_EQ(FireDueTimers(), 0);
}

TEST_F(MessageQueue, TicksDueDuringARequestWaitAreDroppedNotDelayed)
{
    window.SetTimer(7, 50);
    clock.Advance(60);
    // The tick fell due at 50 and is due at 60 when this pump runs; the request-wait pump discards
    // it rather than keeping it.
    PumpRequestWaitMessages();
    EXPECT_TRUE(window.received.empty());
    clock.Advance(10);   // the dropped tick must not arrive late
    EXPECT_EQ(FireDueTimers(), 0);
    clock.Advance(40);   // one interval after the dropped one
    // At 110 a tick is due again; FireDueTimers delivers it, and it is the first WM_TIMER in
    // received.
    EXPECT_EQ(FireDueTimers(), 1);
    PumpMessagesBelowUser();   // the progress pump delivers ticks
    clock.Advance(50);
    // The clock is at 160 here; the below-user pump fires and delivers the second tick itself.
    PumpMessagesBelowUser();
    EXPECT_EQ(window.received, (Received{{WM_TIMER, 7}, {WM_TIMER, 7}}));
}

TEST_F(MessageQueue, AWindowSystemPassPaintsButLeavesMessagesAndTicksForTheNextPump)
{
    class CPaintingWindow : public CWnd
    {
    public:
        // Bumped once per paint delivered, so the test can see that a single window-system pass
        // paints exactly once.
        int paints = 0;

    protected:
        void OnPaint() override
        {
            CPaintDC dc(this);
            ++paints;
        }
    };
    CPaintingWindow shown;
    ASSERT_TRUE(shown.CreateEx(0, "shown", WS_VISIBLE, RECT{0, 0, 40, 40}, nullptr));
    // The drain lets the window's first paint happen before paintsBefore is taken.
    Drain();
    window.SetTimer(3, 50);
    window.PostMessage(WM_USER + 1, 1);
    window.PostMessage(WM_COMMAND, 2);
    clock.Advance(60);
    shown.Invalidate();

    const int paintsBefore = shown.paints;
    PumpWindowSystemEvents();
    EXPECT_EQ(shown.paints, paintsBefore + 1);
    // The pass delivered neither the posted messages nor the tick that fell due at 50.
    EXPECT_TRUE(window.received.empty());
    EXPECT_EQ(GetQueuedMessageCount(), 2u);

    // The tick that fell due during the pass is delivered late, not dropped.
    Drain();
    // The drain delivers the posted messages in order, then the tick that was due during the pass.
    EXPECT_EQ(window.received, (Received{{WM_USER + 1, 1}, {WM_COMMAND, 2}, {WM_TIMER, 3}}));
    // Killed so the timer does not reach TearDown's drain.
    window.KillTimer(3);
}

TEST_F(MessageQueue, ATimerHandlerMayKillItsOwnAndAnotherTimer)
{
    window.SetTimer(1, 10);
    window.SetTimer(2, 10);
    window.onMessage = [&](UINT message, WPARAM) {
        if (message == WM_TIMER)
        {
            window.KillTimer(1);
            window.KillTimer(2);
        }
    };
    clock.Advance(10);
    // Both 10 ms timers fall due at once. The first tick's handler kills both, so the second,
    // though already due, is not fired: the count is 1.
    EXPECT_EQ(FireDueTimers(), 1);
}

TEST_F(MessageQueue, MessagesToADestroyedWindowAreDropped)
{
    CRecordingWindow other;
    ASSERT_TRUE(other.CreateMessageWindow());
    const HWND handle = other.GetSafeHwnd();
    // Posting succeeds while the window lives; that message is still queued when the window is
    // destroyed.
    EXPECT_TRUE(::PostMessage(handle, WM_USER, 1, 0));
    other.DestroyWindow();
    EXPECT_FALSE(IsWindow(handle));
    // Once the handle is dead, posting to it fails.
    EXPECT_FALSE(::PostMessage(handle, WM_USER, 2, 0));
    Drain();
    // The message queued before the destruction is dropped too, not delivered to the dead window.
    EXPECT_TRUE(other.received.empty());
    EXPECT_EQ(::SendMessage(handle, WM_USER, 0, 0), 0);
}

TEST_F(MessageQueue, DestructionIsDeferredToTheNextTurnOfTheMainLoop)
{
    // On the heap because the test deletes it only after the platform has finished destroying it
    // (ncDestroyed == 1).
    auto* doomed = new CRecordingWindow;
    ASSERT_TRUE(doomed->CreateEx(0, "doomed", WS_VISIBLE, RECT{10, 10, 60, 60}, nullptr));
    bool aliveAfterDestroy = false;
    doomed->onMessage = [&](UINT message, WPARAM) {
        if (message == WM_USER)
        {
            doomed->DestroyWindow();
            // Right after DestroyWindow the window is already hidden, but PostNcDestroy has not
            // yet run.
            aliveAfterDestroy = !doomed->IsWindowVisible() && doomed->ncDestroyed == 0;
            PumpAllMessages();   // a nested pump must not finish the destruction
            aliveAfterDestroy = aliveAfterDestroy && doomed->ncDestroyed == 0;
        }
    };
    // Each idle pass wakes the loop once more until the native window is gone.
    struct CQuitWhenGone : CWinApp
    {
        // Each idle call either quits with 3 once PostNcDestroy has run, or posts WM_NULL to the
        // fixture window to give the loop another turn. After 20 idles it quits anyway, so a
        // destruction that never completes ends the test instead of hanging it.
        CQuitWhenGone(CRecordingWindow& d, CRecordingWindow& w) : CWinApp("Test"), doomed(d), waker(w) {}
        CRecordingWindow& doomed;
        CRecordingWindow& waker;
        int idles = 0;
        BOOL OnIdle(LONG) override
        {
            if (doomed.ncDestroyed > 0 || ++idles > 20)
                PostQuitMessage(3);
            else
                waker.PostMessage(WM_NULL);
            return FALSE;
        }
    } app(*doomed, window);
    doomed->PostMessage(WM_USER);
    // Run returning 3 shows the loop ended through the quit that follows a completed destruction.
    EXPECT_EQ(app.Run(), 3);
    EXPECT_TRUE(aliveAfterDestroy);
    EXPECT_EQ(doomed->ncDestroyed, 1);
    EXPECT_LE(app.idles, 20);
    delete doomed;
}

// On the system clock a request's wait sleeps; a post or a wake from another thread must end it,
// round after round, with nothing lost and everything in order.
TEST(RequestWait, PostsAndWakesFromAnotherThreadEndTheWait)
{
    CRecordingWindow window;
    ASSERT_TRUE(window.CreateMessageWindow());
    while (PumpAllMessages())
    {
    }
    // 200 rounds. Even rounds are answered with a post of WM_USER + 1 carrying the round number;
    // odd rounds only store the round in woken and call WakeRequestWait.
    constexpr int kRounds = 200;
    std::atomic<int> asked{0};
    std::atomic<int> woken{0};
    const HWND handle = window.GetSafeHwnd();
    std::thread answerer([&] {
        for (int round = 1; round <= kRounds; ++round)
        {
            // The answerer waits until the main thread announces the round, so no answer comes
            // before its wait.
            while (asked.load() < round)
                std::this_thread::yield();
            // Every other round only wakes the wait, as the driver's thread does.
            if (round % 2 == 0)
            {
                ::PostMessage(handle, WM_USER + 1, static_cast<WPARAM>(round), 0);
            }
            else
            {
                // Stored before the wake, so when the wait ends the main thread already sees this
                // round's number.
                woken.store(round);
                WakeRequestWait();
            }
        }
    });
    for (int round = 1; round <= kRounds; ++round)
    {
        asked.store(round);
        const size_t before = window.received.size();
        for (;;)
        {
            // 100 bounds each wait. The loop checks the round's answer itself, so a wait that ends
            // early just goes round again.
            WaitForRequestMessages(100);
            PumpRequestWaitMessages();
            if (round % 2 == 0 ? window.received.size() > before : woken.load() == round)
                break;
        }
    }
    answerer.join();
    // Only even rounds posted, giving 100 messages. The i-th carries 2(i+1), that is 2, 4, …, 200,
    // proving none was lost or reordered.
    ASSERT_EQ(window.received.size(), static_cast<size_t>(kRounds / 2));
    for (size_t i = 0; i < window.received.size(); ++i)
        EXPECT_EQ(window.received[i], std::make_pair(WM_USER + 1, static_cast<WPARAM>(2 * (i + 1))));
}

TEST_F(MessageQueue, QuitWaitsForMessagesPostedBeforeIt)
{
    CWinApp app("Test");
    window.PostMessage(WM_USER, 1);
    PostQuitMessage(5);
    window.PostMessage(WM_USER, 2);
    // Run returns the quit's 5 after delivering only the message posted before it.
    EXPECT_EQ(app.Run(), 5);
    EXPECT_EQ(window.received, (Received{{WM_USER, 1}}));
    // The message posted after the quit is still queued; the drain delivers it, making 2.
    Drain();
    EXPECT_EQ(window.received.size(), 2u);
}

TEST(MainLoop, TimersTickOnTheSystemClockWhileTheLoopWaits)
{
    // No virtual clock: the platform's own Qt timer must wake the waiting loop for the tick.
    struct CTicking : CWnd
    {
        int ticks = 0;
        void OnTimer(UINT_PTR id) override
        {
            if (id == 4 && ++ticks == 2)
                PostQuitMessage(0);
        }
    } window;
    ASSERT_TRUE(window.CreateMessageWindow());
    // Window 4 ticks every 5 ms and quits with 0 on its second tick. The guard's 20000 ms timer
    // would quit with 1, so a result of 0 shows the real ticks came first.
    window.SetTimer(4, 5);
    // A generous bound in case no tick ever comes.
    struct CGuard : CWnd
    {
        void OnTimer(UINT_PTR) override { PostQuitMessage(1); }
    } guard;
    ASSERT_TRUE(guard.CreateMessageWindow());
    guard.SetTimer(1, 20000);
    CWinApp app("Test");
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(window.ticks, 2);
}

// Work deferred during the start-up waits for the messages already queued (the window's first
// paint among them) and runs once, before the idle pass; what it defers in turn runs with it.
TEST_F(MessageQueue, DeferredWorkRunsOnceWhenTheMainLoopFirstRunsDry)
{
    std::vector<std::string> order;
    struct CRecordingApp : CWinApp
    {
        explicit CRecordingApp(std::vector<std::string>& o) : CWinApp("Test"), order(o) {}
        std::vector<std::string>& order;
        int idles = 0;
        BOOL OnIdle(LONG) override
        {
            order.push_back("idle");
            if (++idles == 2)
                PostQuitMessage(0);
            else
                AfxGetApp()->m_pMainWnd->PostMessage(WM_NULL);
            return FALSE;
        }
    } app(order);
    // The fixture window serves as main window so that OnIdle's post lands on it.
    app.m_pMainWnd = &window;
    window.onMessage = [&](UINT message, WPARAM) {
        if (message == WM_USER)
            order.push_back("message");
    };
    app.DeferUntilIdle([&] {
        order.push_back("first");
        // Deferred from inside deferred work; the expected order shows it runs in the same batch,
        // after "second" and before the first idle.
        app.DeferUntilIdle([&] { order.push_back("deferred by the first"); });
    });
    app.DeferUntilIdle([&] { order.push_back("second"); });
    window.PostMessage(WM_USER);
    EXPECT_EQ(app.Run(), 0);
    // Trace: the queued WM_USER is delivered, then the three deferred items, then two idle passes.
    EXPECT_EQ(order, (std::vector<std::string>{"message", "first", "second", "deferred by the first", "idle", "idle"}));
    app.m_pMainWnd = nullptr;
}

// A start-up that fails never reaches the main loop: its deferred work still runs, before
// ExitInstance.
TEST(MainLoop, DeferredWorkOfAFailedStartRunsBeforeExitInstance)
{
    std::vector<std::string> order;
    struct CFailingApp : CWinApp
    {
        explicit CFailingApp(std::vector<std::string>& o) : CWinApp("Test"), order(o) {}
        std::vector<std::string>& order;
        BOOL InitInstance() override
        {
            // Deferred during start-up, which then fails. RunApplication must still run it, before
            // ExitInstance.
            DeferUntilIdle([this] { order.push_back("deferred"); });
            return FALSE;
        }
        int ExitInstance() override
        {
            order.push_back("exit");
            return 7;
        }
    } app(order);
    int argc = 1;
    char name[] = "test";
    // Writable argument strings with a null-terminated argv, as a C main receives them.
    char* argv[] = {name, nullptr};
    // RunApplication returns ExitInstance's 7 when InitInstance fails.
    EXPECT_EQ(RunApplication(app, argc, argv), 7);
    EXPECT_EQ(order, (std::vector<std::string>{"deferred", "exit"}));
}
