// The librarian against the simulated instrument, through the application's views and commands:
// what the lists show is what the instrument and the files hold afterwards.
#include "librarian/app/LibrarianCommands.h"
#include "librarian/app/LibrarianData.h"
#include "librarian/app/LibrarianDialogs.h"
#include "librarian/app/LibrarianFrames.h"
#include "platform/Profile.h"
#include "toolkit/progress/CProgressBarB.h"
#include "platform/UiDriver.h"
#include "tests/librarian/app/LibrarianAppFixture.h"

#include <filesystem>
#include <functional>

using namespace LibrarianCommands;

namespace
{
// Text at the start of the message box for a failed read or write. BoxShown matches it as a
// prefix, so the box may carry more text after it.
const char* const kReadWriteFailed = "Unable to read/write data.";

// Each test starts the application with an initial file holding one layout patch named "INIT".
// Patches initialized during a test therefore take that name, padded to 12 characters ("INIT
// ").
class LibrarianEndToEndTest : public CLibrarianAppTest
{
protected:
    void SetUp() override
    {
        // The initial file is written after the base setup and before Start, so it is in place
        // when the application starts.
        CLibrarianAppTest::SetUp();
        CPatchArray initial;
        initial.Add(std::make_unique<CPatch>(MakeLayoutPatch("INIT")));
        WriteInitialFile(initial);
        ASSERT_TRUE(Start());
    }
    // Sends the command to the main frame, as a menu or tool-bar choice would, so it takes the
    // normal command routing to the active view.
    void Command(UINT id) { m_app->GetMainFrame()->SendMessage(WM_COMMAND, id); }
    // The image matches the instrument's user patches, slot by slot.
    void ExpectImageMatchesInstrument(const std::vector<int>& slots)
    {
        // Both sides pass through SingleList, which clears the texts, so only the patch data is
        // compared.
        for (int slot : slots)
            EXPECT_TRUE(SamePatches(SingleList(InstrumentPatchOf(m_instrument, slot)), SingleList(Image().At(static_cast<size_t>(slot)))))
                << "slot " << slot;
    }
    // Wraps a copy of one patch, with its texts cleared, in a list of its own, because SamePatches
    // compares whole lists.
    static CPatchArray SingleList(const CPatch& patch)
    {
        CPatchArray list;
        list.Add(patch.Clone());
        list.At(0).ClearTexts();
        return list;
    }
    // True if any message box shown so far starts with `start`.
    bool BoxShown(const std::string& start) const
    {
        for (const std::string& box : m_boxes)
            if (box.compare(0, start.size(), start) == 0)
                return true;
        return false;
    }
};

TEST_F(LibrarianEndToEndTest, ReadAllFillsTheImageWithProgress)
{
    // Reading all needs no selection. On failure, the first message box is printed to show why.
    ASSERT_TRUE(ImageView().ReadPatches(true)) << (m_boxes.empty() ? "" : m_boxes[0]);
    // Exactly one warning, the user-patch read warning, is raised for the read.
    EXPECT_EQ(std::vector<int>({CMidiWarningDlg::kReadUser}), m_warnings);
    ExpectImageMatchesInstrument({0, 1, 127, 128, 255});
    // 2304 progress messages, 9 for each of the 256 patches. The last one names the final block of
    // the last patch, and End is called exactly once.
    EXPECT_EQ(256 * 9u, m_progress.messages.size());
    EXPECT_EQ("User Patch 8-32: TONE 4", m_progress.messages.back());
    EXPECT_EQ(1, m_progress.ended);
    // The list shows the names the instrument holds.
    CPatchListCtrl& list = ImageView().GetList();
    // Column 1 of the list shows the patch name.
    EXPECT_EQ(Image().At(5).GetName(), list.GetItemText(5, 1));
    EXPECT_TRUE(m_boxes.empty());
}

// Whatever stops a read half-way, the image stays exactly as it was and no Undo brings the
// half-read state back; the user gets one clear message and nothing hangs.
TEST_F(LibrarianEndToEndTest, AReadThatStopsHalfWayChangesNothing)
{
    // The user cancels, the instrument does not answer, its replies fail their checksum, or it
    // goes away during the transfer.
    enum class EStop { Cancel, Silent, Garbled, Unplugged };
    const struct
    {
        EStop stop;
        const char* message;
    } cases[] = {
        {EStop::Cancel, nullptr},
        {EStop::Silent, kReadWriteFailed},
        {EStop::Garbled, kReadWriteFailed},
        {EStop::Unplugged, kReadWriteFailed},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.stop));
        // Each case starts from a different image, seeded by the case's number, so anything left
        // over from the previous case would show as a mismatch.
        const CPatchArray before = MakeDistinctImage(static_cast<uint8_t>(c.stop));
        Image() = before;
        ImageDoc().UpdateAllViews();
        m_boxes.clear();
        m_progress.messages.clear();
        m_progress.cancelAtBlock = 0;
        SelectRows(ImageView(), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
        switch (c.stop)
        {
        // Cancels when the progress window reaches block 60.
        case EStop::Cancel: m_progress.cancelAtBlock = 60; break;
        case EStop::Silent: m_instrument.SetIdentity(CSimulatedInstrument::EIdentity::Silent); break;
        // These faults are set on the simulated clock after 300, so they strike once the read is
        // under way.
        case EStop::Garbled: m_clock.After(300, [this] { m_instrument.SetReplyFault(CSimulatedInstrument::EReplyFault::BadChecksum); }); break;
        case EStop::Unplugged: m_clock.After(300, [this] { m_instrument.SetPresent(false); }); break;
        }
        EXPECT_FALSE(ImageView().ReadPatches(false));
        EXPECT_TRUE(SamePatches(before, Image()));
        // No undo step is recorded for the failed read. The Undo that follows must leave the image
        // as it was.
        EXPECT_FALSE(ImageDoc().GetData().CanUndo(1));
        Command(kEditUndo);
        EXPECT_TRUE(SamePatches(before, Image()));
        if (c.message)
        {
            EXPECT_TRUE(BoxShown(c.message)) << (m_boxes.empty() ? "no message" : m_boxes[0]);
        }
        else
        {
            EXPECT_TRUE(m_boxes.empty());
        }
        // Only losing the instrument also changes the status bar.
        if (c.stop == EStop::Unplugged)
        {
            EXPECT_EQ("MIDI connect error.", m_app->GetMainFrame()->GetBars().GetStatusText());
        }
        // All three faults are cleared whatever the case, and Idle lets queued work finish, so the
        // next case starts with a working instrument.
        m_instrument.SetPresent(true);
        m_instrument.SetIdentity(CSimulatedInstrument::EIdentity::Normal);
        m_instrument.SetReplyFault(CSimulatedInstrument::EReplyFault::None);
        Idle();
    }
    // The instrument back, a read works again.
    m_progress.cancelAtBlock = 0;
    EXPECT_TRUE(ImageView().ReadPatches(false));
    ExpectImageMatchesInstrument({0, 15});
}

TEST_F(LibrarianEndToEndTest, EditSaveReopenAndWriteBack)
{
    // Reads six patches, so slots 0 to 5 hold the instrument's data before the edit.
    SelectRows(ImageView(), {0, 1, 2, 3, 4, 5});
    ASSERT_TRUE(ImageView().ReadPatches(false));
    ExpectImageMatchesInstrument({0, 5});
    CPatchListCtrl& list = ImageView().GetList();
    // Activating the image frame makes it the target of the commands sent to the main frame.
    m_app->GetMainFrame()->MDIActivate(ImageDoc().GetFrame());
    SelectRows(ImageView(), {3});
    // Column 1 edits the name and column 2 the first text, checked later as GetText(0).
    // EndEdit(true) commits what was typed.
    ASSERT_TRUE(list.BeginEdit(3, 1));
    ASSERT_TRUE(UiDriver::TypeText("Warm Pad"));
    ASSERT_TRUE(list.EndEdit(true));
    ASSERT_TRUE(list.BeginEdit(3, 2));
    ASSERT_TRUE(UiDriver::TypeText("for the intro"));
    ASSERT_TRUE(list.EndEdit(true));
    // The name is padded with spaces to 12 characters: "Warm Pad" plus four.
    EXPECT_EQ("Warm Pad    ", Image().At(3).GetName());

    // Rows 3 and 4 into a new file, saved and opened again.
    SelectRows(ImageView(), {3, 4});
    Command(kEditCopy);
    // The new file document's list is empty, so inserting at row 0 leaves it holding just the two
    // copied patches.
    m_app->OnAppCommand(kFileNew);
    ASSERT_EQ(1u, FileDocs().size());
    CFileDoc& file = *FileDocs()[0];
    SelectRows(ViewOf(file), {0});
    Command(kEditInsert);
    const std::string path = m_files.File("pads.q9l");
    ASSERT_TRUE(file.DoSave(path.c_str()));
    const CPatchArray saved = file.GetData().GetCurrent().GetPatches();
    ASSERT_EQ(2u, saved.GetSize());
    EXPECT_EQ("for the intro", saved.At(0).GetText(0));
    // Closing and idling before opening means the reopened document comes from the saved file.
    m_app->CloseDocument(&file);
    Idle();
    ASSERT_TRUE(m_app->OpenFile(path));
    ASSERT_EQ(1u, FileDocs().size());
    EXPECT_TRUE(SamePatches(saved, FileDocs()[0]->GetData().GetCurrent().GetPatches()));
    // Only the first 8 characters are compared, because the list shows the padded name.
    EXPECT_EQ("Warm Pad", ViewOf(*FileDocs()[0]).GetList().GetItemText(0, 1).substr(0, 8));
    // The bytes on disk are also parsed directly, so the file's content is checked apart from what
    // the document shows.
    const CReadResult onDisk = ReadBytes(ReadFileBytes(path));
    EXPECT_TRUE(SamePatches(saved, onDisk.patches));

    // Back to the instrument, block by block in layout order.
    m_app->GetMainFrame()->MDIActivate(ImageDoc().GetFrame());
    SelectRows(ImageView(), {3, 4});
    // Logs are cleared so the accepted data sets are those of this write alone.
    m_instrument.ClearLogs();
    ASSERT_TRUE(ImageView().WritePatches(false));
    ExpectImageMatchesInstrument({3, 4});
    const auto sets = m_instrument.GetAcceptedDataSets();
    // 18 data sets for two patches, 9 each. The first carries the new name in its bytes 11 to 18,
    // so row 3 is sent first.
    ASSERT_EQ(18u, sets.size());
    EXPECT_EQ("Warm Pad", std::string(sets[0].bytes.begin() + 11, sets[0].bytes.begin() + 19));

    // One row's button sends that patch to the temporary patch.
    ImageView().GetList().ScrollItemToTop(0);
    ImageView().PlaceRowButtons();
    ASSERT_GT(ImageView().GetRowButtonCount(), 3u);
    ImageView().GetRowButton(3)->Click();
    EXPECT_TRUE(SamePatches(SingleList(InstrumentPatchOf(m_instrument, -1)), SingleList(Image().At(3))));
    // So does a double click on the row.
    RECT row;
    // Clicks 5 pixels inside the name cell of row 4, so the double click lands on that row.
    ASSERT_TRUE(ImageView().GetList().GetSubItemRect(4, 1, &row));
    ASSERT_TRUE(UiDriver::DoubleClick(ImageView().GetList(), POINT{row.left + 5, row.top + 5}));
    EXPECT_TRUE(SamePatches(SingleList(InstrumentPatchOf(m_instrument, -1)), SingleList(Image().At(4))));
}

TEST_F(LibrarianEndToEndTest, ExportAndImportAStandardMidiFile)
{
    Image() = MakeDistinctImage(9);
    ImageDoc().UpdateAllViews();
    const CPatchArray read = Image();
    // m_smfFile is the name the fixture's file dialog answers with; an empty name stands for a
    // cancelled dialog.
    m_smfFile = m_files.File("all.mid");
    EXPECT_EQ(kTransferDone, ImageView().ExportSmf(true));
    // The export remembers its folder and file name in the profile's SMF section.
    EXPECT_EQ(m_files.Path(), GetProfileString("SMF", "InitialDirectory", ""));
    EXPECT_EQ("all.mid", GetProfileString("SMF", "InitialFileName", ""));

    SelectRows(ImageView(), {0, 1, 2});
    // Rows 0 to 2 are reset to the initial file's patch, so row 1 reads "INIT" until the import
    // restores it.
    Command(kEditInitialize);
    EXPECT_EQ("INIT        ", Image().At(1).GetName());
    EXPECT_EQ(kTransferDone, ImageView().ImportSmf());
    // Every 51st patch is checked: 0, 51, 102, 153, 204 and 255, first to last.
    for (size_t i = 0; i < 256; i += 51)
        EXPECT_TRUE(SamePatches(SingleList(read.At(i)), SingleList(Image().At(i)))) << i;
    Command(kEditUndo);
    EXPECT_EQ("INIT        ", Image().At(1).GetName()) << "the import is one undo step";

    // Confirmed, then the file dialog cancelled: Undo is offered and changes nothing visible.
    m_smfFile.clear();
    EXPECT_EQ(kTransferCancelled, ImageView().ImportSmf());
    EXPECT_TRUE(ImageDoc().GetData().CanUndo(1));

    // Files that are no export, and places that cannot be written.
    m_boxes.clear();
    m_smfFile = m_files.File("not-midi.mid");
    // The file starts like a MIDI file header but holds nothing more. The import fails and leaves
    // row 1 as it was.
    ASSERT_TRUE(WriteFileBytes(m_smfFile, "MThd but not really"));
    EXPECT_EQ(kTransferFailed, ImageView().ImportSmf());
    EXPECT_EQ("INIT        ", Image().At(1).GetName());
    // The folder "missing" is never created, so the export cannot write.
    m_smfFile = m_files.File("missing/all.mid");
    EXPECT_EQ(kTransferFailed, ImageView().ExportSmf(true));
    // One box for each failure, in the order they happened.
    EXPECT_EQ(std::vector<std::string>({"The file could not be loaded.", "The file could not be saved."}), m_boxes);
}

// The imported patch is selected and scrolled into view, wherever the list stood before.
TEST_F(LibrarianEndToEndTest, AnImportSelectsAndShowsTheImportedRow)
{
    Image() = MakeDistinctImage(9);
    ImageDoc().UpdateAllViews();
    CPatchListCtrl& list = ImageView().GetList();
    const struct
    {
        int exported;
        int selectedBefore;
    } cases[] = {{200, 0}, {0, 255}};
    for (const auto& c : cases)
    {
        SelectRows(ImageView(), {c.exported});
        m_smfFile = m_files.File("one-" + std::to_string(c.exported) + ".mid");
        ASSERT_EQ(kTransferDone, ImageView().ExportSmf(false));

        SelectRows(ImageView(), {c.selectedBefore});
        list.EnsureVisible(c.selectedBefore);
        // Precondition: the row being imported is out of view before the import.
        ASSERT_FALSE(c.exported >= list.GetTopIndex() && c.exported < list.GetTopIndex() + list.GetCountPerPage());
        EXPECT_EQ(kTransferDone, ImageView().ImportSmf());
        EXPECT_EQ(std::vector<int>({c.exported}), list.GetSelection()) << c.exported;
        EXPECT_LE(list.GetTopIndex(), c.exported);
        EXPECT_LT(c.exported, list.GetTopIndex() + list.GetCountPerPage());
        EXPECT_EQ(LVIS_FOCUSED, list.GetItemState(c.exported, LVIS_FOCUSED));
    }
}
}

namespace
{
// A write to an instrument that does not answer, or is not a Talvarix, or has no regular tone
// selected stops before anything is sent, with the reason.
TEST_F(LibrarianEndToEndTest, AWriteThatCannotStartSendsNothing)
{
    // The instrument is silent, belongs to the wrong family, or is the right one with its tone
    // type set for a non-regular tone.
    const struct
    {
        CSimulatedInstrument::EIdentity identity;
        bool regularTone;
        const char* message;
    } cases[] = {
        {CSimulatedInstrument::EIdentity::Silent, true, kReadWriteFailed},
        {CSimulatedInstrument::EIdentity::WrongFamily, true, kReadWriteFailed},
        {CSimulatedInstrument::EIdentity::Normal, false, "It appears that a tone other than"},
    };
    for (const auto& c : cases)
    {
        m_boxes.clear();
        m_instrument.ClearLogs();
        m_instrument.SetIdentity(c.identity);
        // Writes the instrument's tone type bytes: 0x57 where the case wants a regular tone, 0x00
        // where it does not.
        m_instrument.Write(kToneType, {static_cast<uint8_t>(c.regularTone ? 0x57 : 0x00), 0x00});
        EXPECT_FALSE(ImageView().WritePatches(true));
        // The check comes before any data set is accepted.
        EXPECT_TRUE(m_instrument.GetAcceptedDataSets().empty());
        EXPECT_TRUE(BoxShown(c.message)) << (m_boxes.empty() ? "no message" : m_boxes[0]);
    }
}
}

namespace
{
// A patch holding a byte of 80h or more (kept as a hand-edited file held it) stops every way out
// before anything goes: no warning, no request to the instrument, no file, and one message that
// names the patch.
TEST_F(LibrarianEndToEndTest, APatchHoldingAnUnsendableByteStopsEveryWayOut)
{
    Image() = MakeDistinctImage(9);
    // Byte 0xE9, which is 80h or more, goes fourth in the name given to row 5.
    const std::vector<uint8_t> name = {'C', 'a', 'f', 0xE9, ' ', 'P', 'a', 'd', ' ', ' ', ' ', ' '};
    // The name goes into the first 12 bytes of block 0 of part 0, where GetName reads it for the
    // expected message.
    std::copy(name.begin(), name.end(), Image().At(5).GetParts()[0][0].begin());
    // Row 7 also holds such a byte, yet the single message names only row 5's patch.
    Image().At(7).GetParts()[5][2][40] = 0xFF;   // a TONE parameter of a later patch
    ImageDoc().UpdateAllViews();
    const std::string named = "Patch 1-6 \"Caf\xE9 Pad\" holds a byte of 80h or more";
    const struct
    {
        const char* way;
        std::function<bool(CImageView&)> run;
    } ways[] = {
        {"Write Selected", [](CImageView& view) { return view.WritePatches(false); }},
        {"Write All", [](CImageView& view) { return view.WritePatches(true); }},
        {"Export SMF Selected", [](CImageView& view) { return view.ExportSmf(false) == kTransferDone; }},
        {"Export SMF All", [](CImageView& view) { return view.ExportSmf(true) == kTransferDone; }},
        {"row button", [](CImageView& view) { return view.SendToTemporary(5); }},
    };
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.way);
        // Row 2 is clean, yet it is not sent either: one bad patch in the selection stops them
        // all.
        SelectRows(ImageView(), {2, 5, 7});
        m_boxes.clear();
        m_warnings.clear();
        m_instrument.ClearLogs();
        // The dialog would answer with this file, so its absence afterwards shows that nothing was
        // written.
        m_smfFile = m_files.File("patches.mid");
        EXPECT_FALSE(way.run(ImageView()));
        // Nothing at all reached the instrument, not even a request.
        EXPECT_TRUE(m_instrument.GetReceived().empty());
        EXPECT_FALSE(std::filesystem::exists(m_smfFile));
        EXPECT_TRUE(m_warnings.empty());
        ASSERT_EQ(1u, m_boxes.size());
        EXPECT_EQ(named, m_boxes[0].substr(0, named.size()));
    }

    // The patches without such bytes still go.
    SelectRows(ImageView(), {2, 3});
    m_boxes.clear();
    EXPECT_TRUE(ImageView().WritePatches(false));
    EXPECT_EQ(kTransferDone, ImageView().ExportSmf(false));
    EXPECT_TRUE(m_boxes.empty());
    ExpectImageMatchesInstrument({2, 3});
}
}

namespace
{
// The transfer's own progress window, with a person who switches to another program while it
// shows and then comes back to the main window before the transfer ends.
class CSwitchingAwayProgress : public GT::IProgress
{
public:
    // Keeps the main window so it can be activated later. Every progress call goes to the shared
    // CProgressBarB instance.
    explicit CSwitchingAwayProgress(CWnd& main) : m_main(main) {}
    void Begin() override { Window().Begin(); }
    void End() override { Window().End(); }
    void SetRange(int32_t value) override { Window().SetRange(value); }
    int32_t GetRange() const override { return Window().GetRange(); }
    void SetPos(int32_t value) override { Window().SetPos(value); }
    int32_t GetPos() const override { return Window().GetPos(); }
    void SetTitle(const std::string& title) override { Window().SetTitle(title); }
    void SetCancelable(bool value) override { Window().SetCancelable(value); }
    bool IsCanceled() override { return Window().IsCanceled(); }
    void SetMessage(const std::string& message) override
    {
        Window().SetMessage(message);
        // On the 20th message, during the transfer, the application is deactivated and the main
        // window activated again. This happens only once.
        if (++m_messages == 20)
        {
            UiDriver::DeactivateApplication();
            m_main.SetActiveWindow();
        }
    }

private:
    static GT::IProgress& Window() { return CProgressBarB::GetInstance(); }
    CWnd& m_main;
    int m_messages = 0;
};

TEST_F(LibrarianEndToEndTest, ComingBackDuringReadAllKeepsTheActiveWindow)
{
    CMainFrame& main = *m_app->GetMainFrame();
    main.SetActiveWindow();
    Idle();
    // Precondition: the image frame is the active MDI child before the read.
    ASSERT_EQ(ImageDoc().GetFrame(), main.MDIGetActive());
    CSwitchingAwayProgress progress(main);
    // Installs the switching progress on the reader, so ReadPatches reports to it.
    CLibrarianData::GetInstance().GetReader()->SetProgress(&progress);
    ASSERT_TRUE(ImageView().ReadPatches(true));
    Idle();
    EXPECT_EQ(ImageDoc().GetFrame(), main.MDIGetActive());
    EXPECT_EQ("Talvarix Librarian - Main", main.GetWindowText());
    // Asks the main frame for Read All's state, as the tool bar does.
    CCmdUI readAll(kReadAll);
    main.UpdateCommandUI(&readAll);
    EXPECT_TRUE(readAll.m_enabled) << "the tool bar's Read All is there to use";
}
}
