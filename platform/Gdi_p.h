#pragma once
// Not part of the interface: the drawing context's private state.
#include "platform/Gdi.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QStringList>

class QImageReader;

struct CBitmap::Impl
{
    // Premultiplied 0xAARRGGBB words; a palette picture read from a file is kept as a byte an
    // index into a colour table of such words (Format_Indexed8), a quarter of the memory, and is
    // turned into words only when something draws on it or asks for its rows.
    QImage image;
    // The image as words, an indexed one turned into words in place; null when there is no image
    // or no memory for its words (the indexed image is then kept).
    QImage* Words();
};

struct CDC::Impl
{
    struct State
    {
        CBitmap* bitmap = nullptr;
        CPen* pen = nullptr;
        CBrush* brush = nullptr;
        CFont* font = nullptr;
        COLORREF textColour = RGB(0, 0, 0);
        COLORREF bkColour = RGB(255, 255, 255);
        int bkMode = OPAQUE;
        UINT textAlign = TA_LEFT | TA_TOP;
        bool hasClip = false;
        QRegion clip;   // device coordinates
        QPoint origin;
        QPoint position;
    };

    QImage* windowBuffer = nullptr;   // a window's back buffer (paint and client DCs)
    // The window of a client or paint context whose back buffer is not made yet: it is made when
    // the context first draws or reads pixels, so a context that only measures text makes none.
    CWnd* unbufferedWindow = nullptr;
    qreal compatibleRatio = 1.0;      // the ratio of the context a memory context was made for
    bool hasSystemClip = false;
    QRegion systemClip;               // the region being painted
    State state;
    std::vector<State> saved;

    // What drawing changes or reads pixel by pixel: the selected bitmap as words, else the
    // window's back buffer (made when first asked for).
    QImage* Target() const;
    // The same image as it stands, for its size and ratio or as a blit's source: a selected
    // indexed bitmap stays indexed.
    QImage* Surface() const;
    // Device pixels per logical pixel of the target.
    qreal Ratio() const;
    // Where drawing may change pixels now, in logical coordinates after the viewport origin.
    QRegion EffectiveClip() const;
    // The same region in the target's device pixels.
    QRegion PixelClip() const;
    // The same as one rectangle of `target`'s device pixels, empty when nothing may be drawn;
    // false when the clip is more than one rectangle.
    bool SimplePixelClip(const QImage& target, QRect& pixels) const;
    // The clip may have changed: SimplePixelClip works it out again.
    void ClipChanged() { simpleClip.known = false; }
    // The Qt font of a logical font, made once for as long as the context measures and draws with
    // the same one: a font made anew for every call looks its font engine up again, and a list
    // measures and draws each of its cells.
    const QFont& FontOf(const LOGFONT& log) const;

private:
    struct SMadeFont
    {
        bool made = false;
        LOGFONT log;
        QFont font;
    };
    mutable SMadeFont madeFont;
    // SimplePixelClip's last answer (every blit of a paint asks it), kept for a target of the same
    // size and ratio until the clip changes.
    struct SSimpleClip
    {
        bool known = false;
        QSize size;
        qreal ratio = 0;
        bool simple = false;
        QRect pixels;
    };
    mutable SSimpleClip simpleClip;
};

// The Qt font of a logical font.
QFont QFontFromLogFont(const LOGFONT& font);

// The device pixels a logical rectangle covers at `ratio`: its edges are mapped and rounded, so
// rectangles that meet in logical pixels meet in device pixels too.
QRect PixelsFromLogical(const QRect& logical, qreal ratio);
// The size of an image in logical pixels.
QSize LogicalSize(const QImage& image);

namespace PlatformDetail
{
// The premultiplied words of `image`: the image itself, or a copy in words of an indexed one (null
// when there is no memory for it).
QImage WordImage(const QImage& image);
// Qt asks every image plugin whether it knows a file before its own readers look at it, which
// loads each plugin, and the libraries behind it, on the first picture a program reads. PNG and
// BMP, the formats of the programs' own pictures, have readers in Qt itself: told the format from
// the file's first bytes, the reader loads no plugin. Other files are left to Qt to recognise by
// their contents.
void ChooseImageReaderByContent(QImageReader& reader);
// The families a font of the face asks for: the face, then the Japanese face for the glyphs it
// lacks.
QStringList FontFamiliesFor(const QString& face);
}
