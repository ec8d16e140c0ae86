// MIDI set-up as a JACK user meets it: no variable names a MIDI system, a JACK server runs with
// the simulated instrument on it, and the librarian's set-up dialog is all the user has. The
// instrument's ports are found in the dialog's lists under their marked names, chosen with the
// keyboard, answer a read, and are opened again by name at the next start.
#include "tests/journeys/JourneyFixture.h"
#include "tests/support/BuildTree.h"

#include <algorithm>
#include <cstdio>

namespace
{
// In the librarian's main window: the Main list's first row and its Read Selected button, and the
// File menu's Exit.
constexpr int kFirstRowX = 150;
constexpr int kFirstRowY = 129;
constexpr int kEmptyCellX = 470;
constexpr int kNameLeft = 126;
constexpr int kNameRight = 274;
constexpr int kReadSelectedX = 206;
constexpr int kReadSelectedY = 85;
constexpr int kFileMenuX = 20;
constexpr int kFileExit = 10;
constexpr int kFileExitSeparators = 3;

const char* const kLibrarian = "Talvarix Librarian";
// The instrument's ports as the set-up dialog lists them beside the ALSA sequencer's.
const char* const kMarkedFromInstrument = "JACK: Talvarix Sim Out:MIDI Out";
const char* const kMarkedToInstrument = "JACK: Talvarix Sim:MIDI In";
}

class SetupJourney : public CJourney
{
protected:
    std::string StartLibrarian(std::unique_ptr<CChildProcess>& program)
    {
        program = Start(BuildTree::LibrarianProgram());
        EXPECT_EQ(Milestone(*program, "started"), "");
        return m_desktop->WaitForWindow("^Talvarix Librarian - Main$", Bound());
    }

    // Setup > Set Up MIDI Devices..., by its keys; the dialog.
    std::string OpenSetUp(const std::string& main)
    {
        EXPECT_TRUE(m_desktop->ChooseMenuByKeys(main, "alt+s", "m", "q9el"));
        return m_desktop->WaitForWindow("^Set Up MIDI Devices$", Bound());
    }

    // Opens the focused combo box's list, takes its picture and chooses the entry typed.
    void ChooseInList(const std::string& entry, const std::string& picture)
    {
        const std::vector<std::string> before = m_desktop->ProgramWindows("q9el");
        m_desktop->KeysHere("space");
        const std::string list = m_desktop->WaitForNewWindow("q9el", before, Bound());
        ASSERT_FALSE(list.empty()) << "the list did not open";
        m_desktop->Picture(list, picture);
        m_desktop->TypeHere(entry);
        m_desktop->KeysHere("Return");
        EXPECT_TRUE(m_desktop->WaitUntil([&] {
            const std::vector<std::string> now = m_desktop->ProgramWindows("q9el");
            return std::find(now.begin(), now.end(), list) == now.end();
        })) << "the list closes";
    }

    // Whether the first row's name cell shows no text: the simulated instrument's patches have
    // blank names, the initial file's are "INIT PATCH".
    bool FirstNameIsBlank(const std::string& main) const
    {
        const CPicture picture = m_desktop->Capture(main);
        if (picture.width < kNameRight || picture.height <= kFirstRowY + 5)
            return false;   // no picture taken
        const unsigned background = picture.Colour(kNameLeft, kFirstRowY);
        for (int y = kFirstRowY - 5; y <= kFirstRowY + 5; ++y)
            for (int x = kNameLeft; x < kNameRight; ++x)
                if (picture.Colour(x, y) != background)
                    return false;
        return true;
    }

    // The first patch read from the instrument, to its end: the row shows the instrument's patch,
    // which has a blank name (a Read All of every patch takes minutes on the dummy driver). The progress window of a
    // single patch may come and go between two looks at the screen.
    void ReadFirstPatch(const std::string& main, const std::string& picture)
    {
        m_desktop->Activate(main);
        // A click that reaches a program still busy with its start can be lost: the row is
        // clicked until it shows as selected (its empty memo cell takes the selection's colour).
        const auto selected = [&] {
            const CPicture picture = m_desktop->Capture(main);
            return !picture.Empty() && picture.Colour(kEmptyCellX, kFirstRowY) != 0xFFFFFF;
        };
        for (int attempt = 0; attempt < 5 && !selected(); ++attempt)
        {
            m_desktop->Click(main, kFirstRowX, kFirstRowY);
            m_desktop->WaitUntil(selected, 2000);
        }
        ASSERT_TRUE(selected()) << "the first row is not selected";
        ASSERT_FALSE(FirstNameIsBlank(main)) << "the first row shows an instrument's patch before the read";
        // The test's JACK server runs without a sound card's pace: on a loaded machine it can
        // drop a cycle's MIDI events, a request and the program's one repeat of it among them.
        // The program then says it could not read, as it should; a musician would read again.
        for (int attempt = 1;; ++attempt)
        {
            m_desktop->Click(main, kReadSelectedX, kReadSelectedY);
            const std::string progress = m_desktop->WaitForWindow("^Talvarix Librarian$", 3000);
            if (!progress.empty())
                m_desktop->Picture(progress, picture + "-reading");
            // A missing reply would leave a message box of the same title in its place.
            const bool ended = m_desktop->WaitForNoWindow("^Talvarix Librarian$", Bound() * 6);
            if (ended && m_desktop->WaitUntil([&] { return FirstNameIsBlank(main); }, Bound()))
                break;
            const std::string box = m_desktop->WaitForWindow("^Talvarix Librarian$", 1000);
            if (attempt == 3)
            {
                if (!box.empty())
                    m_desktop->Picture(box, picture + "-not-ended");
                ADD_FAILURE() << "the first row still shows what it showed before the read";
                break;
            }
            std::fprintf(stderr, "read %d of the first patch did not end with it shown%s; reading again\n", attempt,
                         box.empty() ? "" : " (a message box came)");
            if (!box.empty())
            {
                m_desktop->Keys(box, "Return");
                EXPECT_TRUE(m_desktop->WaitForNoWindow("^Talvarix Librarian$", Bound()));
            }
        }
        m_desktop->Picture(main, picture);
    }

    int Exit(const std::string& main, CChildProcess& program)
    {
        EXPECT_TRUE(m_desktop->ChooseMenu(main, kFileMenuX, kFileExit, kFileExitSeparators, "q9el"));
        const int status = program.Wait(Bound());
        EXPECT_EQ(Milestone(program, "message"), "<none>") << "a message box came up";
        return status;
    }
};

TEST_F(SetupJourney, ListsTheJackPortsWithoutAVariableAndKeepsTheChosenPortsForTheNextStart)
{
    StartInstrument("librarian");
    if (IsSkipped() || HasFatalFailure())
        return;
    // Every MIDI system present, as in a user's session; no MIDI device chosen yet, and reading
    // without the question whether to overwrite the patches shown.
    unsetenv("Q9_MIDI_API");
    // The second output names a port of a JACK bridge that is gone: the dialog is wide enough to
    // show its whole name with " (Unconnected)".
    ASSERT_TRUE(WriteFileBytes(Settings(kLibrarian), "[Option]\nReadUser=1\n[MIDIConnection]\nMIDIOutDevice1=JACK: "
                                                     "a2j:Talvarix USB MIDI [20] (playback): Talvarix USB MIDI In\n"));

    std::unique_ptr<CChildProcess> program;
    const std::string main = StartLibrarian(program);
    ASSERT_FALSE(main.empty());
    const std::string dialog = OpenSetUp(main);
    ASSERT_FALSE(dialog.empty()) << "no set-up dialog";
    m_desktop->Picture(dialog, "1-set-up");
    EXPECT_TRUE(m_desktop->WaitUntil([&] { return m_desktop->Frame(dialog).width >= 700; }, Bound()))
        << "the lists take a long port name: " << m_desktop->Frame(dialog).width;
    // The first box (MIDI IN 1) has the focus; MIDI OUT 1 is two boxes further.
    ChooseInList(kMarkedFromInstrument, "2-inputs-listed");
    m_desktop->KeysHere("Tab Tab");
    ChooseInList(kMarkedToInstrument, "3-outputs-listed");
    m_desktop->Picture(dialog, "4-chosen");
    m_desktop->KeysHere("Return");
    ASSERT_TRUE(m_desktop->WaitForNoWindow("^Set Up MIDI Devices$", Bound()));
    // The program's own client carries its name, so a patch bay tells it from the editor.
    EXPECT_TRUE(m_desktop->WaitUntil(
        [] { return CDesktop::Run({"jack_lsp"}).find("Talvarix Librarian:") != std::string::npos; }, Bound()))
        << CDesktop::Run({"jack_lsp"});

    ReadFirstPatch(main, "5-read");
    EXPECT_EQ(Exit(main, *program), 0);
    const std::string settings = ReadFileBytes(Settings(kLibrarian));
    EXPECT_NE(settings.find(std::string("MIDIInDevice0=") + kMarkedFromInstrument + "\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find(std::string("MIDIOutDevice0=") + kMarkedToInstrument + "\n"), std::string::npos) << settings;

    // The next start opens the same ports by their names: the instrument answers at once.
    const std::string again = StartLibrarian(program);
    ASSERT_FALSE(again.empty());
    ReadFirstPatch(again, "6-read-again");
    const std::string shown = OpenSetUp(again);
    ASSERT_FALSE(shown.empty());
    m_desktop->Picture(shown, "7-set-up-again");
    m_desktop->KeysHere("Escape");
    ASSERT_TRUE(m_desktop->WaitForNoWindow("^Set Up MIDI Devices$", Bound()));
    EXPECT_EQ(Exit(again, *program), 0);
}
