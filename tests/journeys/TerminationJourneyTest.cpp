// A termination signal (a session's end) while either program shows a dialog or a file dialog
// over its main window: the program ends with status 0 at once, asks nothing and writes nothing
// to its settings or user data.
#include "tests/journeys/JourneyFixture.h"
#include "tests/support/BuildTree.h"

class TerminationJourney : public CJourney
{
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

        const std::string settings = Home("config");
        const std::string userData = Home("data") + "/Vantor";
        const auto settingsBefore = FilesUnder(settings);
        const auto userDataBefore = FilesUnder(userData);
        ASSERT_TRUE(program->Terminate());
        EXPECT_EQ(program->Wait(Bound()), 0);
        EXPECT_EQ(FilesUnder(settings), settingsBefore) << "nothing written to the settings";
        EXPECT_EQ(FilesUnder(userData), userDataBefore) << "nothing written to the user's data";
        EXPECT_EQ(Milestone(*program, "message", 1000), "<none>") << "nothing asked";
    }
}
