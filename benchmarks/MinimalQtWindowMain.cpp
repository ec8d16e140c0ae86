// The smallest Qt Widgets program that opens one window, reporting its milestones as the programs
// do (benchmarks/support/PeerFirstPicture.h): the start benchmarks' reference of a program that
// shows nothing. It exists only to measure against and is not part of either program, which is
// why it may use Qt directly.
//
// Built a second time with Q9_PEER_SHOWS_TEXT, its window is a main window with a menu bar of one
// menu and a line of text: the least a program that shows any text pays at its start (the font
// configuration, the font list, a font engine and its glyphs). The start benchmarks hold that
// floor beside the minimal program, and each program beside the floor, as reference lines.
#include "benchmarks/support/PeerFirstPicture.h"

#include <QApplication>
#include <QWidget>
#ifdef Q9_PEER_SHOWS_TEXT
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#endif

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
    Bench::CPeerFirstPicture watch;
    window.setWindowTitle("Peer");
    window.resize(320, 200);
    window.show();
    Bench::PrintPeerMilestone("main window shown");
    return application.exec();
}
