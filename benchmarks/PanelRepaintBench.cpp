// A root panel of 500 knobs in nested panels (four bands of five rows, as a real script nests its
// sections and pages) repainted through its real window: the window's paint, every panel and
// every knob drawn by its control, beside a plain Qt widget that draws the same picture straight
// into its backing store. Twice: the root panel over a background bitmap, whose opaque background
// covers the window so that the paint goes straight onto the widget's surface; and no panel with a
// background at all, where the paint goes there too as long as the surface still shows what the
// window's back buffer holds (otherwise through the back buffer and a copy), and the peer fills
// the colour the panel shows. Both are repainted at once by the toolkit (QWidget::repaint
// underneath), one after the other in each round; the processor time of each is paired (ratio_*,
// bound 1.2). repaint_two_ways.sh counts the same rounds' instructions to check that figure.
// Before the rounds both windows must be on the screen and show the same picture. The peer is a
// benchmark-only widget and includes Qt directly.
#include "editor/CResourceFactory.h"
#include "model/CVeyBufferManager.h"
#include "model/CVeyResourceManager.h"
#include "model/CVeyScriptDefinitions.h"
#include "model/CVeyScriptReader.h"
#include "model/VeyManagers.h"
#include "platform/GuiBootstrap.h"
#include "platform/Messages.h"
#include "platform/UiDriver.h"
#include "tests/support/TempDir.h"
#include "ui/controls/CVeyStateBitmap.h"
#include "ui/panels/CPanelWindow.h"
#include "ui/panels/CVeyViewManager.h"
#include "benchmarks/support/PairedRounds.h"

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{
constexpr int kColumns = 25;
constexpr int kRows = 20;
constexpr int kPitch = 40;
constexpr int kKnob = 32;
constexpr int kStates = 32;
constexpr int kWidth = kColumns * kPitch;
constexpr int kHeight = kRows * kPitch;
// Every knob's value is its default, 64 of 0-127: the middle of the strip.
constexpr int kShownState = 64 * kStates / 128;
constexpr int kValuesPerPart = 100;
constexpr int kParts = kColumns * kRows / kValuesPerPart;

// The knobs lie in nested panels, as a real script's do: the root panel holds four bands of five
// rows each, and every row holds 25 knobs; no nested panel has a background of its own. With
// `background`, the root panel is drawn over a bitmap of its size; without, over nothing of its own.
constexpr int kBands = 4;
constexpr int kRowsPerBand = kRows / kBands;

std::string RowPanelType(int band, int row)
{
    const int firstKnob = (band * kRowsPerBand + row) * kColumns;
    std::string type = "<panelType><type>row" + std::to_string(band) + "_" + std::to_string(row) +
                       "T</type><name>$name</name><position>$position</position><size>" + std::to_string(kWidth) +
                       "," + std::to_string(kPitch) + "</size>\n";
    for (int i = firstKnob; i < firstKnob + kColumns; ++i)
        type += "  <control><type>knob</type><name>k" + std::to_string(i) + "</name><position>" +
                std::to_string((i % kColumns) * kPitch + 4) + ",4</position><valueRef>fm.part[" +
                std::to_string(i / kValuesPerPart) + "].p" + std::to_string(i % kValuesPerPart) +
                "</valueRef><bitmapRef>knob.png</bitmapRef></control>\n";
    return type + "</panelType>\n";
}

std::string BandPanelType(int band)
{
    std::string type = "<panelType><type>band" + std::to_string(band) +
                       "T</type><name>$name</name><position>$position</position><size>" + std::to_string(kWidth) +
                       "," + std::to_string(kRowsPerBand * kPitch) + "</size>\n";
    for (int row = 0; row < kRowsPerBand; ++row)
        type += "  <panel><type>row" + std::to_string(band) + "_" + std::to_string(row) + "T</type><name>row" +
                std::to_string(row) + "</name><position>0," + std::to_string(row * kPitch) + "</position></panel>\n";
    return type + "</panelType>\n";
}

std::string MakeScript(bool background)
{
    std::string script = "<script>\n<bitmap><name>back</name></bitmap>\n"
                         "<bitmap><name>knob.png</name><stateCount>32</stateCount><direction>1</direction></bitmap>\n"
                         "<structType><type>partT</type><name>$name</name><address>$address</address>\n";
    for (int v = 0; v < kValuesPerPart; ++v)
        script += "  <value><type>int1x7</type><name>p" + std::to_string(v) + "</name><default>64</default></value>\n";
    script += "</structType>\n<structType><type>fmT</type><name>$name</name><address>$address</address>"
              "<struct><type>partT</type><name>part</name>";
    for (int part = 0; part < kParts; ++part)
        script += "<address>00 00 0" + std::to_string(part) + " 00</address>";
    script += "</struct></structType>\n<struct><type>fmT</type><name>fm</name><address>10 00 00 00</address></struct>\n";
    for (int band = 0; band < kBands; ++band)
    {
        for (int row = 0; row < kRowsPerBand; ++row)
            script += RowPanelType(band, row);
        script += BandPanelType(band);
    }
    script += "<panelType><type>benchT</type><name>bench</name><size>" + std::to_string(kWidth) + "," +
              std::to_string(kHeight) + "</size>" + (background ? "<bitmapRef>back</bitmapRef>" : "") + "\n";
    for (int band = 0; band < kBands; ++band)
        script += "  <panel><type>band" + std::to_string(band) + "T</type><name>band" + std::to_string(band) +
                  "</name><position>0," + std::to_string(band * kRowsPerBand * kPitch) + "</position></panel>\n";
    return script + "</panelType>\n<panel><type>benchT</type></panel>\n</script>\n";
}

// The background and a knob strip whose frames differ; the peer draws from the same pictures.
QImage Background()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            reinterpret_cast<uint32_t*>(image.scanLine(y))[x] = 0xFF000000u | static_cast<uint32_t>((x + y) & 0x3F) << 8 | 0x30;
    return image;
}

QImage KnobStrip()
{
    QImage image(kKnob * kStates, kKnob, QImage::Format_RGB32);
    for (int y = 0; y < kKnob; ++y)
        for (int x = 0; x < kKnob * kStates; ++x)
            reinterpret_cast<uint32_t*>(image.scanLine(y))[x] =
                0xFF000000u | static_cast<uint32_t>((x * 7 + y * 3) & 0xFF) << 16 | static_cast<uint32_t>((x / kKnob) * 8) << 8;
    return image;
}

class CPeerPanel final : public QWidget
{
public:
    // A null background: the panel is filled with one colour (SetFill) instead.
    CPeerPanel(QImage background, QImage strip) : m_background(std::move(background)), m_strip(std::move(strip))
    {
        setFixedSize(kWidth, kHeight);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (m_background.isNull())
            painter.fillRect(rect(), m_fill);
        else
            painter.drawImage(0, 0, m_background);
        for (int i = 0; i < kColumns * kRows; ++i)
            painter.drawImage((i % kColumns) * kPitch + 4, (i / kColumns) * kPitch + 4, m_strip, kShownState * kKnob, 0,
                              kKnob, kKnob);
    }

public:
    void SetFill(QColor fill) { m_fill = fill; }

private:
    QImage m_background;
    QImage m_strip;
    QColor m_fill = Qt::black;
};

// Both sides must show the same picture, or the pairing would compare different work. A peer
// without a background takes the colour our panel shows where no knob is.
bool ShowTheSamePicture(CWnd& window, CPeerPanel& peer, bool background, const std::string& file)
{
    if (!UiDriver::SaveWindowPicture(window, file))
        return false;
    const QImage ours = QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
    if (!background && !ours.isNull())
        peer.SetFill(ours.pixelColor(0, 0));
    const QImage theirs = peer.grab().toImage().convertToFormat(QImage::Format_RGB32);
    return !ours.isNull() && ours == theirs;
}

// One repaint of each side, each in a function of its own that is never inlined, so that an
// instruction count (repaint_instructions.sh) can tell the two apart by name.
[[gnu::noinline]] bool RepaintOurPanel(CWnd& window)
{
    window.InvalidateRect(nullptr);
    window.UpdateWindow();
    return true;
}

[[gnu::noinline]] bool RepaintPeerPanel(CPeerPanel& peer)
{
    peer.repaint();
    return true;
}

void PumpMessages()
{
    while (PumpAllMessages())
    {
    }
}

// Under a window manager the windows are shown some time after they are asked to be: a repaint
// of a window that is not on the screen yet paints nothing. Waits (at most 10 s) until every shown
// window is, or says it is not.
bool AllWindowsOnScreen()
{
    const auto onScreen = [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && !(widget->windowHandle() && widget->windowHandle()->isExposed()))
                return false;
        return true;
    };
    QElapsedTimer waited;
    waited.start();
    while (!onScreen())
    {
        if (waited.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    PumpMessages();
    return true;
}

void RepaintPanelOf500KnobsAgainstQtWidget(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "bench_panel_repaint";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    CGuiBootstrap application(argc, argv);
    CTempDir folder;
    const bool withBackground = state.range(0) != 0;
    const QImage background = Background();
    const QImage strip = KnobStrip();
    if (!background.save(QString::fromStdString(folder.File("back.bmp")), "BMP") ||
        !strip.save(QString::fromStdString(folder.File("knob.png")), "PNG"))
        return state.SkipWithError("the pictures could not be written");
    CVeyStateBitmap::SetBitmapFolder(folder.Path() + "/");
    CVeyResourceManager::RegisterManagerStep();
    CVeyBufferManager::RegisterManagerStep();
    CVeyViewManager::RegisterManagerStep();
    CVeyResourceManager::GetInstance().SetResourceFactory(std::make_unique<CResourceFactory>());
    CVeyViewManager& views = CVeyViewManager::GetInstance();
    CWnd* window = nullptr;
    if (CVeyScriptReader::GetInstance().ReadText(MakeScript(withBackground)) && VeyCreateManagers() && views.OpenRootPanel("bench"))
        if (CVeyRootPanel* panel = views.FindRootPanel("bench"))
            if (auto* windowPanel = dynamic_cast<CWindowRootPanel*>(panel))
                window = windowPanel->GetWindow();
    CPeerPanel peer(withBackground ? background : QImage(), strip);
    peer.show();
    PumpMessages();
    if (!window)
        state.SkipWithError("the panel could not be opened");
    else if (!AllWindowsOnScreen())
        state.SkipWithError("the windows did not come on the screen");
    else if (!ShowTheSamePicture(*window, peer, withBackground, folder.File("ours.png")))
        state.SkipWithError("the panel's window and the peer show different pictures");
    else
    {
        window->UpdateWindow();
        Bench::RunPairedRounds(
            state, 1.2,
            [&] {
                return Bench::Timed(Bench::EClock::kProcess, [&] { return RepaintOurPanel(*window); });
            },
            [&] {
                return Bench::Timed(Bench::EClock::kProcess, [&] { return RepaintPeerPanel(peer); });
            });
    }
    peer.hide();
    VeyDestroyManagers();
    CVeyScriptDefinitions::GetInstance().Clear();
    CVeyStateBitmap::SetBitmapFolder("");
    PumpMessages();
}
BENCHMARK(RepaintPanelOf500KnobsAgainstQtWidget)->ArgName("background")->Arg(1)->Arg(0)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
}
