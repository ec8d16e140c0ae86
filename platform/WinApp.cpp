#include "platform/WinApp.h"

#include "platform/DialogLanguage_p.h"
#include "platform/GuiBootstrap.h"
#include "platform/Messages_p.h"
#include "platform/Wnd_p.h"

#include "platform/WindowPlacement.h"
#include "platform/Wnd.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace
{
CWinApp* g_application = nullptr;

// A termination signal only writes one byte into this pipe; the event loop that runs at the time
// reads it, so nothing runs inside the signal handler itself. A byte that comes before the Qt
// application exists waits in the pipe for the first loop.
int g_signalPipe[2] = {-1, -1};
bool g_signalsCaughtForLife = false;
// Set once a termination signal has been read: a box or dialog asked for after it is not shown.
bool g_terminationRequested = false;
// The loop level of the main loop while CWinApp::Run runs it, else 0.
int g_mainLoopLevel = 0;

void OnTerminationSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    if (g_signalPipe[1] >= 0)
        (void)!write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

bool OpenSignalPipe()
{
    return g_signalPipe[0] >= 0 || pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) == 0;
}

void InstallSignalHandler(struct sigaction* savedTerm, struct sigaction* savedInt)
{
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, savedTerm);
    sigaction(SIGINT, &action, savedInt);
}

// The program ends here with status 0, without another step: nothing is asked and nothing more
// is written. Every file the program saves is complete at any point an event loop can run (no
// save waits on events), so none is left half written.
[[noreturn]] void EndAtOnce()
{
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(0);
}

// True when the main loop runs with nothing over it: no box, dialog, menu or file dialog (each a
// loop of its own), no progress window or request's wait pumping, and the start is over.
bool MainLoopIsAlone()
{
    return g_mainLoopLevel > 0 && QThread::currentThread()->loopLevel() == g_mainLoopLevel &&
           !PlatformDetail::IsPumping() && !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
}

// What a termination signal does once an event loop reads it. From the main loop alone, the main
// window closes as the user would close it, and the shut-down saves what it saves (the view state,
// the window positions). During the start, or with a box, dialog, menu, file dialog or progress
// window open, the program ends at once: those loops own windows of the main window's, and a
// close under them would pull the windows from beneath them; and what they would go on to do
// (answers, saves) is nobody's to decide now.
void OnTerminationRequested()
{
    g_terminationRequested = true;
    if (!MainLoopIsAlone())
        EndAtOnce();
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd && app->m_pMainWnd->GetSafeHwnd())
        app->m_pMainWnd->PostMessage(WM_CLOSE);
    else
        PostQuitMessage(0);
}

// Reads the signal pipe from the event loops while RunApplication runs. When the program has not
// caught the signals for its whole life (a test that runs an application object), they are caught
// here for the run only.
class CTerminationSignals
{
public:
    CTerminationSignals()
    {
        if (!OpenSignalPipe())
            return;
        m_notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [] {
            char bytes[16];
            bool received = false;
            while (read(g_signalPipe[0], bytes, sizeof bytes) > 0)
                received = true;
            if (received)
                OnTerminationRequested();
        });
        if (!g_signalsCaughtForLife)
        {
            InstallSignalHandler(&m_savedTerm, &m_savedInt);
            m_installed = true;
        }
    }

    ~CTerminationSignals()
    {
        m_notifier.reset();
        if (!m_installed)
            return;
        sigaction(SIGTERM, &m_savedTerm, nullptr);
        sigaction(SIGINT, &m_savedInt, nullptr);
        for (int& fd : g_signalPipe)
        {
            if (fd >= 0)
                close(fd);
            fd = -1;
        }
        g_terminationRequested = false;
    }

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_savedTerm = {};
    struct sigaction m_savedInt = {};
    bool m_installed = false;
};
}

void CatchTerminationSignals()
{
    if (g_signalsCaughtForLife || !OpenSignalPipe())
        return;
    InstallSignalHandler(nullptr, nullptr);
    g_signalsCaughtForLife = true;
}

namespace PlatformDetail
{
void EndIfTerminationRequested()
{
    if (g_terminationRequested)
        EndAtOnce();
}
}

namespace
{
bool MilestonesEnabled()
{
    static const bool enabled = [] {
        const char* value = std::getenv("Q9_MILESTONES");
        return value && *value;
    }();
    return enabled;
}

// With Q9_MILESTONES=stop the program stops itself (SIGSTOP) once its first picture is reported,
// so that a watcher reads its processor time and peak memory at that moment and not after the
// deferred work that follows it.
void StopIfAskedAtFirstPicture()
{
    const char* value = std::getenv("Q9_MILESTONES");
    if (value && std::strcmp(value, "stop") == 0)
        std::raise(SIGSTOP);
}

// Watches for the start's first picture: the main window's first frame and that of every other
// window showing with it (a message box of the start) handed to the window system. A window's
// frame is flushed right after its paint events, before its loop turns again, so a window that had
// a paint event by the time the loop is about to wait has been handed over. Once the picture is
// complete it reports "main window painted" (with milestones on) and stops watching, so it costs
// nothing afterwards.
class CFirstPictureWatch final : public QObject
{
public:
    explicit CFirstPictureWatch(CWinApp& application) : m_application(application)
    {
        QCoreApplication::instance()->installEventFilter(this);
        m_waiting = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                     [this] { CheckPicture(); });
    }
    ~CFirstPictureWatch() override { Stop(); }

    // True once the picture is complete, and while there is no main window to wait for.
    bool Done()
    {
        CheckPicture();
        return m_done || !m_application.m_pMainWnd;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            m_painted.insert(static_cast<QWidget*>(watched)->window());
        return false;
    }

private:
    void CheckPicture()
    {
        CWnd* main = m_application.m_pMainWnd;
        if (m_done || !main)
            return;
        bool mainPainted = false;
        for (QWidget* window : QApplication::topLevelWidgets())
        {
            // A minimised window is not drawn until it is restored, an empty one never.
            if (!window->isVisible() || window->isMinimized() || window->size().isEmpty())
                continue;
            const bool isMain = OwnerOfWidget(window) == main;
            if (m_painted.count(window) == 0)
                return;
            mainPainted = mainPainted || isMain;
        }
        // A main window that is hidden or minimised has no first picture to wait for.
        if (!mainPainted && main->IsWindowVisible() && !IsIconic(main))
            return;
        m_done = true;
        if (mainPainted)
        {
            ReportMilestone("main window painted");
            StopIfAskedAtFirstPicture();
        }
        Stop();
    }

    void Stop()
    {
        if (!m_waiting)
            return;
        QObject::disconnect(m_waiting);
        m_waiting = {};
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
        m_painted.clear();
    }

    CWinApp& m_application;
    QMetaObject::Connection m_waiting;
    std::unordered_set<const QWidget*> m_painted;
    bool m_done = false;
};

// The watch of the program's start while RunApplication runs it; null otherwise.
CFirstPictureWatch* g_firstPicture = nullptr;
}

void ReportMilestone(const char* name)
{
    if (!MilestonesEnabled())
        return;
    std::printf("milestone %s\n", name);
    std::fflush(stdout);
}

namespace
{
// Deferred start-up work waits for the first picture, but what the user does first must find it
// done: a click on Read that reached the program before its first idle pass would meet MIDI
// devices not opened yet. The first press of a button or key at the main loop's level runs the
// work before the press is handled.
class CFirstInputGate final : public QObject
{
public:
    CFirstInputGate(CWinApp& application, int mainLevel) : m_application(application), m_mainLevel(mainLevel)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~CFirstInputGate() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type())
        {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            if (QThread::currentThread()->loopLevel() == m_mainLevel)
                m_application.RunDeferredWork();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CWinApp& m_application;
    int m_mainLevel;
};
}

struct CWinApp::Impl
{
    bool inIdle = false;
    bool runningDeferred = false;
    std::vector<std::function<void()>> deferred;
};

CWinApp::CWinApp(const char* appName) : d(std::make_unique<Impl>()), m_appName(appName ? appName : "")
{
    g_application = this;
}

CWinApp::~CWinApp()
{
    if (g_application == this)
        g_application = nullptr;
}

BOOL CWinApp::InitInstance()
{
    // The toolkit's own texts (a document window's system menu, the file and font dialogs) in the
    // user's language from the first window on, not only from the first standard dialog.
    PlatformDetail::FollowUserLanguageInStandardDialogs();
    return TRUE;
}

void CWinApp::DeferUntilIdle(std::function<void()> work)
{
    if (work)
        d->deferred.push_back(std::move(work));
}

void CWinApp::RunDeferredWork()
{
    // Not again from inside the work itself (a box it shows takes input).
    if (d->runningDeferred)
        return;
    d->runningDeferred = true;
    while (!d->deferred.empty())
    {
        std::vector<std::function<void()>> due;
        due.swap(d->deferred);
        for (const auto& work : due)
            work();
    }
    d->runningDeferred = false;
}
int CWinApp::ExitInstance() { return 0; }
BOOL CWinApp::OnIdle(LONG) { return FALSE; }

int CWinApp::Run()
{
    if (!QCoreApplication::instance())
        return -1;
    PlatformDetail::EnsureDispatcher();
    QEventLoop loop;
    const int mainLevel = QThread::currentThread()->loopLevel() + 1;
    // The idle pass runs when the main loop is about to wait, never from a nested loop (a modal
    // dialog, a menu, a request's wait), just as MFC's idle runs from its own message loop only.
    const CFirstInputGate gate(*this, mainLevel);
    auto* dispatcher = QAbstractEventDispatcher::instance();
    const auto connection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this, mainLevel] {
        if (d->inIdle || QThread::currentThread()->loopLevel() != mainLevel)
            return;
        d->inIdle = true;
        // Glib's loop says it is about to wait before each pass, even one that still has the
        // window's first paint to deliver: the deferred work waits for the first picture.
        if (!PlatformDetail::HasPostedMessagesForMainLoop() && (!g_firstPicture || g_firstPicture->Done()))
            RunDeferredWork();
        for (LONG count = 0; !PlatformDetail::HasPostedMessagesForMainLoop(); ++count)
            if (!OnIdle(count))
                break;
        d->inIdle = false;
    });
    PlatformDetail::SetMainLoop(&loop);
    const int outerLevel = std::exchange(g_mainLoopLevel, mainLevel);
    const int code = loop.exec();
    g_mainLoopLevel = outerLevel;
    PlatformDetail::SetMainLoop(nullptr);
    QObject::disconnect(connection);
    return code;
}

CWinApp* AfxGetApp() { return g_application; }

int RunApplication(CWinApp& application, int& argc, char** argv)
{
    CGuiBootstrap bootstrap(argc, argv);
    // From the start's first box on.
    CTerminationSignals termination;
    CFirstPictureWatch firstPicture(application);
    g_firstPicture = &firstPicture;
    int code = 0;
    if (application.InitInstance())
    {
        ReportMilestone("started");
        code = application.Run();
    }
    g_firstPicture = nullptr;
    application.RunDeferredWork();
    const int exitCode = application.ExitInstance();
    RunShutdownHandlers();
    return code != 0 ? code : exitCode;
}
