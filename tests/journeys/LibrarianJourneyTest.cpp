// The librarian as a musician uses it, on a desktop with a window manager, against the simulated
// instrument over JACK: every step is a click or a key, and every check is what the screen or
// the instrument shows afterwards.
#include "tests/journeys/JourneyFixture.h"
#include "tests/support/BuildTree.h"
#include "tests/support/HexFixture.h"

#include <cstdio>
#include <filesystem>

namespace
{
// Where things are in the main window's client area (Fusion, the desktop's font).
constexpr int kFileMenuX = 20;
constexpr int kReadAllButtonX = 384;
constexpr int kToolBarY = 31;
// The progress window's width and its Cancel button.
constexpr int kProgressWidth = 250;
constexpr int kProgressCancelX = 125;
constexpr int kProgressCancelY = 67;
// The row buttons of a librarian file's window as it first opens over the image.
constexpr int kFileRowButtonX = 42;
constexpr int kFileFirstRowButtonY = 124;
constexpr int kRowHeight = 18;
// The name and first memo cells of that window's first row.
constexpr int kFileNameX = 180;
constexpr int kFileMemoX = 360;
// The File menu: New, Open..., Close, Save, Save As..., Duplicate | Export SMF... All Data, Export
// SMF... Selected Data, Import SMF... | Recent File | Exit.
constexpr int kFileSave = 3;
constexpr int kFileExit = 10;
constexpr int kFileExitSeparators = 3;

const char* const kLibrarian = "Talvarix Librarian";
}

class LibrarianJourney : public CJourney
{
protected:
    void SetUpPorts()
    {
        ASSERT_TRUE(WriteFileBytes(Settings(kLibrarian), std::string("[MIDIConnection]\nMIDIInDevice0=") +
                                                             kFromInstrument + "\nMIDIOutDevice0=" + kToInstrument +
                                                             "\n[Option]\nReadUser=1\nWriteUser=1\n"));
    }

    // Starts the program and waits for its main window.
    std::string StartLibrarian(std::unique_ptr<CChildProcess>& program, const std::vector<std::string>& arguments = {})
    {
        program = Start(BuildTree::LibrarianProgram(), arguments);
        EXPECT_EQ(Milestone(*program, "started"), "");
        return m_desktop->WaitForWindow("^Talvarix Librarian", Bound());
    }

    // The progress window, not a message in the same title: it has the template's width.
    bool IsProgressWindow(const std::string& window) const
    {
        return !window.empty() && m_desktop->Frame(window).width == kProgressWidth;
    }

    // File > Exit, chosen with the mouse; the program's exit status.
    int ExitFromTheMenu(const std::string& main, CChildProcess& program)
    {
        EXPECT_TRUE(m_desktop->ChooseMenu(main, kFileMenuX, kFileExit, kFileExitSeparators, "q9el"));
        return program.Wait(Bound());
    }
};

TEST_F(LibrarianJourney, ReadsAllFromTheInstrumentExitsFromTheMenuAndComesBackWhereItWas)
{
    StartInstrument("librarian");
    if (IsSkipped() || HasFatalFailure())
        return;
    SetUpPorts();
    std::unique_ptr<CChildProcess> program;
    const std::string main = StartLibrarian(program);
    ASSERT_FALSE(main.empty());
    EXPECT_EQ(m_desktop->Title(main), "Talvarix Librarian - Main");
    const CWindowFrame first = m_desktop->SettledFrame(main);
    EXPECT_GE(first.FrameTop(), 0) << "the title bar is on the screen";
    EXPECT_GT(first.top, 0) << "the window manager framed the window";
    m_desktop->Picture(main, "1-started");

    // Read All from the tool bar: the progress window carries the program's name, not Qt's, and
    // its Cancel button stops the read (all 256 patches would take long on the dummy driver).
    // The test's JACK server runs without a sound card's pace: on a loaded machine it can drop a
    // cycle's MIDI events, a request and the program's one repeat of it among them, before the
    // click on Cancel is looked at. The program then says it could not read, in a window of the
    // same title; a musician would close it and read again.
    for (int attempt = 1;; ++attempt)
    {
        m_desktop->Activate(main);
        m_desktop->Click(main, kReadAllButtonX, kToolBarY);
        std::string window = m_desktop->WaitForWindow("^Talvarix Librarian$", Bound());
        ASSERT_FALSE(window.empty()) << "a progress window named after the program shows the read";
        if (IsProgressWindow(window))
        {
            m_desktop->Picture(window, "2-reading");
            m_desktop->Click(window, kProgressCancelX, kProgressCancelY);
            if (m_desktop->WaitForNoWindow("^Talvarix Librarian$", Bound()))
                break;
            window = m_desktop->WaitForWindow("^Talvarix Librarian$", 1000);
            if (window.empty())
                break;
            ASSERT_FALSE(IsProgressWindow(window)) << "the read stops";
        }
        m_desktop->Picture(window, "2-message-" + std::to_string(attempt));
        ASSERT_LT(attempt, 3) << "every read ended in a message";
        std::fprintf(stderr, "read %d ended in a message; reading again\n", attempt);
        m_desktop->Keys(window, "Return");
        ASSERT_TRUE(m_desktop->WaitForNoWindow("^Talvarix Librarian$", Bound())) << "the message closes";
    }
    m_desktop->Picture(main, "3-read-cancelled");

    // File > Exit ends the program in order (it once corrupted the heap from inside the menu).
    EXPECT_EQ(ExitFromTheMenu(main, *program), 0);
    const std::string saved = ReadFileBytes(Settings(kLibrarian));
    const std::string expected = "Position=\"" + std::to_string(first.x - first.left) + "," +
                                 std::to_string(first.y - first.top) + "," +
                                 std::to_string(first.x + first.width + first.right) + "," +
                                 std::to_string(first.y + first.height + first.bottom) + "\"";
    EXPECT_NE(saved.find(expected), std::string::npos) << "the frame's rectangle " << expected << " is kept: " << saved;

    // Twice more: the window opens where it was, as large as it was.
    for (int start = 2; start <= 3; ++start)
    {
        const std::string again = StartLibrarian(program);
        ASSERT_FALSE(again.empty());
        const CWindowFrame frame = m_desktop->SettledFrame(again);
        EXPECT_EQ(frame.FrameTop(), first.FrameTop()) << "start " << start;
        EXPECT_EQ(frame.x, first.x) << "start " << start;
        EXPECT_EQ(frame.width, first.width) << "start " << start;
        EXPECT_EQ(frame.height, first.height) << "start " << start;
        EXPECT_EQ(ExitFromTheMenu(again, *program), 0);
    }
}

TEST_F(LibrarianJourney, OpensALibrarianFileNamedInItsTitleAndRefusesATextFileInItsPlace)
{
    // The initial file the build lays beside the program is a librarian file like any other.
    const std::string file = Home("journey.q9l");
    std::filesystem::copy_file(std::filesystem::path(BuildTree::LibrarianProgram()).parent_path() / "Script/Q9EL/InitialData.q9l", file);
    std::unique_ptr<CChildProcess> program;
    const std::string main = StartLibrarian(program, {file});
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(m_desktop->WaitUntil([&] { return m_desktop->Title(main) != "Talvarix Librarian - Main"; }));
    EXPECT_EQ(m_desktop->Title(main), "Talvarix Librarian - journey.q9l") << "no space after the name";
    m_desktop->Picture(main, "1-file-open");
    EXPECT_EQ(ExitFromTheMenu(main, *program), 0);

    // A text file with the librarian's extension: one message, and the program does not go on.
    const std::string text = Home("notes.q9l");
    ASSERT_TRUE(WriteFileBytes(text, "These are not patches.\n"));
    program = Start(BuildTree::LibrarianProgram(), {text});
    const std::string message = Milestone(*program, "message");
    EXPECT_NE(message, "<none>");
    const std::string box = m_desktop->WaitForWindow("^Talvarix Librarian$", Bound());
    ASSERT_FALSE(box.empty());
    m_desktop->Picture(box, "2-refused");
    m_desktop->Keys(box, "Return");
    EXPECT_NE(program->Wait(Bound()), -1) << "the program ends after the message";
}

// A file from elsewhere holds a name byte above 127 (kept as the file holds it): its row button
// sends nothing, and one message names the patch instead.
TEST_F(LibrarianJourney, APatchWithAByteNoMessageCanCarryIsNamedAndNotSent)
{
    StartInstrument("librarian");
    if (IsSkipped() || HasFatalFailure())
        return;
    SetUpPorts();
    ASSERT_TRUE(WriteFileBytes(Settings(kLibrarian), ReadFileBytes(Settings(kLibrarian)) + "WriteTemporary=1\n"));
    std::string bytes, error;
    ASSERT_TRUE(DecodeHexFixture(ReadFileBytes(BuildTree::TestData() + "/librarian/two-patches.q9l.hex"),
                                 bytes, error))
        << error;
    const std::string file = Home("from-elsewhere.q9l");
    ASSERT_TRUE(WriteFileBytes(file, bytes));
    std::unique_ptr<CChildProcess> program;
    const std::string main = StartLibrarian(program, {file});
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(m_desktop->WaitUntil([&] { return m_desktop->Title(main) == "Talvarix Librarian - from-elsewhere.q9l"; }))
        << m_desktop->Title(main);
    m_desktop->WaitUntilDrawn(main);
    const std::string temporary = InstrumentText("1F 00 00 00", 12);

    // Row 2 is "Bass", a byte A5h, "01". Just after the start the row buttons may still be made
    // again as the list settles (slow under the sanitizers), and a press on a button that goes is
    // lost: pressed again until the message comes. A press while the message is up goes nowhere.
    std::string message = "<none>";
    for (int press = 0; press < 4 && message == "<none>"; ++press)
    {
        m_desktop->Click(main, kFileRowButtonX, kFileFirstRowButtonY + kRowHeight);
        message = Milestone(*program, "message", Bound() / 3);
    }
    EXPECT_EQ(message.rfind("Patch 2 \"Bass", 0), 0u) << message;
    EXPECT_NE(message.find("holds a byte of 80h or more"), std::string::npos) << message;
    const std::string box = m_desktop->WaitForWindow("^Talvarix Librarian$", Bound());
    ASSERT_FALSE(box.empty());
    m_desktop->Picture(box, "1-not-sent");
    m_desktop->Keys(box, "Return");
    ASSERT_TRUE(m_desktop->WaitForNoWindow("^Talvarix Librarian$", Bound()));
    EXPECT_EQ(InstrumentText("1F 00 00 00", 12), temporary) << "the temporary patch is untouched";

    // Row 1 holds nothing of the kind and goes.
    m_desktop->Click(main, kFileRowButtonX, kFileFirstRowButtonY);
    EXPECT_TRUE(m_desktop->WaitUntil([&] { return InstrumentText("1F 00 00 00", 12) == "INIT PATCH  "; }, Bound()))
        << InstrumentText("1F 00 00 00", 12);
    EXPECT_EQ(ExitFromTheMenu(main, *program), 0);
}

// A memo in Japanese, changed for every selected row at once with Replace String (Ctrl+R in the
// list): the text after the Japanese characters is found and replaced, the characters kept whole.
TEST_F(LibrarianJourney, ReplaceStringChangesTextBehindJapaneseCharacters)
{
    std::string bytes, error;
    ASSERT_TRUE(DecodeHexFixture(ReadFileBytes(BuildTree::TestData() + "/librarian/japanese-memo.q9l.hex"),
                                 bytes, error))
        << error;
    const std::string file = Home("memo.q9l");
    ASSERT_TRUE(WriteFileBytes(file, bytes));
    std::unique_ptr<CChildProcess> program;
    const std::string main = StartLibrarian(program, {file});
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(m_desktop->WaitUntil([&] { return m_desktop->Title(main) == "Talvarix Librarian - memo.q9l"; }))
        << m_desktop->Title(main);
    m_desktop->WaitUntilDrawn(main);

    // A click selects the row; a right click on the memo makes its column the current one (and
    // opens its editor, which Escape closes again).
    m_desktop->Click(main, kFileNameX, kFileFirstRowButtonY);
    m_desktop->ClickWith(main, 3, kFileMemoX, kFileFirstRowButtonY);
    m_desktop->Keys(main, "Escape ctrl+r");
    const std::string dialog = m_desktop->WaitForWindow("^Replace String$", Bound());
    ASSERT_FALSE(dialog.empty());
    m_desktop->Type(dialog, "Pad");
    m_desktop->KeysHere("Tab");
    m_desktop->TypeHere("X");
    m_desktop->Picture(dialog, "1-replace-string");
    m_desktop->KeysHere("Return");
    ASSERT_TRUE(m_desktop->WaitForNoWindow("^Replace String$", Bound()));
    ASSERT_TRUE(m_desktop->WaitUntil([&] { return m_desktop->Title(main) == "Talvarix Librarian - memo.q9l *"; }))
        << m_desktop->Title(main);
    m_desktop->Picture(main, "2-replaced");

    // File > Save with the mouse: keys would bring the window forward with a click on its title,
    // where Exit's click comes next, and xdotool's synchronous move to the point the pointer is
    // already on waits out its own time-out.
    EXPECT_TRUE(m_desktop->ChooseMenu(main, kFileMenuX, kFileSave, 0, "q9el"));
    ASSERT_TRUE(m_desktop->WaitUntil([&] { return m_desktop->Title(main) == "Talvarix Librarian - memo.q9l"; }))
        << m_desktop->Title(main);
    const std::string saved = ReadFileBytes(file);
    EXPECT_NE(saved.find("\xE3\x83\x94\xE3\x82\xA2\xE3\x83\x8E" "X"), std::string::npos) << "the memo reads \"ピアノX\"";
    EXPECT_EQ(saved.find("Pad"), std::string::npos);
    EXPECT_EQ(ExitFromTheMenu(main, *program), 0);
}
