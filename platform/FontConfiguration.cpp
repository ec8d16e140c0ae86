#include "platform/FontConfiguration.h"

#include <QCoreApplication>

#include <fontconfig/fontconfig.h>

#include <mutex>

namespace
{
// Without a cache folder the library's start adds its defaults, which only it can do.
bool NamesACacheFolder(FcConfig* config)
{
    FcStrList* folders = FcConfigGetCacheDirs(config);
    if (!folders)
        return false;
    const bool any = FcStrListNext(folders) != nullptr;
    FcStrListDone(folders);
    return any;
}

void LoadOnce()
{
    if (QCoreApplication::instance())
        return;
    FcConfig* config = FcConfigCreate();
    if (!config)
        return;
    // As the library's start reads it, reporting a file that is missing or broken; that start then
    // reads it again for its fallback, so such a system sees the report twice.
    if (FcConfigParseAndLoad(config, nullptr, FcTrue) && NamesACacheFolder(config) && FcConfigBuildFonts(config)
        && FcConfigSetCurrent(config))
        return;   // current for the rest of the process; our reference is never given back
    FcConfigDestroy(config);
}
}

void LoadFontConfiguration()
{
    static std::once_flag once;
    std::call_once(once, LoadOnce);
}
