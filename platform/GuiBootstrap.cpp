#include "platform/GuiBootstrap.h"

#include "platform/Gdi_p.h"
#include "platform/Messages.h"

#include <QApplication>
#include <QByteArray>
#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>

#include <clocale>
#include <csignal>
#include <string>

namespace
{
// A standard picture of the style, read the first time it is drawn or measured.
class CDeferredStandardIcon final : public QIconEngine
{
public:
    CDeferredStandardIcon(QStyle* style, QStyle::StandardPixmap which, Qt::LayoutDirection direction)
        : m_style(style), m_which(which), m_direction(direction)
    {
    }

    // As Qt's own engines paint: the picture for the device's pixels, stretched over the rectangle
    // (QIcon::paint would fit the rectangle again and may pick a smaller picture).
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPaintDevice* device = painter->device();
        const qreal scale = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, Real().pixmap(rect.size(), scale, mode, state));
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Real().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Real().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return scale > 0 ? Real().pixmap(size / scale, scale, mode, state) : pixmap(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Real().availableSizes(mode, state);
    }
    bool isNull() override { return Real().isNull(); }
    QIconEngine* clone() const override { return new CDeferredStandardIcon(*this); }

private:
    const QIcon& Real()
    {
        if (!m_read && m_style)
        {
            QStyleOption option;
            option.direction = m_direction;
            m_real = m_style->standardIcon(m_which, &option);
            m_read = true;
        }
        return m_real;
    }

    QPointer<QStyle> m_style;
    QStyle::StandardPixmap m_which;
    Qt::LayoutDirection m_direction;
    bool m_read = false;
    QIcon m_real;
};

// The application's style, unchanged but for when some pictures are read. Qt gives every menu bar
// an overflow button, and every document window its title bar's buttons and window menu, and reads
// their pictures from Qt's resources as the bar or window is made; finding the reader for such a
// file loads every image-format plugin there is (GIF, ICO, JPEG with its library), a good part of
// a start. These pictures are read when first drawn instead: the arrow when a window is too narrow
// for its menus, if ever; a document window's when its title bar or window menu is.
class CApplicationStyle final : public QProxyStyle
{
public:
    explicit CApplicationStyle(QStyle* base) : QProxyStyle(base) {}

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override
    {
        if (!ReadWhenFirstDrawn(which))
            return QProxyStyle::standardIcon(which, option, widget);
        const Qt::LayoutDirection direction = option ? option->direction : QGuiApplication::layoutDirection();
        return QIcon(new CDeferredStandardIcon(baseStyle(), which, direction));
    }

private:
    static bool ReadWhenFirstDrawn(StandardPixmap which)
    {
        switch (which)
        {
        case SP_ToolBarHorizontalExtensionButton:
        case SP_TitleBarMenuButton:
        case SP_TitleBarMinButton:
        case SP_TitleBarMaxButton:
        case SP_TitleBarCloseButton:
        case SP_TitleBarNormalButton:
        case SP_TitleBarShadeButton:
        case SP_TitleBarUnshadeButton:
        case SP_TitleBarContextHelpButton:
            return true;
        default:
            return false;
        }
    }
};
}

struct CGuiBootstrap::Impl
{
    std::unique_ptr<QApplication> application;
};

CGuiBootstrap::CGuiBootstrap(int& argc, char** argv) : d(std::make_unique<Impl>())
{
    if (!QCoreApplication::instance())
    {
        d->application = std::make_unique<QApplication>(argc, argv);
        QApplication::setStyle(new CApplicationStyle(QApplication::style()));
        // Menus, title bars and standard widgets in the face the dialogs use. The desktop's
        // generic sans-serif face would follow the locale: for Japanese a fixed-pitch one.
        QFont font = QApplication::font();
        font.setFamilies(PlatformDetail::FontFamiliesFor(QString::fromLatin1(kDefaultFontFace)));
        QApplication::setFont(font);
    }
    // QApplication sets the locale from the environment; numbers go back to the C rules.
    UseCNumericLocale();
    // A write past the user's file-size limit (ulimit -f) would end the process with SIGXFSZ,
    // leaving a half-written file; ignored, the write fails with EFBIG and the save reports it.
    std::signal(SIGXFSZ, SIG_IGN);
}

CGuiBootstrap::~CGuiBootstrap()
{
    // Objects that own windows go while the Qt application still exists.
    if (d->application)
        RunShutdownHandlers();
}

bool CGuiBootstrap::Exists()
{
    return QCoreApplication::instance() != nullptr;
}

const char* CGuiBootstrap::PlatformName()
{
    static std::string name;
    name = QGuiApplication::platformName().toStdString();
    return name.c_str();
}

void UseCNumericLocale()
{
    std::setlocale(LC_NUMERIC, "C");
}

bool SetProgramIcon(const std::string& imagePath)
{
    if (!QCoreApplication::instance())
        return false;
    // Read as the programs' own pictures are: a PNG straight into its pixels.
    CBitmap picture;
    if (!picture.LoadFile(imagePath.c_str()))
        return false;
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(PlatformDetail::WordImage(picture.GetImpl()->image))));
    return true;
}
