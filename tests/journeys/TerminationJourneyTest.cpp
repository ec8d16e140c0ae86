// A termination signal (a session's end) while either program shows a dialog or a file dialog
// over its main window, or while it waits for the instrument, under its progress window or not:
// the program ends with status 0 at once, asks nothing and writes nothing to its settings or user
// data.
#include "tests/journeys/JourneyFixture.h"
#include "tests/support/BuildTree.h"

#include <map>
#include <string>

class TerminationJourney : public CJourney
{
protected:
    // The files of the program's settings and of the user's data.
    struct CFiles
    {
        std::map<std::string, std::string> settings;
        std::map<std::string, std::string> userData;
    };
    CFiles FilesNow() { return {FilesUnder(Home("config")), FilesUnder(Home("data") + "/Vantor")}; }

    // Sends SIGTERM and expects the program to end with status 0, with no box asked for and no
    // file of the settings or the user's data added, changed or left half written since `before`
    // (taken before the state was reached, so that the signal follows at once).
    void ExpectTheSignalEndsItWritingNothing(CChildProcess& program, const CFiles& before)
    {
        ASSERT_TRUE(program.Terminate());
        EXPECT_EQ(program.Wait(Bound()), 0);
        const CFiles after = FilesNow();
        EXPECT_EQ(after.settings, before.settings) << "nothing written to the settings";
        EXPECT_EQ(after.userData, before.userData) << "nothing written to the user's data";
        EXPECT_EQ(Milestone(program, "message", 1000), "<none>") << "nothing asked";
    }

    // A command to the simulated instrument ("delay 1000", "power off"), answered "ok".
    bool TellInstrument(const std::string& command)
    {
        return m_instrument && m_instrument->WriteLine(command) && m_instrument->ReadLine() == "ok";
    }

    // How many messages have reached the instrument so far; -1 when it did not say.
    long Heard()
    {
        if (!m_instrument || !m_instrument->WriteLine("heard"))
            return -1;
        const std::string count = m_instrument->ReadLine();
        return !count.empty() && count.find_first_not_of("0123456789") == std::string::npos ? std::stol(count) : -1;
    }
};

TEST_F(TerminationJourney, EachProgramEndsWithStatusZeroAndWritesNothingWithADialogOpen)
{
    const struct
    {
        const char* state;
        bool librarian;
        const char* menu;    // the menu's key, its entry's key
        const char* entry;
    } cases[] = {
        {"the librarian's set-up dialog", true, "alt+s", "m"},
        {"the librarian's file dialog", true, "alt+f", "o"},
        {"the editor's set-up dialog", false, nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.state);
        const std::string processName = c.librarian ? "q9el" : "q9ee";
        std::unique_ptr<CChildProcess> program = Start(c.librarian ? BuildTree::LibrarianProgram() : BuildTree::EditorProgram());
        if (!c.librarian)
        {
            // Nothing is set up in this home: the start says so first.
            const std::string notSetUp = Milestone(*program, "message");
            EXPECT_NE(notSetUp.find("MIDI devices aren't set up correctly"), std::string::npos) << notSetUp;
            m_desktop->Keys(m_desktop->WaitForBox("^Talvarix Editor$", Bound()), "Return");
        }
        EXPECT_EQ(Milestone(*program, "started"), "");
        const std::string main =
            m_desktop->WaitForWindow(c.librarian ? "^Talvarix Librarian - Main$" : "^Talvarix Editor - ", Bound());
        ASSERT_FALSE(main.empty());
        EXPECT_TRUE(m_desktop->WaitUntilDrawn(main));
        const std::vector<std::string> before = m_desktop->ProgramWindows(processName);
        if (c.librarian)
            EXPECT_TRUE(m_desktop->ChooseMenuByKeys(main, c.menu, c.entry, processName));
        else
            EXPECT_TRUE(m_desktop->ChooseMenu(main, 144, 0, 0, processName));   // Setup > Set Up MIDI Devices...
        const std::string dialog = m_desktop->WaitForNewWindow(processName, before, Bound());
        ASSERT_FALSE(dialog.empty()) << "the dialog opens";
        EXPECT_TRUE(m_desktop->WaitUntilDrawn(dialog));
        ExpectTheSignalEndsItWritingNothing(*program, FilesNow());
    }
}

// A transfer with an instrument that answers late holds a progress window open for minutes, and
// one switched off holds the request's wait (no progress window yet) for its two attempts. The
// signal comes in the middle of either.
TEST_F(TerminationJourney, EachProgramEndsWithStatusZeroAndWritesNothingDuringATransfer)
{
    constexpr int kMainPanelHeight = 660;   // the editor's main panel; its READ button:
    constexpr int kReadX = 508, kReadY = 28;
    const struct
    {
        const char* state;
        bool librarian;
        const char* instrument;   // what the instrument is told once the program is up
        bool atTheStart;          // the editor's start-up read rather than a click
    } cases[] = {
        {"the librarian's Read All under its progress window", true, "delay 1000", false},
        {"the editor's READ under its progress window", false, "delay 1000", false},
        {"the editor's start-up read under its progress window", false, "delay 1000", true},
        {"the editor's READ waiting for an instrument switched off", false, "power off", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.state);
        m_server.reset();
        StopInstrument();
        StartInstrument(c.librarian ? "librarian" : "editor");
        if (IsSkipped() || HasFatalFailure())
            return;
        const std::string application = c.librarian ? "Talvarix Librarian" : "Talvarix Editor";
        // The instrument's ports; the librarian's warning before a read is not to be shown again.
        ASSERT_TRUE(WriteFileBytes(Settings(application), std::string("[MIDIConnection]\nMIDIInDevice0=") +
                                                              kFromInstrument + "\nMIDIOutDevice0=" + kToInstrument +
                                                              "\n[Option]\nReadUser=1\n"));
        if (c.atTheStart)
        {
            ASSERT_TRUE(TellInstrument(c.instrument));
        }
        std::unique_ptr<CChildProcess> program = Start(c.librarian ? BuildTree::LibrarianProgram() : BuildTree::EditorProgram());
        // With the instrument switched off, the program asks once its attempts have timed out: the
        // files are listed before the request, so that the signal follows it at once.
        CFiles before = FilesNow();
        if (!c.atTheStart)
        {
            EXPECT_EQ(Milestone(*program, "started"), "");
            const std::string main = m_desktop->WaitForWindow("^" + application + " - ", Bound());
            ASSERT_FALSE(main.empty());
            EXPECT_TRUE(m_desktop->WaitUntilDrawn(main));
            before = FilesNow();
            ASSERT_TRUE(TellInstrument(c.instrument));
            const long heard = Heard();
            if (c.librarian)
            {
                EXPECT_TRUE(m_desktop->ChooseMenuByKeys(main, "alt+m", "r", "q9el"));   // MIDI > Read All Data
            }
            else
                m_desktop->Click(main, kReadX, kReadY + m_desktop->SettledFrame(main).height - kMainPanelHeight);
            // The first request has gone out: the program waits for its answer.
            EXPECT_TRUE(CDesktop::WaitUntil([&] { return Heard() > heard; }, Bound())) << "the transfer did not start";
        }
        if (std::string(c.instrument) != "power off")
        {
            ASSERT_EQ(Milestone(*program, "progress shown", Bound()), "") << "the progress window shows";
            // The progress window stays up as long as the instrument answers late.
            before = FilesNow();
        }
        ExpectTheSignalEndsItWritingNothing(*program, before);
    }
}
