/*
 * Keeps two process-wide maps, one from bitmap id to registered image path and one from string id
 * to override text, each created on first use as a function-local static. Lookups prefer a map
 * entry and otherwise fall back: a bitmap to a file named from its id below the program folder, a
 * string to empty, except IDS_LANGUAGE, which gives the user's language.
 */
#include "editor/EditorResources.h"

#include "editor/CViewUpdateProgress.h"
#include "editor/EditorNames.h"
#include "platform/Dialog.h"
#include "platform/Gdi.h"
#include "platform/GuiBootstrap.h"
#include "platform/UserLanguage.h"
#include "toolkit/progress/CProgressBarB.h"

#include <map>

namespace
{
std::map<UINT, std::string>& BitmapPaths()
{
    static std::map<UINT, std::string> paths;
    return paths;
}

std::map<UINT, std::string>& ResourceStrings()
{
    static std::map<UINT, std::string> strings;
    return strings;
}
}

void RegisterBitmapResource(UINT id, const std::string& path)
{
    // An empty path erases the entry, so later lookups build the default file name again.
    if (path.empty())
        BitmapPaths().erase(id);
    else
        BitmapPaths()[id] = path;
}

std::string GetBitmapResourcePath(UINT id)
{
    const auto found = BitmapPaths().find(id);
    if (found != BitmapPaths().end())
        return found->second;
    // For example, unregistered id 3074 gives the program folder followed by
    // /Resources/Bitmap3074.bmp.
    return GetProgramFolder() + "/Resources/Bitmap" + std::to_string(id) + ".bmp";
}

bool LoadBitmapResource(UINT id, CBitmap& bitmap)
{
    return bitmap.LoadPicture(GetBitmapResourcePath(id).c_str(), GetScreenDevicePixelRatio()) != FALSE;
}

std::string LoadResourceString(UINT id)
{
    const auto found = ResourceStrings().find(id);
    if (found != ResourceStrings().end())
        return found->second;
    return id == IDS_LANGUAGE ? GetUserLanguage() : std::string();
}

void SetResourceString(UINT id, const std::string& text) { ResourceStrings()[id] = text; }

void ResetResourceString(UINT id) { ResourceStrings().erase(id); }

bool LoadProgramIcon()
{
    return SetProgramIcon(GetProgramFolder() + "/Resources/Icon" + std::to_string(IDR_MAINFRAME) + "-q9ee.png");
}


CViewUpdateProgress& CViewUpdateProgress::GetInstance()
{
    static CViewUpdateProgress progress(CProgressBarB::GetInstance());
    return progress;
}
