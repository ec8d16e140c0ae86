// The librarian's peer in the start benchmarks: the librarian's first picture written the plain way
// in Qt Widgets. A main window of the librarian's size with its menus, tool bar and status bar, and
// in its window area one child window of the image: the transfer buttons above the list of the 128
// patches with their number, name and memo columns. It reports its milestones as the programs do
// (benchmarks/support/PeerFirstPicture.h).
#include "benchmarks/support/PeerFirstPicture.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QString>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

namespace
{
struct SEntry
{
    const char* text;
    const char* key;
};

void AddMenu(QMenuBar& bar, const char* title, std::initializer_list<SEntry> entries)
{
    QMenu* menu = bar.addMenu(title);
    for (const SEntry& entry : entries)
    {
        if (!*entry.text)
            menu->addSeparator();
        else
            menu->addAction(entry.text)->setShortcut(QKeySequence(entry.key));
    }
}

void AddMenus(QMenuBar& bar)
{
    AddMenu(bar, "&File",
            {{"&New", "Ctrl+N"}, {"&Open...", "Ctrl+O"}, {"&Close", ""}, {"&Save", "Ctrl+S"}, {"Save &As...", ""},
             {"&Duplicate", "Ctrl+D"}, {"", ""}, {"Export SMF... All Data", ""}, {"Export SMF... Selected Data", ""},
             {"&Import SMF...", ""}, {"", ""}, {"Recent File", ""}, {"", ""}, {"E&xit", ""}});
    AddMenu(bar, "&Edit",
            {{"&Undo", "Ctrl+Z"}, {"", ""}, {"Cu&t", "Ctrl+X"}, {"&Copy", "Ctrl+C"}, {"&Insert", "Ctrl+V"},
             {"&Replace", "Ctrl+R"}, {"&Delete", "Del"}, {"I&nitialize", "Ctrl+I"}, {"", ""},
             {"Select &All", "Ctrl+A"}});
    AddMenu(bar, "&MIDI",
            {{"&Read All Data", ""}, {"Read &Selected Data", ""}, {"", ""}, {"&Write All Data", ""},
             {"Write S&elected Data", ""}});
    AddMenu(bar, "&Setup",
            {{"Set Up &MIDI Devices...", ""}, {"Set Up &Font...", ""}, {"Set Up &Grid...", ""}, {"", ""},
             {"&Tool Bar", ""}, {"&Status Bar", ""}});
    QMenu* window = bar.addMenu("&Window");
    window->addMenu("Move to &Top");
    window->addAction("Window &List...");
    window->addSeparator();
    window->addAction("Maximize &Height");
    window->addAction("Maximize &Width");
    window->addAction("&Save Current Position");
    window->addSeparator();
    window->addAction("&Cascade");
    window->addAction("Tile H&orizontally");
    window->addAction("Tile &Vertically");
    window->addAction("&Arrange Icons");
    AddMenu(bar, "&Help", {{"Talvarix Librarian &Manual", ""}, {"&About Talvarix Librarian...", ""}});
}

QToolBar* MakeToolBar()
{
    auto* tools = new QToolBar;
    tools->setMovable(false);
    tools->addAction("New");
    tools->addAction("Open");
    tools->addAction("Save")->setEnabled(false);
    tools->addSeparator();
    for (const char* text : {"Cut", "Copy", "Insert", "Undo"})
        tools->addAction(text)->setEnabled(false);
    tools->addSeparator();
    tools->addAction("Read All");
    tools->addAction("Write All");
    return tools;
}

// The image's window: its transfer buttons over the list of the patches.
QWidget* MakeImageView()
{
    auto* view = new QWidget;
    auto* buttons = new QHBoxLayout;
    // Nothing is selected yet: only the whole image can be read or written.
    const std::pair<const char*, bool> transfers[] = {
        {"Read All", true}, {"Read Selected", false}, {"Write All", true}, {"Write Selected", false}};
    for (const auto& [text, enabled] : transfers)
    {
        auto* button = new QPushButton(text);
        button->setEnabled(enabled);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    const QStringList columns{"Number", "PatchName", "Memo1", "Memo2", "Memo3", "Memo4"};
    auto* list = new QTableWidget(128, columns.size());
    list->setHorizontalHeaderLabels(columns);
    list->verticalHeader()->setDefaultSectionSize(20);
    for (int patch = 0; patch < 128; ++patch)
    {
        auto* number = new QTableWidgetItem(QString("%1-%2").arg(patch / 32 + 1).arg(patch % 32 + 1));
        number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        list->setItem(patch, 0, number);
        list->setItem(patch, 1, new QTableWidgetItem("INIT PATCH"));
    }
    auto* layout = new QVBoxLayout(view);
    layout->addLayout(buttons);
    layout->addWidget(list);
    return view;
}
}

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Talvarix Librarian");
    AddMenus(*window.menuBar());
    window.addToolBar(MakeToolBar());
    window.statusBar()->showMessage("Ready");

    auto* area = new QMdiArea;
    QMdiSubWindow* child = area->addSubWindow(MakeImageView());
    child->setWindowTitle("Main");
    child->resize(600, 400);
    window.setCentralWidget(area);
    window.resize(800, 600);

    Bench::CPeerFirstPicture watch;
    window.show();
    Bench::PrintPeerMilestone("main window shown");
    return application.exec();
}
