// The part of the fuzz targets' support that needs no program above the platform: the fixtures'
// folder, a scratch folder and the Qt application (the librarian's targets link only this).
#include "fuzz/FuzzSupport.h"

#include "platform/GuiBootstrap.h"

#include <cstdlib>
#include <filesystem>

namespace Fuzz
{
namespace
{
// Plain storage, which outlives every exit handler: the folder is still named when they run.
char scratchFolder[] = "/tmp/q9-fuzz-XXXXXX";
bool scratchFolderMade = false;
}

std::string ScratchFolder()
{
    if (!scratchFolderMade)
    {
        if (!mkdtemp(scratchFolder))
            std::abort();
        scratchFolderMade = true;
        // libFuzzer ends a timed run through exit(): the scratch folder goes with the process.
        std::atexit(RemoveScratchFolder);
    }
    return scratchFolder;
}

void RemoveScratchFolder()
{
    if (!scratchFolderMade)
        return;
    std::error_code ignored;
    std::filesystem::remove_all(scratchFolder, ignored);
}

void StartGui()
{
    static int argc = 1;
    static char name[] = "q9-fuzz";
    static char* argv[] = {name, nullptr};
    // Lives as long as the process, as the programs' application object does.
    static CGuiBootstrap* application = nullptr;
    if (application || CGuiBootstrap::Exists())
        return;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    application = new CGuiBootstrap(argc, argv);
}
}
