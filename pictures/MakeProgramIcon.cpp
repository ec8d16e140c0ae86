// Draws a program's icon (resource 3072) at build time, so neither program carries a binary
// picture in its sources. Both stand on the instrument's dark panel, and each shows its own
// symbol, so that a task bar, a menu or a file manager tells them apart: the editor an amber knob,
// the librarian a stack of teal patch cards. Each program and its desktop entry show its own.
// Usage: q9_make_program_icon <icon.png> editor|librarian
#include "platform/Gdi.h"
#include "platform/GuiBootstrap.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int kSize = 64;

// The dark panel both icons stand on.
void DrawPanel(CBitmap& icon)
{
    for (int y = 0; y < kSize; ++y)
    {
        const uint32_t shade = static_cast<uint32_t>(70 - y * 36 / kSize);
        uint32_t* row = icon.GetRow(y);
        for (int x = 0; x < kSize; ++x)
            row[x] = 0xFF000000u | (shade << 16) | (shade << 8) | (shade + 4);
    }
}

// The editor's: an amber knob whose pointer stands at two o'clock.
void DrawKnob(CDC& dc)
{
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
}

// The librarian's: three teal patch cards stacked one behind the other, each with a line of name.
void DrawCards(CDC& dc)
{
    CBrush teal;
    teal.CreateSolidBrush(RGB(64, 184, 176));
    CPen edge;
    edge.CreatePen(PS_SOLID, 1, RGB(24, 96, 92));
    CPen name;
    name.CreatePen(PS_SOLID, 3, RGB(40, 40, 44));
    CBrush* oldBrush = dc.SelectObject(&teal);
    CPen* oldPen = dc.SelectObject(&edge);
    for (int card = 0; card < 3; ++card)
    {
        const int left = 8 + card * 6, top = 10 + card * 12;
        dc.SelectObject(&edge);
        dc.Rectangle(RECT{left, top, left + 36, top + 22});
        dc.SelectObject(&name);
        dc.MoveTo(left + 6, top + 8);
        dc.LineTo(left + 26, top + 8);
    }
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

bool DrawIcon(const char* path, bool librarian)
{
    CBitmap icon;
    if (!icon.CreateBitmap(kSize, kSize))
        return false;
    DrawPanel(icon);
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr))
        return false;
    CBitmap* old = dc.SelectObject(&icon);
    if (librarian)
        DrawCards(dc);
    else
        DrawKnob(dc);
    dc.SelectObject(old);
    return icon.SaveFile(path, "PNG") != FALSE;
}
}

int main(int argc, char** argv)
{
    const bool editor = argc == 3 && std::strcmp(argv[2], "editor") == 0;
    const bool librarian = argc == 3 && std::strcmp(argv[2], "librarian") == 0;
    if (!editor && !librarian)
    {
        std::fprintf(stderr, "usage: %s <icon.png> editor|librarian\n", argv[0]);
        return 2;
    }
    int qtArgc = 1;
    CGuiBootstrap bootstrap(qtArgc, argv);
    if (!DrawIcon(argv[1], librarian))
    {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
