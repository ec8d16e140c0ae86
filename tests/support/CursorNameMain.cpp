// Prints the name of the cursor the X server shows now (over whichever window the pointer is in),
// as the cursor theme names it ("wait", "left_ptr"); "<unnamed>" for a cursor made without a name,
// and a line beginning "error:" with status 1 when the display or its cursor cannot be read.
// Pictures of the screen leave the cursor out: this is how the journeys see it.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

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
    std::printf("%s\n", image->name && *image->name ? image->name : "<unnamed>");
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
