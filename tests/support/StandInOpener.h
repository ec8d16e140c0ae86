#pragma once
// A stand-in for the desktop's opener (xdg-open) for the scope: a shell script in a temporary
// folder that is the whole PATH, so nothing of the real desktop is started. Each open appends the
// path it was given to a log, then the script ends with the chosen exit status (0 shown, 3 no
// application for the file, as xdg-open answers). One that runs the viewer itself stays until
// the viewer is closed.
#include "tests/support/TempDir.h"

#include <string>

class CStandInOpener
{
public:
    explicit CStandInOpener(int exitStatus);
    ~CStandInOpener();
    CStandInOpener(const CStandInOpener&) = delete;
    CStandInOpener& operator=(const CStandInOpener&) = delete;

    void SetExitStatus(int exitStatus);
    // From the next open on, the opener stays until CloseViewer, as one that runs the viewer in
    // the foreground does.
    void RunViewerInForeground();
    void CloseViewer();
    // Removes the opener: the PATH then holds none.
    void Remove();
    // The paths opened so far, one a line.
    std::string OpenedPaths() const;

private:
    CTempDir m_folder;
    std::string m_oldPath;
    int m_exitStatus = 0;
    bool m_foreground = false;
    void Write();
};
