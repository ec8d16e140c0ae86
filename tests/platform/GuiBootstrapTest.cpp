/*
 * Tests the application state the GUI bootstrap leaves under the offscreen platform: the platform
 * name, C-locale number text, proportional fonts that fall back to a set Japanese face, the
 * program icon read from an image file, and a proxy style whose deferred pictures match its base
 * style's. The tests use the running application's font and style rather than building their own,
 * and the first test checks that the bootstrap exists.
 */
#include "platform/GuiBootstrap.h"

#include "platform/Gdi.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include "platform/Gdi_p.h"

#include <QApplication>
#include <QFontMetrics>
#include <QRawFont>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOption>

#include <cstdio>
#include <cstdlib>
#include <string>

TEST(GuiBootstrap, TestsRunOnTheOffscreenPlatform)
{
    ASSERT_TRUE(CGuiBootstrap::Exists());
    EXPECT_STREQ(CGuiBootstrap::PlatformName(), "offscreen");
}

TEST(GuiBootstrap, NumbersUseTheCLocale)
{
    char text[32];
    // Under a locale whose decimal separator is a comma, printf would write "1,25" and strtod
    // would stop at the "."; both checks pass only with the C numeric locale.
    std::snprintf(text, sizeof text, "%.2f", 1.25);
    EXPECT_STREQ(text, "1.25");
    EXPECT_DOUBLE_EQ(std::strtod("2.5", nullptr), 2.5);
}

// Menus and title bars (the application's font) and dialogs (the default GUI font) draw Latin and
// Japanese text in proportional faces, whatever face the locale would make the generic one.
TEST(GuiBootstrap, MenusAndDialogsDrawJapaneseInAProportionalFace)
{
    const QFont dialogs = QFontFromLogFont(GetDefaultGuiFont()->Log());
    for (const QFont& font : {QApplication::font(), dialogs})
    {
        SCOPED_TRACE(font.toString().toStdString());
        const QFontMetrics metrics(font);
        // Four i's advance less than four M's only in a proportional face; in a monospaced face
        // the two widths are equal.
        EXPECT_LT(metrics.horizontalAdvance(QStringLiteral("iiii")), metrics.horizontalAdvance(QStringLiteral("MMMM")));
        // fromFont with the Japanese writing system yields the face actually chosen for Japanese
        // glyphs, which must be kJapaneseFontFace rather than whatever the font's own family
        // resolves to.
        const QRawFont japanese = QRawFont::fromFont(font, QFontDatabase::Japanese);
        EXPECT_EQ(japanese.familyName().toStdString(), kJapaneseFontFace);
        // The proportional face sets small kana narrower than full ones.
        const QFontMetrics japaneseMetrics(QFont(japanese.familyName()));
        // Small kana ィ narrower than full-size ア shows that the face found above really sets kana
        // proportionally.
        EXPECT_LT(japaneseMetrics.horizontalAdvance(QStringLiteral("ィ")), japaneseMetrics.horizontalAdvance(QStringLiteral("ア")));
    }
}

TEST(GuiBootstrap, TheProgramIconComesFromAnImageFileOrStaysAsItWas)
{
    CTempDir folder;
    CBitmap picture;
    // A real 16 by 16 PNG gives a readable image, while a missing path and a text file with a .png
    // name must both leave SetProgramIcon returning false.
    ASSERT_TRUE(picture.CreateBitmap(16, 16));
    ASSERT_TRUE(picture.SaveFile(folder.File("icon.png").c_str(), "PNG"));
    EXPECT_TRUE(SetProgramIcon(folder.File("icon.png")));
    EXPECT_FALSE(SetProgramIcon(folder.File("missing.png")));
    std::FILE* text = std::fopen(folder.File("text.png").c_str(), "w");
    ASSERT_NE(text, nullptr);
    std::fputs("not a picture", text);
    std::fclose(text);
    EXPECT_FALSE(SetProgramIcon(folder.File("text.png")));
}

// The menu bar's overflow arrow and a document window's title-bar pictures are read only when first
// drawn; drawn, each is the style's own, at every size, scale, mode and direction.
TEST(GuiBootstrap, PicturesReadWhenFirstDrawnAreTheStylesOwn)
{
    // The application style must be a proxy, so that its base style can serve as the reference for
    // every picture.
    auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(proxy, nullptr);
    QStyle* base = proxy->baseStyle();
    for (const QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_TitleBarMenuButton, QStyle::SP_TitleBarMinButton,
          QStyle::SP_TitleBarMaxButton, QStyle::SP_TitleBarCloseButton, QStyle::SP_TitleBarNormalButton,
          QStyle::SP_TitleBarShadeButton, QStyle::SP_TitleBarUnshadeButton, QStyle::SP_TitleBarContextHelpButton})
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft})
    {
        SCOPED_TRACE(testing::Message() << "picture " << which << ", direction " << direction);
        QStyleOption option;
        option.direction = direction;
        // The same option goes to both styles, so a picture that depends on layout direction is
        // compared per direction.
        const QIcon ours = proxy->standardIcon(which, &option);
        const QIcon own = base->standardIcon(which, &option);
        EXPECT_FALSE(ours.isNull());
        EXPECT_EQ(ours.availableSizes(), own.availableSizes());
        for (const int side : {8, 12, 16, 32})
            for (const qreal scale : {1.0, 1.5, 2.0})
                for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active})
                {
                    SCOPED_TRACE(testing::Message() << "side " << side << ", scale " << scale << ", mode " << mode);
                    const QPixmap got = ours.pixmap(QSize(side, side), scale, mode);
                    const QPixmap want = own.pixmap(QSize(side, side), scale, mode);
                    EXPECT_EQ(got.devicePixelRatio(), want.devicePixelRatio());
                    // Image equality catches pixels drawn differently even where size and device
                    // pixel ratio already agree.
                    EXPECT_EQ(got.toImage(), want.toImage());
                    EXPECT_EQ(ours.actualSize(QSize(side, side), mode), own.actualSize(QSize(side, side), mode));
                }
        // Painted through a painter, as a tool button's style may, on plain and doubled pixels.
        for (const qreal scale : {1.0, 2.0})
            for (const QRect& place : {QRect(3, 5, 30, 20), QRect(0, 0, 16, 16), QRect(2, 1, 9, 13)})
            {
                QImage painted(80, 80, QImage::Format_ARGB32_Premultiplied);
                painted.setDevicePixelRatio(scale);
                painted.fill(Qt::white);
                // The copy shares the white fill and device pixel ratio, so both paintings start
                // from identical pixels.
                QImage expected = painted;
                {
                    // The painters live in their own block so they end, and finish drawing, before
                    // the images are compared.
                    QPainter onPainted(&painted);
                    ours.paint(&onPainted, place, Qt::AlignCenter, QIcon::Disabled);
                    QPainter onExpected(&expected);
                    own.paint(&onExpected, place, Qt::AlignCenter, QIcon::Disabled);
                }
                EXPECT_EQ(painted, expected) << "scale " << scale << " at " << place.x() << "," << place.y();
            }
    }
    // Every other picture comes from the style as before.
    EXPECT_EQ(proxy->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16).toImage(),
              base->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16).toImage());
}
