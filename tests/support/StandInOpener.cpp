/*
 * Installs a generated shell script named xdg-open in a temporary folder that becomes the whole
 * PATH until destruction restores the previous value. Each setter rewrites the script through
 * Write, so a change applies from the next open; in foreground mode the script blocks reading a
 * named pipe until CloseViewer writes to it.
 */
#include "tests/support/StandInOpener.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

CStandInOpener::CStandInOpener(int exitStatus)
{
    if (const char* old = std::getenv("PATH"))
        m_oldPath = old;
    setenv("PATH", m_folder.Path().c_str(), 1);
    SetExitStatus(exitStatus);
}

CStandInOpener::~CStandInOpener() { setenv("PATH", m_oldPath.c_str(), 1); }

void CStandInOpener::SetExitStatus(int exitStatus)
{
    m_exitStatus = exitStatus;
    Write();
}

void CStandInOpener::RunViewerInForeground()
{
    // The pipe exists before the rewritten script names it, so no open finds it missing.
    mkfifo(m_folder.File("viewer").c_str(), 0600);
    m_foreground = true;
    Write();
}

void CStandInOpener::CloseViewer()
{
    // The opener reads a line from the pipe; opening it for writing waits for that reader.
    WriteFileBytes(m_folder.File("viewer"), "closed\n");
}

void CStandInOpener::Write()
{
    // Only shell built-ins: the PATH holds nothing else.
    const std::string script = m_folder.File("xdg-open");
    const std::string viewer = m_foreground ? "read closed < '" + m_folder.File("viewer") + "'\n" : "";
    WriteFileBytes(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + m_folder.File("opened") + "'\n" + viewer +
                               "exit " + std::to_string(m_exitStatus) + "\n");
    chmod(script.c_str(), 0700);
}

void CStandInOpener::Remove() { std::remove(m_folder.File("xdg-open").c_str()); }

std::string CStandInOpener::OpenedPaths() const { return ReadFileBytes(m_folder.File("opened")); }
