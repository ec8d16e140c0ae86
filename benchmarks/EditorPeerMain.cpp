// The editor's peer in the start benchmarks: the editor's first picture written the plain way in Qt
// Widgets. A main window of the editor's size with its menus, the main panel's picture (the same
// file, from the build's script folder) with labels of the main panel laid over it, and the warning
// a first start shows when the MIDI devices are not set up, opened beside it. It reports its
// milestones as the programs do (benchmarks/support/PeerFirstPicture.h).
#include "benchmarks/support/PeerFirstPicture.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QString>

namespace
{
void AddMenus(QMenuBar& bar)
{
    QMenu* file = bar.addMenu("&File");
    file->addAction("&Open...")->setShortcut(QKeySequence("Ctrl+O"));
    file->addSeparator();
    file->addAction("&Save")->setShortcut(QKeySequence("Ctrl+S"));
    file->addAction("Save &As...");
    file->addSeparator();
    file->addAction("Import S&MF...");
    file->addAction("Export SM&F...");
    file->addSeparator();
    file->addAction("E&xit");

    QMenu* edit = bar.addMenu("&Edit");
    edit->addAction("&Initialize Patch");
    for (const char* title : {"&Copy", "&Paste"})
    {
        QMenu* parts = edit->addMenu(title);
        for (int tone = 1; tone <= 4; ++tone)
            parts->addAction(QString("Patch Tone %1").arg(tone));
        parts->addSeparator();
        parts->addAction("Patch MFX");
        parts->addAction("Patch Chorus");
        parts->addAction("Patch Reverb");
    }
    edit->addSeparator();
    edit->addAction("Copy &MIDI Message to Clipboard");

    QMenu* view = bar.addMenu("&View");
    view->addAction("&Tool Bar")->setCheckable(true);
    view->addAction("&Status Bar")->setCheckable(true);
    view->addSeparator();
    view->addAction("&Diagnostics")->setCheckable(true);

    bar.addMenu("&Setup")->addAction("Set Up &MIDI Devices...");

    QMenu* help = bar.addMenu("&Help");
    help->addAction("Talvarix Editor &Manual");
    help->addAction("&About Talvarix Editor...");
}

struct SLabel
{
    int x;
    int y;
    int width;
    int height;
    const char* text;
};

// Labels of the main panel and of the parts on it, where the panel places them.
constexpr SLabel kLabels[] = {
    {12, 566, 180, 22, "Talvarix"},  {12, 620, 90, 12, "Keyboard"},   {166, 6, 84, 12, "PROGRAM"},
    {20, 6, 140, 12, "PATCH NAME"},  {606, 6, 92, 12, "EDIT"},        {10, 52, 300, 16, " COMMON"},
    {12, 72, 56, 12, "Level"},       {70, 72, 56, 12, "Pan"},         {128, 72, 56, 12, "Coarse"},
    {186, 72, 56, 12, "Fine"},       {244, 72, 56, 12, "Analog Feel"}, {16, 136, 92, 12, "Category"},
    {114, 136, 60, 12, "Octave"},    {180, 136, 60, 12, "Stretch"},   {246, 136, 58, 12, "Assign"},
    {242, 167, 56, 12, "Porta Time"}, {16, 202, 60, 12, "Bend Up"},   {78, 202, 60, 12, "Bend Down"},
    {146, 202, 90, 12, "Tempo"},     {110, 240, 34, 12, "Clock"},     {10, 262, 300, 16, " EFFECTS"},
    {320, 52, 670, 16, " TONES"},    {320, 448, 670, 16, " KEY & VELOCITY ZONES"},
    {210, 594, 64, 12, "OCTAVE"},
};
}

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Talvarix Editor");
    AddMenus(*window.menuBar());

    auto* panel = new QLabel;
    panel->setPixmap(QPixmap(Q9_PEER_PANEL_PICTURE));
    panel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (const SLabel& label : kLabels)
        (new QLabel(label.text, panel))->setGeometry(label.x, label.y, label.width, label.height);
    window.setCentralWidget(panel);
    window.resize(1000, 679);

    Bench::CPeerFirstPicture watch;
    window.show();
    Bench::PrintPeerMilestone("main window shown");
    QMessageBox warning(QMessageBox::Warning, "Talvarix Editor",
                        "MIDI devices aren't set up correctly. \nMake sure the settings in the \"Set Up MIDI "
                        "Devices\" dialog box.",
                        QMessageBox::Ok, &window);
    warning.open();
    return application.exec();
}
