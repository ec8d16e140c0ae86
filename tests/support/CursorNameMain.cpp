// Prints the name of the cursor the X server shows now (over whichever window the pointer is in),
// as the cursor theme names it ("wait", "left_ptr"); "<unnamed>" for a cursor that is neither
// named nor one of the theme's, and a line beginning "error:" with status 1 when the display or
// its cursor cannot be read. Pictures of the screen leave the cursor out: this is how the
// journeys see it.
//
// A cursor carries its name only when the program that made it set one; a toolkit that loads the
// theme's (animated) cursors leaves it out. Such a cursor is known by its picture: the one shown
// is held against each frame of the theme's cursors of the display's theme and size.
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>
#include <string>

namespace
{
// The theme's names of the cursors a program asks for by shape, the wait cursors first.
const char* const kThemeNames[] = {"wait", "watch", "left_ptr_watch", "progress", "left_ptr", "default", "arrow",
                                   "xterm", "text", "crosshair", "hand2", "pointer"};

bool SamePicture(const XFixesCursorImage& shown, const XcursorImage& frame)
{
    if (shown.width != frame.width || shown.height != frame.height || shown.xhot != frame.xhot || shown.yhot != frame.yhot)
        return false;
    const size_t pixels = static_cast<size_t>(frame.width) * frame.height;
    for (size_t i = 0; i < pixels; ++i)
        if ((shown.pixels[i] & 0xffffffffUL) != frame.pixels[i])
            return false;
    return true;
}

// The theme name whose picture (any frame of it) is the one shown; empty when none is.
std::string ThemeNameOf(Display* display, const XFixesCursorImage& shown)
{
    const char* theme = XcursorGetTheme(display);
    const int size = XcursorGetDefaultSize(display);
    for (const char* name : kThemeNames)
    {
        XcursorImages* frames = XcursorLibraryLoadImages(name, theme, size);
        if (!frames)
            continue;
        bool same = false;
        for (int i = 0; i < frames->nimage && !same; ++i)
            same = SamePicture(shown, *frames->images[i]);
        XcursorImagesDestroy(frames);
        if (same)
            return name;
    }
    return "";
}
}

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
    {
        std::printf("error: no display\n");
        return 1;
    }
    int eventBase = 0, errorBase = 0;
    XFixesCursorImage* image = XFixesQueryExtension(display, &eventBase, &errorBase) ? XFixesGetCursorImage(display) : nullptr;
    if (!image)
    {
        std::printf("error: the cursor cannot be read\n");
        XCloseDisplay(display);
        return 1;
    }
    std::string name = image->name && *image->name ? image->name : ThemeNameOf(display, *image);
    std::printf("%s\n", name.empty() ? "<unnamed>" : name.c_str());
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
