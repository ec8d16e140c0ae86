// The editor's resource factory behind the resource manager: a script's bitmaps are read from
// generated BMP and PNG files in a temporary script folder, its text writers draw with real fonts,
// and image files that are missing or cannot be decoded are named in the diagnostic output.
#include "editor/CResourceFactory.h"

#include "model/CVeyBufferManager.h"
#include "model/CVeyResourceManager.h"
#include "model/CVeyScriptDefinitions.h"
#include "model/CVeyScriptReader.h"
#include "model/CVeyTextWriter.h"
#include "model/VeyManagers.h"
#include "tests/support/PictureHeader.h"
#include "tests/support/TempDir.h"
#include "tests/support/TraceCapture.h"
#include "toolkit/ul/Input.h"
#include "ui/controls/CVeyStateBitmap.h"
#include "ui/panels/CVeyViewManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The alpha byte of 0xAARRGGBB set to 0xFF, ORed with an RGB value to make a fully opaque pixel.
constexpr uint32_t kOpaque = 0xFF000000;

// A filled bitmap selected into a device context, with draw info over that context. Pixel masks
// off the top byte so that results compare directly with RGB(...).
struct CCanvas
{
    CBitmap bitmap;
    CDC dc;
    UL::CDrawInfo info{&dc, nullptr, nullptr};
    CCanvas(int width, int height, COLORREF fill)
    {
        bitmap.CreateBitmap(width, height);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(RECT{0, 0, width, height}, fill);
    }
    COLORREF Pixel(int x, int y) { return dc.GetPixel(x, y) & 0xFFFFFF; }
};

// Writes an image file of the size made of the filled rectangles, with pixels as the file formats
// hold them: straight (not premultiplied) 0xAARRGGBB.
void WriteImage(const std::string& path, const char* format, CSize size,
                std::initializer_list<std::pair<RECT, uint32_t>> fills)
{
    // Pixels are written row by row into the DIB section; rectangles are filled in list order, so
    // a later one overwrites an earlier one where they overlap.
    CBitmap image;
    ASSERT_TRUE(image.CreateDIBSection(size.cx, size.cy));
    for (const auto& fill : fills)
        for (int y = fill.first.top; y < fill.first.bottom; ++y)
            for (int x = fill.first.left; x < fill.first.right; ++x)
                image.GetRow(y)[x] = fill.second;
    ASSERT_TRUE(image.SaveFile(path.c_str(), format, true));
}

// SetUp points state bitmaps at the temporary folder and installs the editor's factory. TearDown
// destroys the managers, unregisters the three manager steps, and clears resources, definitions
// and the folder, so nothing carries into the next test.
struct ResourceFactory : ::testing::Test
{
    void SetUp() override
    {
        CVeyStateBitmap::SetBitmapFolder(folder.Path() + "/");
        CVeyResourceManager::GetInstance().SetResourceFactory(std::make_unique<CResourceFactory>());
    }
    void TearDown() override
    {
        VeyDestroyManagers();
        for (EVeyManager step : {EVeyManager::kResource, EVeyManager::kBuffer, EVeyManager::kView})
            VeySetManagerStep(step, nullptr, nullptr);
        CVeyResourceManager::GetInstance().Clear();
        CVeyScriptDefinitions::GetInstance().Clear();
        CVeyStateBitmap::SetBitmapFolder("");
    }
    // Reads the script and builds its resources with the editor's factory.
    bool Create(const std::string& script)
    {
        // A new factory is installed on every call, so loops that call Create repeatedly each
        // build with a fresh one.
        CVeyResourceManager::GetInstance().SetResourceFactory(std::make_unique<CResourceFactory>());
        return CVeyScriptReader::GetInstance().ReadText(script) && CVeyResourceManager::GetInstance().Create();
    }
    static CVeyStateBitmap* Bitmap(const std::string& name)
    {
        return CVeyResourceManager::GetInstance().GetBitmaps().Find(name);
    }

    CTempDir folder;
};
}

TEST_F(ResourceFactory, ScriptBitmapsAreReadFromBmpAndPngFilesOfTheScriptFolder)
{
    // "plain": a vertical strip of two 8 x 8 states, red and green, in plain.bmp.
    WriteImage(folder.File("plain.bmp"), "BMP", CSize(8, 16),
               {{RECT{0, 0, 8, 8}, kOpaque | 0xFF0000}, {RECT{0, 8, 8, 16}, kOpaque | 0x00FF00}});
    // "lamp.png": four 6 x 6 states side by side; the last one is white at half opacity.
    WriteImage(folder.File("lamp.png"), "PNG", CSize(24, 6),
               {{RECT{0, 0, 6, 6}, kOpaque | 0x000000},
                {RECT{6, 0, 12, 6}, kOpaque | 0x404040},
                {RECT{12, 0, 18, 6}, kOpaque | 0xFFA000},
                {RECT{18, 0, 24, 6}, 0x80FFFFFF}});

    CTraceCapture trace;
    // "plain" has no direction and splits its 8 x 16 strip top to bottom, while "lamp.png" with
    // direction 1 splits its 24 x 6 strip left to right. The expected trace file name shows that a
    // name without an extension is looked up with ".bmp" added, for example "plain" becomes
    // plain.bmp.
    ASSERT_TRUE(Create("<bitmap><name>plain</name><stateCount>2</stateCount></bitmap>"
                       "<bitmap><name>lamp.png</name><stateCount>4</stateCount><direction>1</direction></bitmap>"));
    EXPECT_EQ(trace.Text(), "");

    CVeyStateBitmap* red = Bitmap("plain");
    ASSERT_NE(red, nullptr);
    // Creation only records the bitmap. The file is read on the first AddRef, so a failed read
    // shows up there and not in Create.
    EXPECT_EQ(red->GetRefCount(), 0) << "nothing is read before a user takes the bitmap";
    ASSERT_TRUE(red->AddRef());
    CSize size;
    red->GetStateSize(size, 1);
    EXPECT_EQ(size, CSize(8, 8));
    CCanvas canvas(40, 20, RGB(0, 0, 255));
    // State 1 is the green lower half. Drawn at (2, 2), it covers (2, 2) to (9, 9), so (10, 10)
    // still shows the blue fill.
    red->DrawState(canvas.info, CPoint(2, 2), 1);
    EXPECT_EQ(canvas.Pixel(2, 2), RGB(0, 255, 0));
    EXPECT_EQ(canvas.Pixel(9, 9), RGB(0, 255, 0));
    EXPECT_EQ(canvas.Pixel(10, 10), RGB(0, 0, 255));

    CVeyStateBitmap* png = Bitmap("lamp.png");
    ASSERT_NE(png, nullptr);
    ASSERT_TRUE(png->AddRef());
    png->GetStateSize(size, 0);
    EXPECT_EQ(size, CSize(6, 6));
    png->DrawState(canvas.info, CPoint(20, 2), 2);
    // State 3 drawn at (30, 2) covers x 30 to 35 and y 2 to 7, so (33, 5) lies inside the
    // half-transparent white.
    png->DrawState(canvas.info, CPoint(30, 2), 3);
    EXPECT_EQ(canvas.Pixel(20, 2), RGB(255, 160, 0));
    // Half-transparent white over blue: about half of each, as the alpha channel says.
    const COLORREF blended = canvas.Pixel(33, 5);
    // An alpha of 0x80 is about 0.502, so red and green come to about 255 × 0.502 ≈ 128, while
    // blue stays 255 because both colours are full blue.
    EXPECT_NEAR(GetRValue(blended), 128, 2);
    EXPECT_NEAR(GetGValue(blended), 128, 2);
    EXPECT_NEAR(GetBValue(blended), 255, 1);
    red->Release();
    png->Release();
    EXPECT_FALSE(red->IsLoaded()) << "the last user's release frees the image";
}

TEST_F(ResourceFactory, TextWritersDrawWithThePlatformsFontsAndBitmapFonts)
{
    // "glyphs": the bitmap font's states for the characters 32 (blank, grey) and 33 ('!', white),
    // 3 x 5 pixels each.
    WriteImage(folder.File("glyphs.bmp"), "BMP", CSize(6, 5),
               {{RECT{0, 0, 3, 5}, kOpaque | 0x808080}, {RECT{3, 0, 6, 5}, kOpaque | 0xFFFFFF}});

    // The colours are given as 16-bit channel values. As the expected pixels show, 65280 becomes
    // 255 and 32768 becomes 128, so the font is yellow and the background is RGB(0, 0, 128). "lcd"
    // draws each character with the state of the glyphs bitmap that matches it.
    ASSERT_TRUE(Create("<bitmap><name>glyphs</name><stateCount>2</stateCount><direction>1</direction></bitmap>"
                       "<textWriter><name>title</name><fontFaceName>DEFAULT</fontFaceName><fontHeight>14</fontHeight>"
                       "<fontColor>65280,65280,0</fontColor><backgroundColor>0,0,32768</backgroundColor>"
                       "<textAlignment>center</textAlignment></textWriter>"
                       "<textWriter><name>lcd</name><bitmapRef>glyphs</bitmapRef></textWriter>"));
    CVeyTextWriter* title = CVeyResourceManager::GetInstance().GetTextWriters().Find("title");
    ASSERT_NE(title, nullptr);
    CVeyFontSettings settings;
    ASSERT_TRUE(title->GetFont(settings));
    EXPECT_EQ(settings.height, 14);

    CCanvas canvas(100, 40, RGB(0, 0, 0));
    title->Draw(canvas.info, CRect(10, 10, 90, 30), "Cutoff");
    EXPECT_EQ(canvas.Pixel(11, 11), RGB(0, 0, 128)) << "the opaque background fills the rectangle";
    EXPECT_EQ(canvas.Pixel(9, 9), RGB(0, 0, 0)) << "nothing is drawn outside it";
    int yellow = 0, left = 100, right = 0;
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 90; ++x)
            if (canvas.Pixel(x, y) == RGB(255, 255, 0))
            {
                ++yellow;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GT(yellow, 20) << "the letters are drawn in the font colour";
    // The gap on the left is left - 10 and the gap on the right is 89 - right. Centred text makes
    // them equal to within 3 pixels.
    EXPECT_NEAR((left - 10) - (89 - right), 0, 3) << "centred";

    CVeyTextWriter* lcd = CVeyResourceManager::GetInstance().GetTextWriters().Find("lcd");
    ASSERT_NE(lcd, nullptr);
    CCanvas strip(20, 10, RGB(0, 0, 0));
    // Each glyph is 3 pixels wide, so "! !" covers x 0 to 2 in white, 3 to 5 in grey and 6 to 8 in
    // white. x = 10 lies past the text and keeps the black fill.
    lcd->Draw(strip.info, CRect(0, 0, 20, 10), "! !");
    EXPECT_EQ(strip.Pixel(1, 1), RGB(255, 255, 255));
    EXPECT_EQ(strip.Pixel(4, 1), RGB(128, 128, 128));
    EXPECT_EQ(strip.Pixel(7, 1), RGB(255, 255, 255));
    EXPECT_EQ(strip.Pixel(10, 1), RGB(0, 0, 0));
}

TEST_F(ResourceFactory, ImageFilesThatCannotBeReadAreNamedAndFailTheirUser)
{
    // A valid PNG to cut short, and a BMP header that claims an image far too large to hold.
    CBitmap small;
    ASSERT_TRUE(small.CreateBitmap(16, 16));
    ASSERT_TRUE(small.SaveFile(folder.File("whole.png").c_str(), "PNG"));
    // The first 40 bytes of this valid file become the cut-short case.
    const std::string png = ReadFileBytes(folder.File("whole.png"));
    ASSERT_GT(png.size(), 40u);
    std::string huge("BM\0\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\xA0\x86\x01\0\xA0\x86\x01\0\x01\0\x18\0", 30);
    huge.append(24, '\0');

    const struct
    {
        const char* name;    // the bitmap's name in the script
        const char* file;    // the file written for it, null for none
        std::string bytes;
    } cases[] = {
        {"missing", nullptr, ""},
        {"empty", "empty.bmp", ""},
        {"text.png", "text.png", "this is not an image"},
        {"cut.png", "cut.png", png.substr(0, 40)},
        {"huge", "huge.bmp", huge},
    };
    // Each case writes its file, builds a script that names only the bitmap, and captures the
    // trace only around AddRef, because that is where the file is read. The expected file name is
    // the bitmap's name, or missing.bmp for "missing", which has no extension. The manager is
    // cleared at the end of each case so that the next case's Create starts empty.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.file)
        {
            ASSERT_TRUE(WriteFileBytes(folder.File(c.file), c.bytes));
        }
        const std::string script = std::string("<bitmap><name>") + c.name + "</name></bitmap>";
        ASSERT_TRUE(Create(script));
        CVeyStateBitmap* bitmap = Bitmap(c.name);
        ASSERT_NE(bitmap, nullptr);
        CTraceCapture trace;
        EXPECT_FALSE(bitmap->AddRef());
        // A failed AddRef leaves the count at 0 and does not hold a reference.
        EXPECT_EQ(bitmap->GetRefCount(), 0);
        const std::string file = c.file ? c.file : "missing.bmp";
        EXPECT_EQ(trace.Text(), "Unable to read bitmap file. : " + std::string(c.name) + " : " + folder.File(file) + "\n");
        // Drawing an image that never loaded draws nothing.
        CCanvas canvas(8, 8, RGB(1, 2, 3));
        bitmap->DrawState(canvas.info, CPoint(0, 0), 0);
        EXPECT_EQ(canvas.Pixel(0, 0), RGB(1, 2, 3));
        CVeyResourceManager::GetInstance().Clear();
    }
}

TEST_F(ResourceFactory, AMissingImageStopsStartUpWithTheFileAndItsUserNamed)
{
    const std::string model = "<structType><type>commonT</type><name>$name</name><address>$address</address>"
                              "<value><type>int1x7</type><name>level</name></value></structType>"
                              "<structType><type>fmT</type><name>$name</name><address>$address</address>"
                              "<struct><type>commonT</type><name>common</name><address>00 00 00 00</address></struct>"
                              "</structType>"
                              "<struct><type>fmT</type><name>fm</name><address>10 00 00 00</address></struct>";
    const struct
    {
        const char* name;
        std::string script;
        std::string trace;
    } cases[] = {
        {"knob", "<bitmap><name>knob01</name><stateCount>8</stateCount></bitmap>"
                 "<panelType><type>mainT</type><name>main</name><size>100,100</size>"
                 "<control><type>knob</type><name>k</name><position>10,10</position>"
                 "<bitmapRef>knob01</bitmapRef><valueRef>fm.common.level</valueRef></control></panelType>"
                 "<panel><type>mainT</type></panel>",
         "Unable to read bitmap file. : knob01 : " + folder.File("knob01.bmp") + "\n"
         "Unable to create bitmap for knob. : main.k\n"
         "Unable to create child control k.\n"
         "Unable to create root panel main.\n"
         "Unable to create root panel main.\n"
         "Unable to create view manager.\n"},
        {"bitmap font", "<bitmap><name>font.png</name></bitmap>"
                        "<textWriter><name>lcd</name><bitmapRef>font.png</bitmapRef></textWriter>",
         "Unable to read bitmap file. : font.png : " + folder.File("font.png") + "\n"
         "Unable to create bitmap. : lcd\n"
         "Unable to convert element definitions  to text writer.\n"
         "Unable to create resource manager.\n"},
    };
    // All three steps are registered so that VeyCreateManagers builds resources, buffers and views
    // in turn. TearDown unregisters them again.
    CVeyResourceManager::RegisterManagerStep();
    CVeyBufferManager::RegisterManagerStep();
    CVeyViewManager::RegisterManagerStep();
    // The traces show where each picture is read. The knob's bitmap is first taken when the view
    // manager builds the control, so the failure climbs through the control and panels up to the
    // view manager. The bitmap font is taken while the text writer is built, so the failure stops
    // the resource manager. Each level adds its own line.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CVeyResourceManager::GetInstance().SetResourceFactory(std::make_unique<CResourceFactory>());
        ASSERT_TRUE(CVeyScriptReader::GetInstance().ReadText(model + c.script));
        CTraceCapture trace;
        EXPECT_FALSE(VeyCreateManagers());
        EXPECT_EQ(trace.Text(), c.trace);
        // Definitions are cleared so that the next case's script is read on its own.
        CVeyScriptDefinitions::GetInstance().Clear();
    }
}

namespace
{
// Builds one bitmap element with the given name and state count, with one state by default.
std::string BitmapElement(const std::string& name, int states = 1)
{
    return "<bitmap><name>" + name + "</name><stateCount>" + std::to_string(states) + "</stateCount></bitmap>";
}
}

// A picture named many ways ("x.png", "./x.png", a link to it) is read once and shared, each name
// cutting it into its own states, and counts once in the limit on the script's pictures.
TEST_F(ResourceFactory, NamesOfOnePictureShareOneReadAndCountOnce)
{
    // 1 MiB of pixels: 300 names counted one by one would be past the limit.
    WriteImage(folder.File("x.png"), "PNG", CSize(512, 512),
               {{RECT{0, 0, 512, 256}, kOpaque | 0xFF0000}, {RECT{0, 256, 512, 512}, kOpaque | 0x00FF00}});
    WriteImage(folder.File("y.png"), "PNG", CSize(4, 4), {{RECT{0, 0, 4, 4}, kOpaque | 0x0000FF}});
    ASSERT_EQ(mkdir(folder.File("sub").c_str(), 0700), 0);
    ASSERT_EQ(symlink(folder.File("x.png").c_str(), folder.File("link.png").c_str()), 0);
    std::vector<std::string> names = {"x.png", "sub/../x.png", "link.png"};
    // Each new name adds another "./" in front of the last one, giving "./x.png", "././x.png" and
    // so on. With the three names already in the list, this adds 297 more, for 300 in total.
    for (std::string name = "./x.png"; names.size() < 300; name = "./" + name)
        names.push_back(name);
    // Only the first name of x.png has two states, so its states are 512 × 256 while every other
    // name of the same file has one 512 × 512 state.
    std::string script = BitmapElement(names[0], 2) + BitmapElement("y.png");
    for (size_t i = 1; i < names.size(); ++i)
        script += BitmapElement(names[i]);
    CTraceCapture trace;
    ASSERT_TRUE(Create(script));
    EXPECT_EQ(trace.Text(), "");

    for (const std::string& name : names)
        ASSERT_TRUE(Bitmap(name)->AddRef()) << name;
    ASSERT_TRUE(Bitmap("y.png")->AddRef());
    const UL::APicture* shared = &Bitmap("x.png")->GetStatePicture().GetPicture();
    for (const std::string& name : names)
        EXPECT_EQ(&Bitmap(name)->GetStatePicture().GetPicture(), shared) << name;
    EXPECT_NE(&Bitmap("y.png")->GetStatePicture().GetPicture(), shared);

    // Each name cuts the shared picture into its own states.
    CSize size;
    Bitmap("x.png")->GetStateSize(size, 0);
    EXPECT_EQ(size, CSize(512, 256));
    Bitmap("./x.png")->GetStateSize(size, 0);
    EXPECT_EQ(size, CSize(512, 512));
    CCanvas canvas(4, 4, RGB(0, 0, 0));
    // State 1 of "x.png" is the green lower half, and the 4 x 4 canvas shows its top-left corner.
    Bitmap("x.png")->DrawState(canvas.info, CPoint(0, 0), 1);
    EXPECT_EQ(canvas.Pixel(0, 0), RGB(0, 255, 0));

    // The picture lives while any name holds it; a name that let go reads nothing anew.
    for (size_t i = 1; i < names.size(); ++i)
        Bitmap(names[i])->Release();
    // "x.png" still holds a reference, so the shared picture stays loaded. The released names each
    // report not loaded.
    EXPECT_TRUE(Bitmap("x.png")->IsLoaded());
    EXPECT_FALSE(Bitmap("link.png")->IsLoaded());
    ASSERT_TRUE(Bitmap("link.png")->AddRef());
    // Taking "link.png" again while "x.png" holds the picture gets the same shared picture back,
    // not a new read.
    EXPECT_EQ(&Bitmap("link.png")->GetStatePicture().GetPicture(), shared);
    Bitmap("link.png")->Release();
    Bitmap("x.png")->Release();
    EXPECT_FALSE(Bitmap("x.png")->IsLoaded());
    // After the last holder let go the picture was freed, so this AddRef reads the file anew.
    ASSERT_TRUE(Bitmap("./x.png")->AddRef()) << "read again once every name let go";
    EXPECT_TRUE(Bitmap("./x.png")->IsLoaded());
    Bitmap("./x.png")->Release();
    Bitmap("y.png")->Release();
}

// The script's pictures are counted from their files' headers, each file once, before any is
// read: past 256 MiB of pixels the script is refused with one line.
TEST_F(ResourceFactory, PicturesPastTheLimitAreRefusedBeforeAnyIsRead)
{
    // The files hold only headers, so Create can count the pixels without any picture data. 8192 ×
    // 8192 pixels at 4 bytes each is exactly 268435456 bytes, the limit itself.
    ASSERT_TRUE(WriteFileBytes(folder.File("full.png"), PngHeaderBytes(8192, 8192)));   // 256 MiB
    ASSERT_TRUE(WriteFileBytes(folder.File("dot.png"), PngHeaderBytes(1, 1)));
    for (const char* half : {"h1.png", "h2.png", "h3.png"})
        ASSERT_TRUE(WriteFileBytes(folder.File(half), PngHeaderBytes(8192, 4096)));
    ASSERT_TRUE(WriteFileBytes(folder.File("huge.png"), PngHeaderBytes(100000, 100000)));
    const struct
    {
        const char* name;
        std::string script;
        bool fits;
    } cases[] = {
        {"one file at the limit, named twice", BitmapElement("full.png") + BitmapElement("./full.png"), true},
        {"one pixel past it", BitmapElement("full.png") + BitmapElement("dot.png"), false},
        {"distinct files past it", BitmapElement("h1.png") + BitmapElement("h2.png") + BitmapElement("h3.png"), false},
        {"files no picture is read from count nothing",
         BitmapElement("full.png") + BitmapElement("missing.png") + BitmapElement("huge.png"), true},
    };
    // Cases: the limit file named twice counts once and fits. One more 1 x 1 picture goes past the
    // limit by one pixel. Two of the 8192 × 4096 files reach the limit exactly and the third goes
    // past it. In the last case the missing and huge files count nothing, so only the limit file
    // is counted.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTraceCapture trace;
        EXPECT_EQ(Create(c.script), c.fits);
        EXPECT_EQ(trace.Text(), c.fits ? "" : "Bitmaps are too large: more than 268435456 bytes of pixels.\n");
        // The manager is cleared so that each case counts only its own script's pictures.
        CVeyResourceManager::GetInstance().Clear();
    }
}
