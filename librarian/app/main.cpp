#include "librarian/app/AllocatorSettings.h"
#include "librarian/app/LibrarianApp.h"
#include "platform/FontConfiguration.h"
#include "platform/PaintThreads.h"
#include "platform/StartupHeap.h"
#include "platform/WinApp.h"
#include "toolkit/gt/TraceTextOut.h"

#include <string>

// The one application object, made before the program's entry as the framework expects.
CApp theApp;

int main(int argc, char** argv)
{
    CatchTerminationSignals();
    // What the start holds by the time its first picture is there (the font set-up its menus and
    // status bar need, its frames and the image list) is filled at once: it touches all of it
    // anyway, and a page at a time costs far more.
    ApplyLibrarianAllocatorSettings();
    PrefillHeap((3 << 20) + (512 << 10));
    // Its frame measures its menus and status bar before it shows.
    LoadFontConfiguration();
    // Its lists' scroll bars are the first tall fills it paints; they need no pool of threads.
    KeepPaintingToOneWorker();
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
