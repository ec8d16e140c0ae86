// The editor as a musician uses it, on a desktop with a window manager, against the simulated
// instrument over JACK: every step is a click or a key, and every check is what the screen or
// the instrument shows afterwards.
#include "tests/journeys/JourneyFixture.h"
#include "tests/support/BuildTree.h"

#include <algorithm>
#include <chrono>

namespace
{
// The File menu: Open... | Save, Save As... | Import SMF..., Export SMF... | Exit.
constexpr int kFileMenuX = 21;
constexpr int kFileExit = 5;
constexpr int kFileExitSeparators = 3;

const char* const kEditor = "Talvarix Editor";
// The desktop's screen.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

// The bundled main panel's size, and its header's buttons in client pixels below the menu bar.
constexpr int kMainPanelWidth = 1000;
constexpr int kMainPanelHeight = 660;
constexpr int kHeaderY = 27;
constexpr int kSelectX = 292;
constexpr int kWriteX = 360;
constexpr int kSystemX = 428;
// The SYSTEM panel's WRITE and CLOSE.
constexpr int kSystemWriteX = 260;
constexpr int kSystemCloseX = 332;
constexpr int kSystemButtonY = 15;

std::string Property(const std::string& window, const char* name)
{
    return CDesktop::Run({"xprop", "-id", window, name});
}

// What the window manager lets the user do with the window (_NET_WM_ALLOWED_ACTIONS).
bool Offers(const std::string& window, const std::string& action)
{
    return Property(window, "_NET_WM_ALLOWED_ACTIONS").find("_NET_WM_ACTION_" + action) != std::string::npos;
}

bool HasState(const std::string& window, const std::string& state)
{
    return Property(window, "_NET_WM_STATE").find("_NET_WM_STATE_" + state) != std::string::npos;
}

// A window id as xprop prints it (hexadecimal) or xdotool does (decimal); 0 for none.
unsigned long WindowId(const std::string& text)
{
    const size_t at = text.find("0x");
    return at != std::string::npos ? std::stoul(text.substr(at), nullptr, 16)
                                   : text.empty() ? 0 : std::stoul(text);
}

// The window the window manager keeps the window with (WM_TRANSIENT_FOR); 0 for none.
unsigned long TransientFor(const std::string& window)
{
    const std::string line = Property(window, "WM_TRANSIENT_FOR");
    return line.find("window id") == std::string::npos ? 0 : WindowId(line.substr(line.find("window id")));
}

// The window manager's stacking order of the managed windows, bottom first.
std::vector<unsigned long> StackingOrder()
{
    const std::string list = CDesktop::Run({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"});
    std::vector<unsigned long> order;
    for (size_t at = list.find("0x"); at != std::string::npos; at = list.find("0x", at + 2))
        order.push_back(WindowId(list.substr(at, list.find_first_of(",\n", at) - at)));
    return order;
}

// True when `upper` lies above `lower` in the window manager's stacking order.
bool Above(const std::string& upper, const std::string& lower)
{
    const std::vector<unsigned long> order = StackingOrder();
    const auto up = std::find(order.begin(), order.end(), WindowId(upper));
    const auto low = std::find(order.begin(), order.end(), WindowId(lower));
    return up != order.end() && low != order.end() && up > low;
}

// True when `upper` lies above `lower` and stays there for a second: the program brings its
// other windows up behind one that comes forward, one after another, so until it has done so the
// order can still change.
bool StaysAbove(const std::string& upper, const std::string& lower)
{
    const auto since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - since < std::chrono::seconds(1))
        if (!Above(upper, lower))
            return false;
    return true;
}

// The window is mapped and all its ancestors are (xwininfo's "IsViewable").
bool Viewable(const std::string& window)
{
    return CDesktop::Run({"xwininfo", "-id", window}).find("IsViewable") != std::string::npos;
}

// The size a person cannot change: the client area's, as the window manager frames it.
bool SameSize(const CWindowFrame& a, const CWindowFrame& b) { return a.width == b.width && a.height == b.height; }

// The windows from the bottom of the stack to the top, each with its title and state, and the
// active one: what a failure that depends on where a click landed needs to say.
std::string Stacking(const CDesktop& desktop)
{
    std::string text;
    for (const unsigned long window : StackingOrder())
    {
        const std::string id = std::to_string(window);
        text += id + " \"" + desktop.Title(id) + "\"" + (HasState(id, "HIDDEN") ? " hidden" : "") + "; ";
    }
    std::string active = CDesktop::Run({"xdotool", "getactivewindow"});
    if (!active.empty() && active.back() == '\n')
        active.pop_back();
    return text + "active " + active;
}

// What the program has said since it was last read, waiting briefly for more.
std::string Said(CChildProcess& program)
{
    std::string text;
    for (std::string line; (line = program.ReadLine(1000)) != "<none>";)
        text += line + "; ";
    return text;
}
}

class EditorJourney : public CJourney
{
protected:
    // File > Exit, chosen with the mouse; the program's exit status.
    int ExitFromTheMenu(const std::string& main, CChildProcess& program)
    {
        EXPECT_TRUE(m_desktop->ChooseMenu(main, kFileMenuX, kFileExit, kFileExitSeparators, "q9ee"));
        const int status = program.Wait(Bound());
        if (status == -1)
            std::printf("the program did not end after File > Exit:\n%s\n", program.Stacks().c_str());
        return status;
    }

    // The box shows what the program painted: not one plain area, and not black.
    void ExpectPainted(const std::string& box)
    {
        EXPECT_TRUE(m_desktop->WaitUntilDrawn(box, Bound())) << "the box stayed one plain area";
        const CPicture shown = m_desktop->Capture(box);
        ASSERT_FALSE(shown.Empty());
        size_t black = 0;
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x)
                black += shown.Colour(x, y) == 0 ? 1 : 0;
        EXPECT_LT(black * 10, static_cast<size_t>(shown.width) * static_cast<size_t>(shown.height)) << "the box is black";
    }

    // A start without MIDI set up: the program's message is answered; the main window.
    std::string StartPastTheMessage(std::unique_ptr<CChildProcess>& program)
    {
        program = Start(BuildTree::EditorProgram());
        EXPECT_NE(Milestone(*program, "message"), "<none>");
        m_desktop->Keys(m_desktop->WaitForBox("^Talvarix Editor$", Bound()), "Return");
        EXPECT_EQ(Milestone(*program, "started"), "");
        return m_desktop->WaitForWindow("^Talvarix Editor - ", Bound());
    }

    void SetUpPorts()
    {
        ASSERT_TRUE(WriteFileBytes(Settings(kEditor), std::string("[MIDIConnection]\nMIDIInDevice0=") + kFromInstrument +
                                                          "\nMIDIOutDevice0=" + kToInstrument + "\n"));
    }
};

TEST_F(EditorJourney, FirstStartWithoutMidiSaysSoOpensOnTheScreenAndExitsFromTheMenu)
{
    std::unique_ptr<CChildProcess> program = Start(BuildTree::EditorProgram());
    const std::string message = Milestone(*program, "message");
    EXPECT_NE(message.find("MIDI devices aren't set up correctly"), std::string::npos) << message;
    const std::string box = m_desktop->WaitForBox("^Talvarix Editor$", Bound());
    ASSERT_FALSE(box.empty());
    m_desktop->Picture(box, "1-not-set-up");
    m_desktop->Keys(box, "Return");
    EXPECT_EQ(Milestone(*program, "started"), "");

    const std::string main = m_desktop->WaitForWindow("^Talvarix Editor - ", Bound());
    ASSERT_FALSE(main.empty());
    // The window is mapped once, whole: from the first look on it has its menu bar above the panel.
    EXPECT_GT(m_desktop->Frame(main).height, kMainPanelHeight) << "the window was shown before its menu bar";
    const CWindowFrame frame = m_desktop->SettledFrame(main);
    EXPECT_GT(frame.top, 0) << "the window manager framed the window";
    // The panel's window position is the frame's, title bar included: the screen's corner.
    EXPECT_EQ(frame.FrameTop(), 0) << "the title bar is on the screen";
    EXPECT_EQ(frame.x - frame.left, 0);
    m_desktop->Picture(main, "2-main");

    // SELECT asks the instrument for its patch names, which cannot go out: the box comes from
    // inside the panel's mouse handler and shows its text like any other.
    const int menuBar = frame.height - kMainPanelHeight;
    m_desktop->Click(main, kSelectX, kHeaderY + menuBar);
    EXPECT_NE(Milestone(*program, "message").find("MIDI devices aren't set up correctly"), std::string::npos);
    const std::string selectBox = m_desktop->WaitForBox("^Talvarix Editor$", Bound());
    ASSERT_FALSE(selectBox.empty());
    ExpectPainted(selectBox);
    m_desktop->Picture(selectBox, "3-select-without-midi");
    m_desktop->Keys(selectBox, "Return");
    EXPECT_TRUE(m_desktop->WaitForNoWindow("^Talvarix Editor$", Bound()));

    EXPECT_EQ(ExitFromTheMenu(main, *program), 0);
    // The next start opens the window where it was.
    const std::string again = StartPastTheMessage(program);
    const CWindowFrame placed = m_desktop->SettledFrame(again);
    EXPECT_EQ(placed.FrameTop(), frame.FrameTop());
    EXPECT_EQ(placed.x, frame.x);
    EXPECT_EQ(ExitFromTheMenu(again, *program), 0);

    // A position kept from a larger screen: the window comes back whole onto this one, its frame
    // included, whenever the window manager tells the program the frame's size.
    ASSERT_TRUE(WriteFileBytes(Home("data") + "/Vantor/Talvarix Editor/WindowPosition.txt", "main\n5000,4000\n"));
    const std::string back = StartPastTheMessage(program);
    const CWindowFrame onScreen = m_desktop->SettledFrame(back);
    EXPECT_GE(onScreen.FrameTop(), 0);
    EXPECT_GE(onScreen.x - onScreen.left, 0);
    EXPECT_LE(onScreen.x + onScreen.width + onScreen.right, kScreenWidth);
    EXPECT_LE(onScreen.y + onScreen.height + onScreen.bottom, kScreenHeight);
    EXPECT_EQ(onScreen.height, frame.height);
    EXPECT_EQ(ExitFromTheMenu(back, *program), 0);
}

// Closed maximised, the editor starts maximised: the main window fills the screen without the
// window manager's title bar or its own menu bar, the panel centred on black. A double click on
// the black brings the window back with both bars at the size of a normal start, the whole panel
// shown.
TEST_F(EditorJourney, StartsMaximisedWithoutATitleBarAndADoubleClickBringsTheWholeWindowBack)
{
    ASSERT_TRUE(WriteFileBytes(Settings(kEditor), "[IsWindowMaximized]\nCEditorMainFrame=1\n"));
    std::unique_ptr<CChildProcess> program;
    const std::string main = StartPastTheMessage(program);
    ASSERT_FALSE(main.empty());
    const CWindowFrame maximised = m_desktop->SettledFrame(main);
    EXPECT_EQ(maximised.top, 0) << "the window manager's title bar is there";
    EXPECT_EQ(maximised.x, 0);
    EXPECT_EQ(maximised.y, 0);
    EXPECT_EQ(maximised.width, 1280);
    EXPECT_EQ(maximised.height, 1024);
    ASSERT_TRUE(m_desktop->WaitUntilDrawn(main, Bound()));
    // Once the panel is painted in the middle.
    const CPicture shown = m_desktop->WaitForPicture(
        main, [](const CPicture& p) { return p.Colour(p.width / 2, p.height / 2) != 0u; }, Bound());
    m_desktop->Picture(main, "1-maximised");
    ASSERT_FALSE(shown.Empty());
    // No menu bar above the panel: black from the top edge to the panel.
    EXPECT_EQ(shown.Colour(shown.width / 2, 2), 0u);
    EXPECT_EQ(shown.Colour(2, shown.height / 2), 0u);
    EXPECT_NE(shown.Colour(shown.width / 2, shown.height / 2), 0u) << "no panel in the middle";

    m_desktop->Click(main, 20, 20, 2);
    EXPECT_TRUE(CDesktop::WaitUntil([&] { return m_desktop->Frame(main).top > 0; }, Bound())) << "no title bar came back";
    const CWindowFrame restored = m_desktop->SettledFrame(main);
    EXPECT_GE(restored.FrameTop(), 0) << "the title bar is on the screen";
    EXPECT_EQ(restored.width, kMainPanelWidth);
    m_desktop->Picture(main, "2-restored");
    EXPECT_EQ(ExitFromTheMenu(main, *program), 0);

    // Closed so, the next start is a normal one: the same window.
    const std::string again = StartPastTheMessage(program);
    const CWindowFrame normal = m_desktop->SettledFrame(again);
    EXPECT_GT(normal.height, kMainPanelHeight) << "no menu bar";
    EXPECT_TRUE(SameSize(restored, normal)) << restored.width << "x" << restored.height << " after the maximised view, "
                                            << normal.width << "x" << normal.height << " at a normal start";
    EXPECT_EQ(normal.FrameTop(), restored.FrameTop());
    EXPECT_EQ(normal.x, restored.x);
    EXPECT_EQ(ExitFromTheMenu(again, *program), 0);
}

TEST_F(EditorJourney, ReadingFromAnInstrumentThatDoesNotAnswerEndsInAMessage)
{
    // The librarian's memory has none of the editor's system area: the start-up read gets no answer.
    StartInstrument("librarian");
    if (IsSkipped() || HasFatalFailure())
        return;
    SetUpPorts();
    std::unique_ptr<CChildProcess> program = Start(BuildTree::EditorProgram());
    const std::string message = Milestone(*program, "message");
    EXPECT_NE(message, "<none>");
    const std::string box = m_desktop->WaitForBox("^Talvarix Editor$", Bound());
    ASSERT_FALSE(box.empty());
    m_desktop->Picture(box, "1-no-answer");
    m_desktop->Keys(box, "Return");
    EXPECT_EQ(Milestone(*program, "started"), "");
    const std::string main = m_desktop->WaitForWindow("^Talvarix Editor - ", Bound());
    ASSERT_FALSE(main.empty());
    EXPECT_EQ(ExitFromTheMenu(main, *program), 0);
}

TEST_F(EditorJourney, TheWindowManagerNeitherSizesNorMaximisesTheWindowsAndMinimisesAPanelAlone)
{
    StartInstrument("editor");
    if (IsSkipped() || HasFatalFailure())
        return;
    SetUpPorts();
    std::unique_ptr<CChildProcess> program = Start(BuildTree::EditorProgram());
    EXPECT_EQ(Milestone(*program, "started"), "");
    const std::string main = m_desktop->WaitForWindow("^Talvarix Editor - ", Bound());
    ASSERT_FALSE(main.empty());
    const CWindowFrame mainFrame = m_desktop->SettledFrame(main);
    const int menuBar = mainFrame.height - kMainPanelHeight;
    // (The window manager offers to minimise and to fill the screen whatever a window asks; the
    // program answers those itself.)
    EXPECT_TRUE(Offers(main, "MINIMIZE"));
    for (const char* action : {"RESIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT"})
        EXPECT_FALSE(Offers(main, action)) << action;

    // A person tries all the same: the window asked for another size, dragged larger with Alt and
    // the right button, its title bar double-clicked. It keeps the panel's size.
    CDesktop::Run({"xdotool", "windowsize", main, "1200", "900"});
    const int x = mainFrame.x + mainFrame.width / 2, y = mainFrame.y + mainFrame.height / 2;
    CDesktop::Run({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "keydown", "alt", "mousedown",
                   "3", "mousemove", "--sync", std::to_string(x + 150), std::to_string(y + 100), "mouseup", "3", "keyup",
                   "alt"});
    CDesktop::Run({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(mainFrame.y - mainFrame.top / 2),
                   "click", "--repeat", "2", "--delay", "100", "1"});
    EXPECT_TRUE(SameSize(m_desktop->SettledFrame(main), mainFrame));
    EXPECT_FALSE(HasState(main, "MAXIMIZED_VERT"));
    m_desktop->Picture(main, "1-main-after-resize-and-maximise");

    // WRITE: the modal panel's window cannot be sized and stays with the main window; minimised
    // through the window manager, it comes back, so the editor is never left waiting unseen.
    m_desktop->Click(main, kWriteX, kHeaderY + menuBar);
    const std::string write = m_desktop->WaitForWindow("^WRITE PATCH$", Bound());
    ASSERT_FALSE(write.empty());
    const CWindowFrame writeFrame = m_desktop->SettledFrame(write);
    for (const char* action : {"RESIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT"})
        EXPECT_FALSE(Offers(write, action)) << action;
    EXPECT_EQ(TransientFor(write), WindowId(main));
    CDesktop::Run({"xdotool", "windowsize", write, "600", "600"});
    CDesktop::Run({"xdotool", "windowminimize", write});
    CDesktop::WaitUntil([&] { return HasState(write, "HIDDEN"); }, 3000);
    EXPECT_TRUE(CDesktop::WaitUntil(
        [&] { return !m_desktop->FindWindows("^WRITE PATCH$").empty() && !HasState(write, "HIDDEN") && !HasState(main, "HIDDEN"); },
        Bound()))
        << "the write window stayed minimised";
    EXPECT_TRUE(SameSize(m_desktop->SettledFrame(write), writeFrame));
    m_desktop->Picture(write, "2-write-back-after-minimise");
    m_desktop->Keys(write, "alt+F4");
    ASSERT_TRUE(m_desktop->WaitForNoWindow("^WRITE PATCH$", Bound()));

    // SYSTEM is a window of its own: minimised through the window manager, it goes alone, and
    // the main window stays on the screen (a desktop without a task bar would show nothing of the
    // editor otherwise).
    m_desktop->Click(main, kSystemX, kHeaderY + menuBar);
    const std::string system = m_desktop->WaitForWindow("^SYSTEM$", Bound());
    ASSERT_FALSE(system.empty());
    EXPECT_EQ(TransientFor(system), 0ul);
    EXPECT_TRUE(CDesktop::WaitUntil([&] { return Above(system, main); }, Bound()));
    CDesktop::Run({"xdotool", "windowminimize", system});
    EXPECT_TRUE(CDesktop::WaitUntil([&] { return HasState(system, "HIDDEN"); }, Bound())) << "SYSTEM stayed up";
    EXPECT_FALSE(HasState(main, "HIDDEN")) << "the main window went with SYSTEM";
    EXPECT_TRUE(Viewable(main));
    m_desktop->Picture(main, "3-main-beside-minimised-system");
    CDesktop::Run({"xdotool", "windowactivate", system});
    ASSERT_TRUE(CDesktop::WaitUntil([&] { return !HasState(system, "HIDDEN") && Viewable(system); }, Bound()));
    EXPECT_TRUE(CDesktop::WaitUntil([&] { return Above(system, main); }, Bound()));

    // Its WRITE asks a question: the box is the panel's, and the panel stays above the main window
    // while it is asked and after. Just after SYSTEM came back the program may still be bringing
    // the main window up behind it, which for a moment lies above it: a click then lands on the
    // main window, which comes forward and takes every later click. A person clicks the panel
    // once it is in front, and brings it forward again when it is not.
    std::string ask;
    CDesktop::WaitUntil(
        [&] {
            if (!StaysAbove(system, main))
            {
                CDesktop::Run({"xdotool", "windowactivate", system});
                return false;
            }
            m_desktop->Click(system, kSystemWriteX, kSystemButtonY);
            ask = m_desktop->WaitForBox("^Talvarix Editor$", 5000);
            return !ask.empty();
        },
        Bound());
    if (ask.empty())
    {
        m_desktop->Picture(system, "4-system-write-unanswered");
        m_desktop->Picture(main, "4-main-while-system-write-unanswered");
    }
    ASSERT_FALSE(ask.empty()) << "SYSTEM " << system << ", main " << main << ", stacking " << Stacking(*m_desktop)
                              << "; the program said " << Said(*program) << "\n" << program->Stacks();
    EXPECT_NE(Milestone(*program, "message"), "<none>");
    EXPECT_EQ(TransientFor(ask), WindowId(system));
    EXPECT_TRUE(Above(system, main)) << "the panel dropped behind the main window";
    ExpectPainted(ask);
    m_desktop->Picture(ask, "4-system-write-asks");
    m_desktop->Keys(ask, "Escape");
    ASSERT_TRUE(m_desktop->WaitForNoWindow("^Talvarix Editor$", Bound()));
    EXPECT_TRUE(Above(system, main));
    m_desktop->Click(system, kSystemCloseX, kSystemButtonY);
    ASSERT_TRUE(m_desktop->WaitForNoWindow("^SYSTEM$", Bound()));
    EXPECT_EQ(ExitFromTheMenu(main, *program), 0);
}
