// The peer of both programs' start-up and memory benchmarks: the smallest Qt Widgets program that
// opens one window, reporting its milestones as they do: "main window shown" right after show(),
// and "main window painted" once the window's first frame has been handed to the window system
// and the program waits for input (its paint event came before the loop is about to wait; the
// frame is flushed right after the paint). It exists only to measure against and is not part of
// either program, which is why it may use Qt directly.
//
// Built a second time with Q9_PEER_SHOWS_TEXT, its window is a main window with a menu bar of one
// menu and a line of text: the least a program that shows any text pays at its start (the font
// configuration, the font list, a font engine and its glyphs). The start benchmarks hold that
// floor beside the minimal program, and each program beside the floor, as reference lines.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QWidget>
#ifdef Q9_PEER_SHOWS_TEXT
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#endif

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
class CPaintWatch final : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        painted = painted || event->type() == QEvent::Paint;
        return false;
    }
};
}

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
#ifdef Q9_PEER_SHOWS_TEXT
    QMainWindow window;
    window.menuBar()->addMenu("&File")->addAction("E&xit");
    window.setCentralWidget(new QLabel("Peer"));
#else
    QWidget window;
#endif
    CPaintWatch watch;
    window.installEventFilter(&watch);
    bool reported = false;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [&] {
        if (reported || !watch.painted)
            return;
        reported = true;
        std::printf("milestone main window painted\n");
        std::fflush(stdout);
        // Measured up to here, as the programs are (their Q9_MILESTONES=stop).
        const char* milestones = std::getenv("Q9_MILESTONES");
        if (milestones && std::strcmp(milestones, "stop") == 0)
            std::raise(SIGSTOP);
    });
    window.setWindowTitle("Peer");
    window.resize(320, 200);
    window.show();
    std::printf("milestone main window shown\n");
    std::fflush(stdout);
    return application.exec();
}
