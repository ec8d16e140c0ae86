// The waits a person sees show the wait cursor, read from the X server as the pointer shows it
// (pictures of the screen leave the cursor out): the editor's READ while a switched-off
// instrument lets its requests time out, and Help > Manual in both programs while the desktop
// looks up a viewer. The message that ends a wait shows no wait cursor.
#include "tests/journeys/JourneyFixture.h"
#include "tests/support/BuildTree.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The editor's READ in the main panel's header, in client pixels below the menu bar.
constexpr int kMainPanelHeight = 660;
constexpr int kReadX = 508;
constexpr int kHeaderY = 28;
// File > Exit, the last entry of each program's File menu.
constexpr int kEditorFileMenuX = 21;
constexpr int kLibrarianFileMenuX = 20;

// The cursor the pointer shows now, by its theme name.
std::string ShownCursor()
{
    std::string name = CDesktop::Run({BuildTree::CursorName()});
    while (!name.empty() && (name.back() == '\n' || name.back() == ' '))
        name.pop_back();
    return name;
}

bool IsWaitCursor(const std::string& name) { return name == "wait" || name == "watch"; }

// Waits until the pointer shows the wait cursor (`wait`) or any other one; the last name seen
// goes to `seen`.
bool WaitForCursor(bool wait, std::string* seen, int boundMs)
{
    return CDesktop::WaitUntil(
        [&] {
            *seen = ShownCursor();
            return seen->rfind("error:", 0) != 0 && IsWaitCursor(*seen) == wait;
        },
        boundMs);
}
}

class WaitCursorJourney : public CJourney
{
protected:
    void SetUp() override
    {
        CJourney::SetUp();
        if (IsSkipped())
            return;
        // The desktop's opener, standing in for one that runs a slow viewer in the foreground: it
        // notes the path and stays until the journey closes the viewer.
        m_opener = m_home->File("opener");
        mkdir(m_opener.c_str(), 0700);
        ASSERT_EQ(mkfifo((m_opener + "/viewer").c_str(), 0600), 0);
        const std::string script = m_opener + "/xdg-open";
        ASSERT_TRUE(WriteFileBytes(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + m_opener + "/opened'\nread closed < '" +
                                               m_opener + "/viewer'\nexit 0\n"));
        chmod(script.c_str(), 0700);
    }

    // The program, with the stand-in opener found first on its PATH.
    std::unique_ptr<CChildProcess> StartWithOpener(const std::string& program)
    {
        const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (m_opener + ":" + path).c_str(), 1);
        std::unique_ptr<CChildProcess> started = Start(program);
        setenv("PATH", path.c_str(), 1);
        return started;
    }

    // Closes the stand-in's viewer; false when no opener was waiting for it.
    bool CloseViewer()
    {
        const int pipe = open((m_opener + "/viewer").c_str(), O_WRONLY | O_NONBLOCK);
        if (pipe < 0)
            return false;
        const bool written = write(pipe, "closed\n", 7) == 7;
        close(pipe);
        return written;
    }

    // Puts the pointer in the middle of the window, where the cursor the program asks for shows.
    void PointAt(const std::string& window)
    {
        const CWindowFrame frame = m_desktop->Frame(window);
        CDesktop::Run({"xdotool", "mousemove", "--sync", std::to_string(frame.x + frame.width / 2),
                       std::to_string(frame.y + frame.height / 2)});
    }

    // Help > Manual: the wait cursor while the opener looks up the viewer, gone once the viewer
    // is up (here: closed), and the manual handed to the opener.
    void ExpectWaitWhileTheManualsViewerIsLookedUp(const std::string& main, const std::string& program)
    {
        std::string seen;
        ASSERT_TRUE(WaitForCursor(false, &seen, Bound())) << seen;
        ASSERT_TRUE(m_desktop->ChooseMenuByKeys(main, "alt+h", "m", program));
        PointAt(main);
        // The program waits for the opener three seconds at most.
        EXPECT_TRUE(WaitForCursor(true, &seen, 3000)) << "no wait cursor while the viewer is looked up: " << seen;
        m_desktop->Picture(main, "manual-looked-up");
        EXPECT_TRUE(CDesktop::WaitUntil([&] { return CloseViewer(); }, Bound())) << "the opener was not started";
        EXPECT_TRUE(WaitForCursor(false, &seen, Bound())) << "the wait cursor stayed: " << seen;
        EXPECT_NE(ReadFileBytes(m_opener + "/opened").find(".pdf\n"), std::string::npos) << ReadFileBytes(m_opener + "/opened");
    }

    std::string m_opener;
};

TEST_F(WaitCursorJourney, TheEditorShowsItWhileReadWaitsForASilentInstrumentAndWhileTheManualsViewerIsLookedUp)
{
    StartInstrument("editor");
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(WriteFileBytes(Settings("Talvarix Editor"), std::string("[MIDIConnection]\nMIDIInDevice0=") +
                                                                kFromInstrument + "\nMIDIOutDevice0=" + kToInstrument + "\n"));
    std::unique_ptr<CChildProcess> program = StartWithOpener(BuildTree::EditorProgram());
    EXPECT_EQ(Milestone(*program, "started"), "");
    const std::string main = m_desktop->WaitForWindow("^Talvarix Editor - ", Bound());
    ASSERT_FALSE(main.empty());
    const int menuBar = m_desktop->SettledFrame(main).height - kMainPanelHeight;

    // The instrument is switched off; READ asks it all the same, twice, three seconds each.
    StopInstrument();
    m_desktop->Click(main, kReadX, kHeaderY + menuBar);
    PointAt(main);
    std::string seen;
    EXPECT_TRUE(WaitForCursor(true, &seen, Bound())) << "no wait cursor while the read waits: " << seen;
    m_desktop->Picture(main, "1-read-waits");
    EXPECT_NE(Milestone(*program, "message"), "<none>");
    const std::string box = m_desktop->WaitForBox("^Talvarix Editor$", Bound());
    ASSERT_FALSE(box.empty());
    PointAt(box);
    EXPECT_TRUE(WaitForCursor(false, &seen, Bound())) << "the wait cursor shows over the message: " << seen;
    m_desktop->Picture(box, "2-read-failed");
    m_desktop->Keys(box, "Return");
    EXPECT_EQ(Milestone(*program, "done Read"), "");
    ASSERT_TRUE(m_desktop->WaitForNoWindow("^Talvarix Editor$", Bound()));

    ExpectWaitWhileTheManualsViewerIsLookedUp(main, "q9ee");

    EXPECT_TRUE(m_desktop->ChooseMenu(main, kEditorFileMenuX, 5, 3, "q9ee"));
    EXPECT_EQ(program->Wait(Bound()), 0);
}

TEST_F(WaitCursorJourney, TheLibrarianShowsItWhileTheManualsViewerIsLookedUp)
{
    std::unique_ptr<CChildProcess> program = StartWithOpener(BuildTree::LibrarianProgram());
    EXPECT_EQ(Milestone(*program, "started"), "");
    const std::string main = m_desktop->WaitForWindow("^Talvarix Librarian", Bound());
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(m_desktop->WaitUntilDrawn(main, Bound()));

    ExpectWaitWhileTheManualsViewerIsLookedUp(main, "q9el");

    EXPECT_TRUE(m_desktop->ChooseMenu(main, kLibrarianFileMenuX, 10, 3, "q9el"));
    EXPECT_EQ(program->Wait(Bound()), 0);
}
