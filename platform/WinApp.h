#pragma once
// The application object: one per program, derived by the program. RunApplication creates the
// Qt application, calls InitInstance, runs the main loop (which calls OnIdle whenever the queue
// runs dry), calls ExitInstance and runs the shutdown step before the Qt application ends.
#include "platform/Messages.h"

#include <functional>
#include <memory>
#include <string>

class CDocManager;
class CWnd;

class CWinApp
{
public:
    explicit CWinApp(const char* appName);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // FALSE ends the program at once (ExitInstance still runs).
    virtual BOOL InitInstance();
    // Returns the program's exit code.
    virtual int ExitInstance();
    // Runs when the main loop has nothing left to do, with 0, 1, 2... until it returns FALSE or a
    // message arrives.
    virtual BOOL OnIdle(LONG count);

    // The main loop: every message and event until PostQuitMessage; returns its exit code.
    virtual int Run();

    // Work the start-up need not do before the main window shows (registrations with the desktop,
    // say): it runs once, in the order given, when the main loop first has nothing left to do
    // once the start's first picture is on the screen (under RunApplication: the main window's
    // first frame and those of the windows showing with it handed to the window system), or
    // before the first click or key the main loop handles, if that comes sooner. Work still
    // waiting when the main loop ends, or when InitInstance failed, runs before ExitInstance;
    // none is lost.
    void DeferUntilIdle(std::function<void()> work);
    // Runs the deferred work now (RunApplication's part); work it defers in turn runs too.
    void RunDeferredWork();

    const std::string& GetAppName() const { return m_appName; }
    CWnd* m_pMainWnd = nullptr;
    // The file dialog of Open and Save As (AfxDoPromptFileName); null for the default one. The
    // program owns it and clears this before it goes.
    CDocManager* m_pDocManager = nullptr;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    std::string m_appName;
};

// The program's application object, or null.
CWinApp* AfxGetApp();

// What main() calls: bootstrap, InitInstance, Run, ExitInstance, shutdown. `argc` and `argv`
// must outlive the call. SIGTERM and SIGINT (a session's end, a Ctrl+C in a terminal) end the
// program with status 0 and ask nothing. When the main loop runs with nothing open over it, they
// close the main window as the user would (WM_CLOSE) and the program shuts down in order, saving
// what its shut-down saves; a box or dialog that close would open (save the changes?) is not
// shown and the program ends there. During the start, or with a box, dialog, menu, file dialog or
// progress window open, the program ends at once and writes nothing more.
int RunApplication(CWinApp& application, int& argc, char** argv);

// Catches SIGTERM and SIGINT for the rest of the process's life, before any window exists: main()
// calls it first, so a signal during the earliest start waits for RunApplication's first event
// loop, which handles it as above, instead of ending the program by the signal.
void CatchTerminationSignals();

// Start-up milestones for benchmarks and tests that watch the program from outside: when the
// environment variable Q9_MILESTONES is set, each is printed to standard output as
// "milestone <name>". The platform reports "main window shown" (the first time the application's
// main window shows), "started" (InitInstance succeeded, the main loop begins) and "main window
// painted" (the start's whole picture is on the screen: the first frames of the main window and
// of every window showing with it, a start's message box, have been handed to the window system
// and the loop has nothing left to do), "message ..." (a box opens, with what it says) and "file
// dialog painted" (a file dialog's first paint). With Q9_MILESTONES=stop the program stops itself
// (SIGSTOP) right after "main window painted", for a watcher that measures the start up to its
// picture. Layers above report their own: "progress shown" (a transfer's progress window opens),
// "done <command>" (an editor transfer is over).
void ReportMilestone(const char* name);
