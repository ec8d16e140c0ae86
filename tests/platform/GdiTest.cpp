#include "platform/Gdi.h"
#include "platform/Gdi_p.h"
#include "tests/support/TempDir.h"
#include "toolkit/gt/AddressSanitizer.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

// A memory device context over a small bitmap filled with one colour.
struct CCanvas
{
    CBitmap bitmap;
    CDC dc;
    CCanvas(int width, int height, COLORREF fill = kBlack)
    {
        bitmap.CreateBitmap(width, height);
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(RECT{0, 0, width, height}, fill);
    }
    // The pixels as rows of characters: '#' for `ink`, '.' for anything else.
    std::string Picture(COLORREF ink) const
    {
        std::string out;
        const CSize size = bitmap.GetSize();
        for (int y = 0; y < size.cy; ++y)
        {
            for (int x = 0; x < size.cx; ++x)
                out += dc.GetPixel(x, y) == ink ? '#' : '.';
            out += '\n';
        }
        return out;
    }
    // The bounding box of the pixels that differ from `background`.
    CRect InkBox(COLORREF background) const
    {
        CRect box(1 << 20, 1 << 20, -1, -1);
        const CSize size = bitmap.GetSize();
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x)
                if (dc.GetPixel(x, y) != background)
                    box.SetRect(std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1));
        return box.right < 0 ? CRect() : box;
    }
};

LOGFONT Font(int height, int escapement = 0)
{
    LOGFONT log;
    log.lfHeight = -height;
    log.lfEscapement = escapement;
    std::strncpy(log.lfFaceName, kDefaultFontFace, LF_FACESIZE - 1);
    return log;
}
}

TEST(Gdi, LinesLeaveOutTheirLastPixel)
{
    struct Case
    {
        const char* name;
        POINT from, to;
        const char* picture;
    };
    const Case cases[] = {
        {"horizontal", {1, 1}, {5, 1}, "......\n.####.\n......\n......\n"},
        {"vertical up", {4, 3}, {4, 0}, "......\n....#.\n....#.\n....#.\n"},
        {"diagonal", {0, 0}, {3, 3}, "#.....\n.#....\n..#...\n......\n"},
        {"a point", {2, 2}, {2, 2}, "......\n......\n......\n......\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCanvas canvas(6, 4);
        CPen pen(PS_SOLID, 1, kWhite);
        canvas.dc.SelectObject(&pen);
        canvas.dc.MoveTo(c.from.x, c.from.y);
        canvas.dc.LineTo(c.to.x, c.to.y);
        EXPECT_EQ(canvas.Picture(kWhite), c.picture);
        EXPECT_EQ(canvas.dc.GetCurrentPosition(), CPoint(c.to));
    }
}

// A one-pixel line is cut by the clip, whether it is one rectangle or several, after the origin.
TEST(Gdi, LinesStayInsideTheClip)
{
    const struct
    {
        const char* name;
        std::function<void(CDC&)> clip;
        const char* picture;
    } cases[] = {
        {"one rectangle", [](CDC& dc) { dc.IntersectClipRect(RECT{2, 0, 5, 3}); }, "......\n..###.\n...#..\n......\n"},
        {"a hole", [](CDC& dc) { dc.ExcludeClipRect(RECT{3, 1, 4, 2}); }, "......\n###.#.\n...#..\n...#..\n"},
        {"two rectangles", [](CDC& dc) { dc.ExcludeClipRect(RECT{2, 0, 4, 4}); }, "......\n##..#.\n......\n......\n"},
        {"moved origin",
         [](CDC& dc) {
             dc.IntersectClipRect(RECT{0, 0, 3, 4});
             dc.SetViewportOrg(1, 0);
         },
         "......\n###...\n......\n......\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCanvas canvas(6, 4);
        CPen pen(PS_SOLID, 1, kWhite);
        canvas.dc.SelectObject(&pen);
        c.clip(canvas.dc);
        const CPoint origin = canvas.dc.GetViewportOrg();
        const POINT path[] = {{0 - origin.x, 1}, {5 - origin.x, 1}, {3 - origin.x, 1}, {3 - origin.x, 4}};
        canvas.dc.Polyline(path, 2);
        canvas.dc.Polyline(path + 2, 2);
        canvas.dc.SetViewportOrg(0, 0);
        EXPECT_EQ(canvas.Picture(kWhite), c.picture);
    }
}

TEST(Gdi, PolylineJoinsSegmentsAndPolygonFillsAndOutlines)
{
    CCanvas line(5, 4);
    CPen pen(PS_SOLID, 1, kWhite);
    line.dc.SelectObject(&pen);
    const POINT path[] = {{0, 0}, {4, 0}, {4, 3}};
    line.dc.Polyline(path, 3);
    EXPECT_EQ(line.Picture(kWhite), "#####\n....#\n....#\n.....\n");

    CCanvas shape(6, 6);
    CBrush brush(kRed);
    CPen outline(PS_SOLID, 1, kWhite);
    shape.dc.SelectObject(&brush);
    shape.dc.SelectObject(&outline);
    const POINT square[] = {{1, 1}, {4, 1}, {4, 4}, {1, 4}};
    shape.dc.Polygon(square, 4);
    EXPECT_EQ(shape.Picture(kWhite), "......\n.####.\n.#..#.\n.#..#.\n.####.\n......\n");
    EXPECT_EQ(shape.dc.GetPixel(2, 2), kRed);
    EXPECT_EQ(shape.dc.GetPixel(3, 3), kRed);
}

TEST(Gdi, FillRectHonoursClipAndRestoreDC)
{
    CCanvas canvas(6, 3);
    const int saved = canvas.dc.SaveDC();
    EXPECT_EQ(canvas.dc.IntersectClipRect(RECT{2, 0, 4, 3}), SIMPLEREGION);
    canvas.dc.FillSolidRect(RECT{0, 0, 6, 2}, kWhite);
    EXPECT_FALSE(canvas.dc.RectVisible(RECT{4, 0, 6, 3}));
    canvas.dc.ExcludeClipRect(RECT{2, 2, 3, 3});
    RECT box;
    EXPECT_EQ(canvas.dc.GetClipBox(&box), COMPLEXREGION);
    EXPECT_TRUE(canvas.dc.RestoreDC(saved));
    canvas.dc.FillSolidRect(RECT{0, 2, 1, 3}, kWhite);
    EXPECT_EQ(canvas.Picture(kWhite), "..##..\n..##..\n#.....\n");
    EXPECT_TRUE(canvas.dc.RectVisible(RECT{4, 0, 6, 3}));
}

// Each change of the clip, and a target of another size, reaches the next drawing: the clip of one
// rectangle is worked out once and kept between drawings.
TEST(Gdi, EveryClipChangeReachesTheNextDrawing)
{
    CCanvas canvas(6, 1);
    CCanvas wide(8, 1);
    const RECT left{0, 0, 2, 1}, fromOne{1, 0, 6, 1}, right{3, 0, 6, 1}, third{3, 0, 4, 1};
    int saved = 0;
    const struct
    {
        const char* change;
        std::function<void()> apply;
        const char* filled;
    } steps[] = {
        {"select", [&] { canvas.dc.SelectClipRect(&left); }, "##....\n"},
        {"intersect", [&] { saved = canvas.dc.SaveDC(); canvas.dc.IntersectClipRect(fromOne); }, ".#....\n"},
        {"restore", [&] { canvas.dc.RestoreDC(saved); }, "##....\n"},
        {"select another", [&] { canvas.dc.SelectClipRect(&right); }, "...###\n"},
        {"exclude", [&] { canvas.dc.ExcludeClipRect(third); }, "....##\n"},
        {"a wider target", [&] { canvas.dc.SelectObject(&wide.bitmap); }, "....##..\n"},
        {"back", [&] { canvas.dc.SelectObject(&canvas.bitmap); }, "....##\n"},
        {"no clip", [&] { canvas.dc.SelectClipRect(nullptr); }, "######\n"},
    };
    CBitmap source;
    ASSERT_TRUE(source.CreateBitmap(8, 1));
    CDC sourceDC;
    sourceDC.SelectObject(&source);
    int colour = 1;
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.change);
        step.apply();
        const COLORREF ink = RGB(colour++, 0, 0);
        sourceDC.FillSolidRect(RECT{0, 0, 8, 1}, ink);
        canvas.dc.BitBlt(0, 0, 8, 1, &sourceDC, 0, 0, SRCCOPY);
        const CCanvas& shown = canvas.dc.GetTargetBitmap() == &wide.bitmap ? wide : canvas;
        EXPECT_EQ(shown.Picture(ink), step.filled);
    }
}

TEST(Gdi, MaskedDrawingGivesTransparencyWhereTheMaskIsWhite)
{
    // Image and mask side by side: the mask is white where the background should show.
    CCanvas source(4, 1);
    source.dc.SetPixel(0, 0, kRed);      // image: red, black
    source.dc.SetPixel(1, 0, kBlack);
    source.dc.SetPixel(2, 0, kBlack);    // mask: opaque, transparent
    source.dc.SetPixel(3, 0, kWhite);
    CCanvas target(2, 1, RGB(0, 0, 255));
    target.dc.BitBlt(0, 0, 2, 1, &source.dc, 2, 0, SRCAND);
    target.dc.BitBlt(0, 0, 2, 1, &source.dc, 0, 0, SRCPAINT);
    EXPECT_EQ(target.dc.GetPixel(0, 0), kRed);
    EXPECT_EQ(target.dc.GetPixel(1, 0), RGB(0, 0, 255));
}

TEST(Gdi, TransparentBltSkipsTheColourKeyAndStretches)
{
    CCanvas source(2, 1, RGB(255, 0, 255));
    source.dc.SetPixel(1, 0, kWhite);
    CCanvas target(4, 1);
    EXPECT_TRUE(target.dc.TransparentBlt(0, 0, 4, 1, &source.dc, 0, 0, 2, 1, RGB(255, 0, 255)));
    EXPECT_EQ(target.Picture(kWhite), "..##\n");
}

TEST(Gdi, AlphaBlendUsesPremultipliedSourceAlpha)
{
    CBitmap dib;
    ASSERT_TRUE(dib.CreateDIBSection(3, 1));
    uint32_t* row = dib.GetRow(0);
    row[0] = 0x80808080u;   // white at half alpha, premultiplied
    row[1] = 0x00000000u;   // fully transparent
    row[2] = 0xFF00FF00u;   // opaque green
    CDC source;
    source.SelectObject(&dib);
    CCanvas target(3, 1, RGB(0, 0, 200));
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    EXPECT_TRUE(target.dc.AlphaBlend(0, 0, 3, 1, &source, 0, 0, 3, 1, blend));
    EXPECT_EQ(target.dc.GetPixel(0, 0), RGB(128, 128, 128 + 200 * 127 / 255));
    EXPECT_EQ(target.dc.GetPixel(1, 0), RGB(0, 0, 200));
    EXPECT_EQ(target.dc.GetPixel(2, 0), RGB(0, 255, 0));
}

// At full strength each channel is the source's plus what its alpha leaves of the target's, for
// every alpha, and stays within a byte for a source brighter than its alpha.
TEST(Gdi, AlphaBlendAtFullStrengthAddsWhatTheSourceLeaves)
{
    CBitmap dib;
    ASSERT_TRUE(dib.CreateDIBSection(256, 2));
    for (uint32_t a = 0; a < 256; ++a)
    {
        dib.GetRow(0)[a] = a << 24 | (a * 3 / 4) << 16 | (a / 2) << 8 | a / 5;   // premultiplied
        dib.GetRow(1)[a] = a << 24 | 0xFF40C0u;                                 // brighter than its alpha
    }
    CDC source;
    source.SelectObject(&dib);
    CCanvas target(256, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 256; ++x)
            target.bitmap.GetRow(y)[x] = 0xFF000000u | uint32_t(x) << 16 | uint32_t(255 - x) << 8 | 0x7Fu;
    ASSERT_TRUE(target.dc.AlphaBlend(0, 0, 256, 2, &source, 0, 0, 256, 2, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}));
    for (int y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 256; ++x)
        {
            const uint32_t src = dib.GetRow(y)[x], dst = 0xFF000000u | x << 16 | (255 - x) << 8 | 0x7Fu;
            uint32_t expected = 0;
            for (int shift = 0; shift < 32; shift += 8)
                expected |= std::min(255u, (src >> shift & 0xFF) + (dst >> shift & 0xFF) * (255 - (src >> 24)) / 255) << shift;
            ASSERT_EQ(target.bitmap.GetRow(y)[x], expected) << x << "," << y;
        }
}

TEST(Gdi, BlitsReadOutsideTheSourceAsNothing)
{
    CCanvas source(2, 2, kWhite);
    CCanvas target(4, 4);
    EXPECT_TRUE(target.dc.BitBlt(-1, -1, 6, 6, &source.dc, -1, -1, SRCCOPY));
    EXPECT_EQ(target.Picture(kWhite), "##..\n##..\n....\n....\n");
    CDC empty;
    EXPECT_FALSE(target.dc.BitBlt(0, 0, 2, 2, &empty, 0, 0, SRCCOPY));
}

// A character's advance is the extent of that character as text, in the selected font; a range
// that is reversed, leaves the basic plane or has nowhere to go gives nothing.
TEST(Gdi, CharacterWidthsAreTheAdvancesOfTheSelectedFont)
{
    CFont font;
    LOGFONT log = Font(20);
    font.CreateFontIndirect(&log);
    CCanvas canvas(10, 10);
    canvas.dc.SelectObject(&font);
    int widths[4] = {};
    ASSERT_TRUE(canvas.dc.GetCharWidth('i', 'l', widths));
    for (char c = 'i'; c <= 'l'; ++c)
        EXPECT_EQ(canvas.dc.GetTextExtent(std::string(1, c)).cx, widths[c - 'i']) << c;
    int wide = 0;
    ASSERT_TRUE(canvas.dc.GetCharWidth('W', 'W', &wide));
    EXPECT_GT(wide, widths[0]);
    EXPECT_FALSE(canvas.dc.GetCharWidth('l', 'i', widths));
    EXPECT_FALSE(canvas.dc.GetCharWidth(0xFFFF, 0x10000, widths));
    EXPECT_FALSE(canvas.dc.GetCharWidth('i', 'l', nullptr));
}

// A context measures and draws with its font as the font is now: one made again in place while
// selected, or another selected, counts from the next call on.
TEST(Gdi, TextFollowsTheSelectedFontAsItChanges)
{
    CFont font;
    LOGFONT log = Font(12);
    font.CreateFontIndirect(&log);
    CFont other;
    other.CreateFontIndirect(&log);
    CCanvas canvas(10, 10);
    canvas.dc.SelectObject(&font);
    const CSize small = canvas.dc.GetTextExtent("Hello");
    log = Font(24);
    font.CreateFontIndirect(&log);
    const CSize large = canvas.dc.GetTextExtent("Hello");
    EXPECT_GT(large.cx, small.cx);
    EXPECT_GT(large.cy, small.cy);
    canvas.dc.SelectObject(&other);
    EXPECT_EQ(small, canvas.dc.GetTextExtent("Hello"));
    RECT box{0, 0, 100, 100};
    EXPECT_EQ(small.cy, canvas.dc.DrawText("Hello", &box, DT_CALCRECT | DT_SINGLELINE));
    EXPECT_EQ(small.cx, box.right);
}

TEST(Gdi, TextOutPlacesTheReferencePointByAlignment)
{
    CFont font;
    LOGFONT log = Font(12);
    font.CreateFontIndirect(&log);
    struct Case
    {
        const char* name;
        UINT align;
        int x;
    };
    const Case cases[] = {{"left", TA_LEFT, 10}, {"right", TA_RIGHT, 90}, {"center", TA_CENTER, 50}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCanvas canvas(100, 30);
        canvas.dc.SelectObject(&font);
        canvas.dc.SetTextColor(kWhite);
        canvas.dc.SetBkMode(TRANSPARENT);
        canvas.dc.SetTextAlign(c.align);
        const CSize extent = canvas.dc.GetTextExtent("Hello");
        canvas.dc.TextOut(c.x, 5, "Hello");
        const CRect ink = canvas.InkBox(kBlack);
        ASSERT_FALSE(ink.IsRectEmpty());
        const int expectedLeft = c.align == TA_LEFT ? c.x : c.align == TA_RIGHT ? c.x - extent.cx : c.x - extent.cx / 2;
        EXPECT_NEAR(ink.left, expectedLeft, 2);
        EXPECT_LE(ink.right, expectedLeft + extent.cx + 1);
        EXPECT_GE(ink.top, 5);
        EXPECT_LE(ink.bottom, 5 + extent.cy);
    }
}

TEST(Gdi, EscapementOf900DrawsUpward)
{
    CFont font;
    LOGFONT log = Font(12, 900);
    font.CreateFontIndirect(&log);
    CCanvas canvas(30, 100);
    canvas.dc.SelectObject(&font);
    canvas.dc.SetTextColor(kWhite);
    canvas.dc.SetBkMode(TRANSPARENT);
    canvas.dc.TextOut(5, 90, "Hello");
    const CRect ink = canvas.InkBox(kBlack);
    EXPECT_GT(ink.Height(), 2 * ink.Width());
    EXPECT_LE(ink.bottom, 91);
    EXPECT_GE(ink.left, 5);
}

TEST(Gdi, DrawTextAlignsAndEndsTooLongTextWithAnEllipsis)
{
    CFont font;
    LOGFONT log = Font(12);
    font.CreateFontIndirect(&log);
    CCanvas canvas(60, 20);
    canvas.dc.SelectObject(&font);
    canvas.dc.SetTextColor(kWhite);
    canvas.dc.SetBkMode(TRANSPARENT);
    RECT rect{0, 0, 60, 20};
    canvas.dc.DrawText("A rather long text", &rect, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX | DT_VCENTER);

    // The same picture as the longest start that fits, followed by "...".
    std::string expected = "A rather long text";
    while (!expected.empty() && canvas.dc.GetTextExtent(expected + "...").cx > 60)
        expected.pop_back();
    CCanvas reference(60, 20);
    reference.dc.SelectObject(&font);
    reference.dc.SetTextColor(kWhite);
    reference.dc.SetBkMode(TRANSPARENT);
    RECT same{0, 0, 60, 20};
    reference.dc.DrawText(expected + "...", &same, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
    EXPECT_EQ(canvas.Picture(kWhite), reference.Picture(kWhite));
    EXPECT_LT(expected.size(), 18u);

    CCanvas right(60, 20);
    right.dc.SelectObject(&font);
    right.dc.SetTextColor(kWhite);
    right.dc.SetBkMode(TRANSPARENT);
    RECT box{0, 0, 60, 20};
    right.dc.DrawText("ab", &box, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
    const CRect ink = right.InkBox(kBlack);
    EXPECT_GE(ink.left, 60 - right.dc.GetTextExtent("ab").cx);
    EXPECT_GE(ink.top, 20 - right.dc.GetTextExtent("ab").cy);
}

TEST(Gdi, OpaqueTextFillsItsCellWithTheBackground)
{
    CCanvas canvas(40, 20);
    canvas.dc.SetBkColor(kRed);
    canvas.dc.SetBkMode(OPAQUE);
    canvas.dc.TextOut(0, 0, "x");
    const CSize extent = canvas.dc.GetTextExtent("x");
    EXPECT_EQ(canvas.dc.GetPixel(extent.cx - 1, 0), kRed);
    EXPECT_EQ(canvas.dc.GetPixel(extent.cx + 1, 0), kBlack);
}

// Blits against a pixel-by-pixel model of what they must do: each destination pixel inside the
// clip takes the nearest source pixel, when there is one, through the raster operation. The cases
// cover a clip of several rectangles, a viewport origin, a copy within one bitmap that overlaps
// itself, sources partly outside, and stretching.
TEST(Gdi, BlitsMatchAPixelByPixelModel)
{
    constexpr int kSize = 24;
    const auto pattern = [](int x, int y, uint32_t seed) {
        return 0xFF000000u | ((static_cast<uint32_t>(x * 37 + y * 101) + seed) * 2654435761u >> 8);
    };
    const auto apply = [](uint32_t src, uint32_t dst, DWORD rop) -> uint32_t {
        switch (rop)
        {
        case SRCAND: return src & dst;
        case SRCPAINT: return src | dst;
        case SRCINVERT: return (src ^ dst) | 0xFF000000u;
        default: return src;
        }
    };
    enum class EClip
    {
        kNone,
        kHalf,           // the left half: one rectangle
        kHalfWithHole,   // the left half, less a hole in its middle: several rectangles
    };
    struct Case
    {
        const char* name;
        int x, y, w, h, sx, sy, sw, sh;
        DWORD rop;
        EClip clip;
        bool sameBitmap;   // source and target are one bitmap
        int originX;       // viewport origin of the target (x and y alike)
    };
    const Case cases[] = {
        {"plain copy", 3, 4, 10, 8, 2, 1, 10, 8, SRCCOPY, EClip::kNone, false, 0},
        {"copy through a clip of several rectangles", 0, 0, 20, 20, 1, 1, 20, 20, SRCCOPY, EClip::kHalfWithHole, false, 0},
        {"copy through a clip of one rectangle", 0, 0, 20, 20, 1, 1, 20, 20, SRCCOPY, EClip::kHalf, false, 0},
        {"each raster operation", 2, 2, 12, 9, 0, 5, 12, 9, SRCAND, EClip::kHalfWithHole, false, 0},
        {"or", 2, 2, 12, 9, 0, 5, 12, 9, SRCPAINT, EClip::kHalf, false, 0},
        {"xor", 2, 2, 12, 9, 0, 5, 12, 9, SRCINVERT, EClip::kHalfWithHole, false, 0},
        {"source partly outside on every side", -3, -2, 30, 30, -5, -4, 30, 30, SRCCOPY, EClip::kNone, false, 0},
        {"source partly outside, one clip rectangle", -3, -2, 30, 30, -5, -4, 30, 30, SRCCOPY, EClip::kHalf, false, 0},
        {"destination partly outside", 15, 18, 20, 20, 0, 0, 20, 20, SRCCOPY, EClip::kHalfWithHole, false, 0},
        {"source ends inside the destination", 2, 3, 18, 19, 10, 9, 18, 19, SRCCOPY, EClip::kNone, false, 0},
        {"overlapping copy within one bitmap", 2, 3, 16, 16, 0, 0, 16, 16, SRCCOPY, EClip::kNone, true, 0},
        {"overlapping copy backwards", 0, 0, 16, 16, 3, 2, 16, 16, SRCCOPY, EClip::kHalfWithHole, true, 0},
        {"viewport origin", 1, 1, 10, 10, 4, 4, 10, 10, SRCCOPY, EClip::kHalfWithHole, false, 5},
        {"viewport origin, one clip rectangle", 1, 1, 10, 10, 4, 4, 10, 10, SRCCOPY, EClip::kHalf, false, 5},
        {"stretched up", 1, 2, 20, 15, 3, 3, 7, 5, SRCCOPY, EClip::kHalfWithHole, false, 0},
        {"stretched down with a raster operation", 0, 0, 9, 7, 0, 0, 23, 20, SRCINVERT, EClip::kNone, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CBitmap targetBitmap, sourceBitmap;
        targetBitmap.CreateBitmap(kSize, kSize);
        sourceBitmap.CreateBitmap(kSize, kSize);
        uint32_t before[kSize][kSize], source[kSize][kSize];
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                targetBitmap.GetRow(y)[x] = before[y][x] = pattern(x, y, 7);
                sourceBitmap.GetRow(y)[x] = source[y][x] = c.sameBitmap ? before[y][x] : pattern(x, y, 99);
            }
        CDC target, other;
        target.SelectObject(&targetBitmap);
        other.SelectObject(&sourceBitmap);
        CDC* from = c.sameBitmap ? &target : &other;
        if (c.clip != EClip::kNone)
            target.IntersectClipRect(RECT{0, 0, kSize / 2, kSize});
        if (c.clip == EClip::kHalfWithHole)
            target.ExcludeClipRect(RECT{4, 8, 8, 12});
        target.SetViewportOrg(c.originX, c.originX);
        if (c.w == c.sw && c.h == c.sh)
            EXPECT_TRUE(target.BitBlt(c.x, c.y, c.w, c.h, from, c.sx, c.sy, c.rop));
        else
            EXPECT_TRUE(target.StretchBlt(c.x, c.y, c.w, c.h, from, c.sx, c.sy, c.sw, c.sh, c.rop));

        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                uint32_t expected = before[y][x];
                const bool inHole = x >= 4 && x < 8 && y >= 8 && y < 12;
                const bool inClip = c.clip == EClip::kNone ||
                                    (x < kSize / 2 && !(c.clip == EClip::kHalfWithHole && inHole));
                const int dx = x - c.originX - c.x, dy = y - c.originX - c.y;
                if (inClip && dx >= 0 && dx < c.w && dy >= 0 && dy < c.h)
                {
                    // The source bitmap of the case has no viewport origin of its own.
                    const int ix = c.sx + static_cast<int>(static_cast<int64_t>(dx) * c.sw / c.w);
                    const int iy = c.sy + static_cast<int>(static_cast<int64_t>(dy) * c.sh / c.h);
                    if (ix >= 0 && iy >= 0 && ix < kSize && iy < kSize)
                        expected = apply(source[iy][ix], before[y][x], c.rop);
                }
                ASSERT_EQ(targetBitmap.GetRow(y)[x], expected) << "at " << x << "," << y;
            }
    }
}

namespace
{
uint32_t BigEndian32(const std::string& file, size_t at)
{
    return (uint32_t(uint8_t(file[at])) << 24) | (uint32_t(uint8_t(file[at + 1])) << 16) |
           (uint32_t(uint8_t(file[at + 2])) << 8) | uint32_t(uint8_t(file[at + 3]));
}

// Where the chunk of `type` starts (its length field), or npos.
size_t FindChunk(const std::string& file, const char* type)
{
    for (size_t at = 8; at + 8 <= file.size(); at += 12 + size_t(BigEndian32(file, at)))
        if (file.compare(at + 4, 4, type) == 0)
            return at;
    return std::string::npos;
}

// The filter byte of each row of a PNG file of 8-bit rows of `channels` bytes a pixel, or nothing
// when the file cannot be taken apart.
std::vector<int> PngRowFilters(const std::string& file, int width, int height, int channels)
{
    const size_t rowBytes = size_t(width) * size_t(channels) + 1;
    // qUncompress takes the expected length first, then the zlib stream.
    QByteArray compressed;
    const uint32_t expected = uint32_t(rowBytes * size_t(height));
    for (int i = 0; i < 4; ++i)
        compressed += char(expected >> (24 - 8 * i));
    for (size_t at = 8; at + 8 <= file.size();)
    {
        const uint32_t length = BigEndian32(file, at);
        if (file.compare(at + 4, 4, "IDAT") == 0)
            compressed.append(file.data() + at + 8, qsizetype(length));
        at += 12 + size_t(length);
    }
    const QByteArray rows = qUncompress(compressed);
    if (size_t(rows.size()) != rowBytes * size_t(height))
        return {};
    std::vector<int> filters;
    for (int y = 0; y < height; ++y)
        filters.push_back(uint8_t(rows[qsizetype(size_t(y) * rowBytes)]));
    return filters;
}

// A pixel as loading gives it: premultiplied as value * alpha / 255.
uint32_t PremultipliedAsLoaded(uint32_t written)
{
    const uint32_t a = written >> 24;
    const auto channel = [&](int shift) { return ((written >> shift) & 0xFF) * a / 255; };
    return (a << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

// Loads `path` and checks that it is translucent exactly when `translucent`, of `size`, and holds at
// each pixel what `expected` gives for it.
void ExpectPicture(const std::string& path, bool translucent, CSize size,
                   const std::function<uint32_t(int, int)>& expected)
{
    CBitmap loaded;
    bool hasAlpha = !translucent;
    ASSERT_TRUE(loaded.LoadFile(path.c_str(), &hasAlpha));
    EXPECT_EQ(hasAlpha, translucent);
    ASSERT_EQ(loaded.GetPixelSize(), size);
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
            ASSERT_EQ(loaded.GetRow(y)[x], expected(x, y)) << x << "," << y;
}

void ExpectOpaquePicture(const std::string& path, CSize size, const std::function<uint32_t(int, int)>& expected)
{
    ExpectPicture(path, false, size, expected);
}

}

// The pictures the programs read at every start are written as PNG to read back quickly: rows
// unfiltered, and a palette for a picture of at most 256 colours (with a transparency chunk when
// some are translucent). Every pixel comes back as it was written, premultiplied.
TEST(Gdi, PngFilesAreWrittenToReadBackQuicklyAndExactly)
{
    struct CCase
    {
        const char* name;
        bool alpha;         // translucent pixels
        bool fewColours;    // at most 256
        int colourType;     // expected in the header: 3 palette, 6 RGBA
    };
    const CCase cases[] = {
        {"opaque, many colours", false, false, 6},
        {"translucent, many colours", true, false, 6},
        {"opaque, few colours", false, true, 3},
        {"translucent, few colours", true, true, 3},
    };
    CTempDir folder;
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A smooth, noisy picture: the kind an encoder left to itself would filter with Paeth.
        constexpr int kWidth = 97, kHeight = 61;
        CBitmap picture;
        ASSERT_TRUE(picture.CreateDIBSection(kWidth, kHeight));
        uint32_t seed = 12345;
        for (int y = 0; y < kHeight; ++y)
        {
            uint32_t* row = picture.GetRow(y);
            for (int x = 0; x < kWidth; ++x)
            {
                seed = seed * 1103515245u + 12345u;
                const uint32_t noise = (seed >> 16) & 7;
                uint32_t a = c.alpha ? (x * 2 + y) % 256 : 255;
                uint32_t rgb = (((x * 3 + noise) & 0xFF) << 16) | (((y * 4 + noise) & 0xFF) << 8) | ((x + y + noise) & 0xFF);
                if (c.fewColours)
                {
                    // 8 colours in 4 alphas, fully transparent ones of different colours among them.
                    a = c.alpha ? uint32_t(std::vector<int>{0, 0, 128, 255}[(x + y) % 4]) : 255;
                    rgb = 0x102030u * (noise + 1);
                }
                row[x] = (a << 24) | rgb;
            }
        }
        const std::string path = folder.File(std::string(c.name) + ".png");
        ASSERT_TRUE(picture.SaveFile(path.c_str(), "PNG", true));
        const std::string file = ReadFileBytes(path);
        ASSERT_GT(file.size(), 33u);
        EXPECT_EQ(file.substr(1, 3), "PNG");
        EXPECT_EQ(int(uint8_t(file[25])), c.colourType);
        EXPECT_EQ(FindChunk(file, "tRNS") != std::string::npos, c.fewColours && c.alpha);
        const std::vector<int> filters = PngRowFilters(file, kWidth, kHeight, c.fewColours ? 1 : 4);
        ASSERT_EQ(filters.size(), size_t(kHeight));
        for (int y = 0; y < kHeight; ++y)
            EXPECT_EQ(filters[size_t(y)], 0) << "row " << y;

        ExpectPicture(path, c.alpha, CSize(kWidth, kHeight),
                      [&picture](int x, int y) { return PremultipliedAsLoaded(picture.GetRow(y)[x]); });
    }
}

// Every kind of PNG file the programs read themselves gives the pixels Qt's reader gives, and is
// found translucent exactly when one of its pixels is, wherever that pixel lies.
TEST(Gdi, PngKindsReadAsQtReadsThem)
{
    constexpr int kWidth = 23, kHeight = 9;
    const auto paint = [](QImage image, const std::function<uint32_t(int, int)>& pixel) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                image.setPixel(x, y, pixel(x, y));
        return image;
    };
    const auto indexed = [&](QList<QRgb> colours, int lastIndex, QImage::Format format = QImage::Format_Indexed8) {
        QImage image(kWidth, kHeight, format);
        image.setColorTable(colours);
        // Indices 0 and 1 only, but for the last pixel.
        image = paint(image, [](int x, int y) { return uint32_t((x + y) % 2); });
        image.setPixel(kWidth - 1, kHeight - 1, uint32_t(lastIndex));
        return image;
    };
    const auto colourful = [](uint32_t alpha) {
        return [alpha](int x, int y) { return (alpha << 24) | uint32_t(x * 11) << 16 | uint32_t(y * 27) << 8 | uint32_t(x ^ y); };
    };
    const QList<QRgb> opaque{0xFF102030u, 0xFFF0E0D0u, 0xFF808080u};
    const QList<QRgb> withClear{0xFF102030u, 0xFFF0E0D0u, 0x00000000u};
    const QList<QRgb> withHalf{0xFF102030u, 0xFFF0E0D0u, 0x80402010u};
    const struct
    {
        const char* name;
        QImage image;
        bool translucent;
    } cases[] = {
        {"RGB", paint(QImage(kWidth, kHeight, QImage::Format_RGB32), colourful(255)), false},
        {"RGBA, opaque", paint(QImage(kWidth, kHeight, QImage::Format_ARGB32), colourful(255)), false},
        {"RGBA, alpha throughout",
         paint(QImage(kWidth, kHeight, QImage::Format_ARGB32),
               [](int x, int y) { return uint32_t((x * 37 + y * 5) % 256) << 24 | uint32_t(x * 11) << 16 | 0x3377u; }),
         true},
        {"RGBA, the last pixel clear",
         paint(QImage(kWidth, kHeight, QImage::Format_ARGB32),
               [&](int x, int y) { return x == kWidth - 1 && y == kHeight - 1 ? 0x00000000u : colourful(255)(x, y); }),
         true},
        {"palette, opaque", indexed(opaque, 2), false},
        {"palette, a clear colour unused", indexed(withClear, 1), false},
        {"palette, the last pixel clear", indexed(withClear, 2), true},
        {"palette, the last pixel half clear", indexed(withHalf, 2), true},
        {"palette of one bit", indexed({0xFF000000u, 0xFFFFFFFFu}, 1, QImage::Format_Mono), false},
    };
    CTempDir folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File("kind.png");
        ASSERT_TRUE(c.image.save(QString::fromStdString(path), "PNG"));
        const QImage read = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(read.size(), QSize(kWidth, kHeight));
        ExpectPicture(path, c.translucent, CSize(kWidth, kHeight),
                      [&read](int x, int y) { return PremultipliedAsLoaded(read.pixel(x, y)); });
    }
}

// A damaged or cut-short PNG file is refused, whatever its kind, as Qt's own reader refuses it; kinds
// the programs do not write (grey, 16-bit) are still read.
TEST(Gdi, PngFilesDamagedAreRefusedAndOtherKindsStillRead)
{
    CTempDir folder;
    CBitmap picture;
    ASSERT_TRUE(picture.CreateDIBSection(40, 30));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            picture.GetRow(y)[x] = 0xFF000000u | uint32_t(x * 6) << 16 | uint32_t(y * 8);
    CBitmap fewColours;
    ASSERT_TRUE(fewColours.CreateDIBSection(40, 30));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            fewColours.GetRow(y)[x] = (x + y) % 3 ? 0xFF336699u : 0x80402010u;
    for (CBitmap* written : {&picture, &fewColours})
    {
        const std::string path = folder.File("good.png");
        ASSERT_TRUE(written->SaveFile(path.c_str(), "PNG", true));
        const std::string good = ReadFileBytes(path);
        const size_t idat = FindChunk(good, "IDAT");
        const size_t iend = FindChunk(good, "IEND");
        ASSERT_NE(idat, std::string::npos);
        ASSERT_NE(iend, std::string::npos);
        std::string flipped = good;
        flipped[idat + 8 + BigEndian32(good, idat) / 2] ^= 0x10;
        const std::pair<const char*, std::string> damaged[] = {
            {"a byte of the image data changed", flipped},
            {"cut in the image data", good.substr(0, idat + 8 + BigEndian32(good, idat) / 2)},
            {"cut before the end chunk", good.substr(0, iend)},
            {"the signature only", good.substr(0, 8)},
        };
        for (const auto& [name, bytes] : damaged)
        {
            SCOPED_TRACE(name);
            WriteFileBytes(folder.File("bad.png"), bytes);
            CBitmap loaded;
            EXPECT_FALSE(loaded.LoadFile(folder.File("bad.png").c_str()));
        }
    }

    QImage grey(20, 10, QImage::Format_Grayscale8);
    QImage deep(20, 10, QImage::Format_RGBA64);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
        {
            grey.setPixel(x, y, qRgb(x * 10, x * 10, x * 10));
            deep.setPixelColor(x, y, QColor(x * 10, y * 20, 7, 255));
        }
    for (const auto& [name, image] : {std::pair<const char*, QImage>{"grey", grey}, {"16-bit", deep}})
    {
        SCOPED_TRACE(name);
        const std::string path = folder.File(std::string(name) + ".png");
        ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
        ExpectOpaquePicture(path, CSize(20, 10), [&image = image](int x, int y) { return image.pixel(x, y) | 0xFF000000u; });
    }
}

#ifndef Q9_ADDRESS_SANITIZER
// A file that says it is a PNG and is larger than memory (a sparse file of 1 TiB) is refused as
// a picture, not read until the program runs out. The sanitizer's allocator aborts on such a
// request instead of failing it, so the case is left out under it.
TEST(Gdi, PngFileLargerThanMemoryIsRefused)
{
    CTempDir folder;
    const std::string path = folder.File("huge.png");
    WriteFileBytes(path, std::string("\x89PNG\r\n\x1a\n", 8));
    ASSERT_EQ(truncate(path.c_str(), off_t(1) << 40), 0);
    CBitmap loaded;
    EXPECT_FALSE(loaded.LoadFile(path.c_str()));
}
#endif

// BMP files of 24-bit rows, bottom-up as written or top-down, read back exactly and opaque.
TEST(Gdi, BmpFilesReadBackExactly)
{
    CTempDir folder;
    CBitmap picture;
    ASSERT_TRUE(picture.CreateBitmap(13, 7));   // rows of 39 bytes, padded to 40
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x)
            picture.GetRow(y)[x] = 0xFF000000u | uint32_t(x * 19) << 16 | uint32_t(y * 31) << 8 | uint32_t(x ^ y);
    const std::string path = folder.File("picture.bmp");
    ASSERT_TRUE(picture.SaveFile(path.c_str(), "BMP"));
    const std::string bottomUp = ReadFileBytes(path);
    ASSERT_GE(bottomUp.size(), 54u + 40u * 7u);
    // The same picture stored top-down: a negative height, the rows in the other order.
    std::string topDown = bottomUp.substr(0, 54);
    const uint32_t height = uint32_t(-7);
    for (int i = 0; i < 4; ++i)
        topDown[size_t(22 + i)] = char(height >> (8 * i));
    for (int row = 6; row >= 0; --row)
        topDown += bottomUp.substr(54 + size_t(row) * 40, 40);
    WriteFileBytes(folder.File("topdown.bmp"), topDown);
    for (const std::string& file : {path, folder.File("topdown.bmp")})
    {
        SCOPED_TRACE(file);
        ExpectOpaquePicture(file, CSize(13, 7), [&picture](int x, int y) { return picture.GetRow(y)[x]; });
    }
}

// A palette picture (a panel's background, a button's frames) is held as a byte an index, a quarter
// of the memory of words: every way of drawing from it gives the pixels the same picture as words
// gives, and leaves it indexed. What draws on it or asks for its rows has it as words from then on.
TEST(Gdi, PalettePicturesStayIndexedAndDrawAsTheirWords)
{
    constexpr int kWidth = 23, kHeight = 17;
    const auto colour = [](int x, int y, bool translucent) -> uint32_t {
        // Runs of one colour along a row, as a background has, beside pixels that vary.
        const bool run = x < 9 || x >= 18;
        const uint32_t rgb = 0x0F1E2Du * uint32_t((run ? y : x * 3 + y) % 5 + 1);
        const uint32_t alphas[] = {0xFF, 0x00, 0x80, 0xFF};
        return (translucent ? alphas[(run ? y : x + 2 * y) % 4] : 0xFFu) << 24 | rgb;
    };
    CTempDir folder;
    for (const bool translucent : {false, true})
    {
        SCOPED_TRACE(translucent ? "translucent palette" : "opaque palette");
        CBitmap written;
        ASSERT_TRUE(written.CreateDIBSection(kWidth, kHeight));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                written.GetRow(y)[x] = colour(x, y, translucent);
        const std::string path = folder.File(translucent ? "translucent.png" : "opaque.png");
        ASSERT_TRUE(written.SaveFile(path.c_str(), "PNG", true));

        CBitmap indexed, words;
        bool hasAlpha = !translucent;
        ASSERT_TRUE(indexed.LoadFile(path.c_str(), &hasAlpha));
        EXPECT_EQ(hasAlpha, translucent);
        ASSERT_TRUE(words.LoadFile(path.c_str()));
        ASSERT_NE(words.GetRow(0), nullptr);
        ASSERT_EQ(indexed.GetImpl()->image.format(), QImage::Format_Indexed8);
        ASSERT_EQ(words.GetImpl()->image.format(), QImage::Format_ARGB32_Premultiplied);

        CDC indexedDC, wordsDC;
        indexedDC.SelectObject(&indexed);
        wordsDC.SelectObject(&words);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ASSERT_EQ(indexedDC.GetPixel(x, y), wordsDC.GetPixel(x, y)) << x << "," << y;
        const std::pair<const char*, std::function<void(CDC&, CDC&)>> draws[] = {
            {"copy", [](CDC& to, CDC& from) { to.BitBlt(2, 3, 30, 30, &from, -1, 2, SRCCOPY); }},
            {"copy through a clip of several rectangles",
             [](CDC& to, CDC& from) {
                 to.ExcludeClipRect(RECT{5, 5, 9, 9});
                 to.BitBlt(0, 0, kWidth, kHeight, &from, 0, 0, SRCCOPY);
             }},
            {"raster operation", [](CDC& to, CDC& from) { to.BitBlt(1, 1, 20, 12, &from, 3, 1, SRCINVERT); }},
            {"stretched", [](CDC& to, CDC& from) { to.StretchBlt(0, 0, 31, 9, &from, 2, 2, 11, 13, SRCCOPY); }},
            {"blended",
             [](CDC& to, CDC& from) {
                 to.AlphaBlend(1, 0, 20, 15, &from, 0, 1, 20, 15, BLENDFUNCTION{AC_SRC_OVER, 0, 200, AC_SRC_ALPHA});
             }},
            {"colour key", [](CDC& to, CDC& from) { to.TransparentBlt(0, 0, 26, 20, &from, 0, 0, kWidth, kHeight, RGB(0x1E, 0x2D, 0x3C)); }},
        };
        for (const auto& [name, draw] : draws)
        {
            SCOPED_TRACE(name);
            CCanvas fromIndexed(32, 24, RGB(0x40, 0x80, 0xC0)), fromWords(32, 24, RGB(0x40, 0x80, 0xC0));
            draw(fromIndexed.dc, indexedDC);
            draw(fromWords.dc, wordsDC);
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 32; ++x)
                    ASSERT_EQ(fromIndexed.bitmap.GetRow(y)[x], fromWords.bitmap.GetRow(y)[x]) << x << "," << y;
        }
        EXPECT_EQ(indexed.GetImpl()->image.format(), QImage::Format_Indexed8);

        // Copied and written, it makes the file the same picture as words makes.
        CBitmap copy;
        ASSERT_TRUE(copy.CopyFrom(indexed));
        const std::string fromCopy = folder.File("copy.png"), fromWords = folder.File("words.png");
        ASSERT_TRUE(copy.SaveFile(fromCopy.c_str(), "PNG"));
        ASSERT_TRUE(words.SaveFile(fromWords.c_str(), "PNG"));
        EXPECT_EQ(ReadFileBytes(fromCopy), ReadFileBytes(fromWords));

        // Drawn on, it becomes words that keep its pixels.
        indexedDC.FillSolidRect(RECT{0, 0, 2, 2}, kRed);
        ASSERT_EQ(indexed.GetImpl()->image.format(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ASSERT_EQ(indexed.GetRow(y)[x], x < 2 && y < 2 ? 0xFFFF0000u : words.GetRow(y)[x]) << x << "," << y;
    }
}
