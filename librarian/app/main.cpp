#include "librarian/app/LibrarianApp.h"
#include "platform/FontConfiguration.h"
#include "platform/StartupHeap.h"
#include "toolkit/gt/TraceTextOut.h"

#include <string>

#include <malloc.h>

// The one application object, made before the program's entry as the framework expects.
CApp theApp;

int main(int argc, char** argv)
{
    // As in the editor: memory freed during the start stays with the program for what is built
    // next, large blocks come from the same store, and what the start holds by the time it is
    // running (mostly the font set-up its menus and status bar need) is filled at once.
    mallopt(M_MMAP_THRESHOLD, 8 << 20);
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
    PrefillHeap((1 << 20) + (512 << 10));
    // Its frame measures its menus and status bar before it shows.
    LoadFontConfiguration();
    // The command line is one path; a path with blanks arrives as several arguments.
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    theApp.SetCommandLine(commandLine);
    // The librarian keeps no diagnostic window: what it reports there (no MIDI system to list
    // devices from, for one) goes to standard error.
    GetTraceTextOut().EchoToStandardError();
    return RunApplication(theApp, argc, argv);
}
