// Draws the programs' icon (resource 3072 of both programs) at build time, so neither program
// carries a binary picture in its sources: an amber knob on the instrument's dark panel. Both
// programs and their desktop entries show it.
// Usage: q9_make_program_icon <icon.png>
#include "platform/Gdi.h"
#include "platform/GuiBootstrap.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace
{
// A 64-pixel square: the dark panel with an amber knob whose pointer stands at two o'clock.
bool DrawIcon(const char* path)
{
    constexpr int kSize = 64;
    CBitmap icon;
    if (!icon.CreateBitmap(kSize, kSize))
        return false;
    for (int y = 0; y < kSize; ++y)
    {
        const uint32_t shade = static_cast<uint32_t>(70 - y * 36 / kSize);
        uint32_t* row = icon.GetRow(y);
        for (int x = 0; x < kSize; ++x)
            row[x] = 0xFF000000u | (shade << 16) | (shade << 8) | (shade + 4);
    }
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr))
        return false;
    CBitmap* old = dc.SelectObject(&icon);
    // The knob as a 16-sided polygon, then its pointer.
    POINT rim[16];
    for (int i = 0; i < 16; ++i)
    {
        const double angle = i * 3.14159265358979 / 8;
        rim[i] = POINT{32 + static_cast<int>(22 * std::cos(angle)), 32 + static_cast<int>(22 * std::sin(angle))};
    }
    CBrush amber;
    amber.CreateSolidBrush(RGB(240, 168, 40));
    CPen edge;
    edge.CreatePen(PS_SOLID, 1, RGB(150, 96, 16));
    CBrush* oldBrush = dc.SelectObject(&amber);
    CPen* oldPen = dc.SelectObject(&edge);
    dc.Polygon(rim, 16);
    CPen pointer;
    pointer.CreatePen(PS_SOLID, 4, RGB(40, 40, 44));
    dc.SelectObject(&pointer);
    dc.MoveTo(32, 32);
    dc.LineTo(48, 20);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    dc.SelectObject(old);
    return icon.SaveFile(path, "PNG") != FALSE;
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <icon.png>\n", argv[0]);
        return 2;
    }
    int qtArgc = 1;
    CGuiBootstrap bootstrap(qtArgc, argv);
    if (!DrawIcon(argv[1]))
    {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
