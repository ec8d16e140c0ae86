// Pictures of the librarian as the user sees it, for a person to judge: the main frame with the
// image and a librarian file side by side, a name being edited, and the transfer progress window.
#include "librarian/app/LibrarianCommands.h"
#include "librarian/app/LibrarianDialogs.h"
#include "librarian/app/LibrarianFrames.h"
#include "librarian/app/TransferProgress.h"
#include "midi/framework/CVeyMidiPortLists.h"
#include "midi/framework/CVeyMidiSetup.h"
#include "platform/UiDriver.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "tests/librarian/gp/GpTestSupport.h"
#include "tests/librarian/app/LibrarianAppFixture.h"
#include "tests/support/ScopedLocale.h"
#include "toolkit/gt/IndexedStringTable.h"
#include "toolkit/progress/CProgressBarB.h"

#include <sys/stat.h>

#include <algorithm>

namespace
{
std::string ScreenshotPath(const std::string& name)
{
    // The mkdir result is ignored, so a folder left by an earlier run is fine; the path is
    // relative to the working directory.
    mkdir("screenshots", 0755);
    return "screenshots/" + name;
}

// Twelve names; the tests index them with i % 12 or with i below 12.
const char* const kNames[] = {"Warm Pad", "Glass Bells", "Fat Brass", "Soft Strings", "Dyno EP",  "Rez Sweep",
                              "Bass Drop", "Choir Aahs", "Saw Lead",  "Kalimba",      "Tape Flute", "Sub Bass"};

// Adds no members; the tests use the base fixture's Start, Image, ImageDoc, m_app, m_boxes and
// helpers.
class LibrarianLookTest : public CLibrarianAppTest
{
};

TEST_F(LibrarianLookTest, MainFrameWithImageAndFileWhileANameIsEdited)
{
    CPatchArray initial;
    initial.Add(std::make_unique<CPatch>(MakeLayoutPatch("INIT PATCH")));
    // The one-patch initial file is written before Start so the application starts from it.
    WriteInitialFile(initial);
    ASSERT_TRUE(Start());
    // Every image patch gets a name from the twelve in turn, and patches 0, 5, 10 and so on also
    // get text 0.
    for (size_t i = 0; i < Image().GetSize(); ++i)
    {
        Image().At(i).SetName(kNames[i % 12]);
        if (i % 5 == 0)
            Image().At(i).SetText(0, "from the factory set");
    }
    // The patches were changed directly, so the views are told to refresh.
    ImageDoc().UpdateAllViews();
    m_app->OnAppCommand(LibrarianCommands::kFileNew);
    ASSERT_EQ(1u, FileDocs().size());
    CFileDoc& file = *FileDocs()[0];
    CPatchArray& patches = file.GetData().GetCurrent().GetPatches();
    // The file gets image patches 0, 3, 6, 9, 12 and 15, with text 1 set to "studio" for even i
    // and "live set" for odd i.
    for (size_t i = 0; i < 6; ++i)
    {
        patches.Add(Image()[i * 3].Clone());
        patches.At(i).SetText(1, i % 2 ? "live set" : "studio");
    }
    file.SetModifiedFlag(TRUE);
    file.UpdateAllViews();
    CMainFrame& frame = *m_app->GetMainFrame();
    // A fixed frame size and a vertical tile give every run the same layout for the picture.
    frame.MoveWindow(CRect(0, 0, 1100, 560));
    frame.MDITile(ID_WINDOW_TILE_VERT);
    Idle();
    CPatchListCtrl& list = ViewOf(file).GetList();
    SelectRows(ViewOf(file), {2});
    // Row 2, column 1 is the name column, as the header list in a later test shows.
    ASSERT_TRUE(list.BeginEdit(2, 1));
    ASSERT_TRUE(UiDriver::TypeText("Fat Brass 2"));
    Idle();
    // The picture is taken while the editor is still open, before EndEdit commits the text.
    EXPECT_TRUE(UiDriver::SaveWindowPicture(frame, ScreenshotPath("librarian-main.png")));
    EXPECT_TRUE(list.EndEdit(true));
    // The stored name is padded to twelve characters: "Fat Brass 2" has eleven, so one space
    // follows.
    EXPECT_EQ("Fat Brass 2 ", patches.At(2).GetName());
}

TEST_F(LibrarianLookTest, TransferProgressWindow)
{
    ASSERT_TRUE(Start());
    CProgressBarB& window = CProgressBarB::GetWindow();
    {
        // Progress is set up for 256 patches, then 100 steps and a block label put the bar
        // part-way with text showing.
        CTransferProgress progress(&CProgressBarB::GetInstance(), 256);
        for (int i = 0; i < 100; ++i)
            progress.StepPatch();
        ASSERT_TRUE(progress.BeginBlock("User Patch 4-5: TONE 3"));
        Idle();
        EXPECT_TRUE(UiDriver::SaveWindowPicture(window, ScreenshotPath("librarian-progress.png")));
    }
    // Once the progress object has left its scope the shared window must be hidden.
    EXPECT_FALSE(window.IsShown());
}

// The progress window's one button speaks the language of the user's locale, as the programs do.
TEST(TransferProgressWindowLanguage, TheCancelButtonFollowsTheLocale)
{
    // Each case pairs a locale with the Cancel text it should give; the "C" locale expects the
    // English text.
    const struct
    {
        const char* locale;
        const char* cancel;
    } cases[] = {{"ja_JP.UTF-8", "キャンセル"}, {"en_US.UTF-8", "Cancel"}, {"C", "Cancel"}};
    for (const auto& c : cases)
    {
        const CScopedLocale locale(c.locale);
        // The template is registered inside each locale scope, and the lookup that follows checks
        // that locale's text.
        CProgressBarB::RegisterTemplate();
        const CDialogTemplate* progress = FindDialogTemplate(IDD_PROGRESS);
        ASSERT_NE(nullptr, progress);
        const auto cancel = std::find_if(progress->items.begin(), progress->items.end(),
                                         [](const CDialogItemTemplate& item) { return item.id == IDCANCEL; });
        ASSERT_NE(progress->items.end(), cancel);
        EXPECT_EQ(c.cancel, cancel->text) << c.locale;
    }
}
}

namespace
{
TEST_F(LibrarianLookTest, WarningBeforeAWrite)
{
    ASSERT_TRUE(Start());
    // With no answer hook, Confirm has to show the real dialog, which the posted action
    // photographs and cancels.
    CMidiWarningDlg::SetAnswerHook(nullptr);
    GpTest::CPostedActions actions;
    actions.Post([] {
        // Every top-level window is searched for the warning dialog by its template id, and only
        // that dialog is pictured and cancelled.
        for (CWnd* window : CWnd::GetTopLevelWindows())
            if (auto* dialog = dynamic_cast<CDialog*>(window);
                dialog && dialog->GetTemplateId() == LibrarianIds::kWarningDialog)
            {
                EXPECT_TRUE(UiDriver::SaveWindowPicture(*dialog, ScreenshotPath("librarian-warning.png")));
                if (auto* button = dynamic_cast<CButton*>(dialog->GetDlgItem(IDCANCEL)))
                    button->Click();
            }
    });
    actions.PostEndEverything();
    // Cancelling the dialog makes Confirm return false.
    EXPECT_FALSE(CMidiWarningDlg::Confirm(CMidiWarningDlg::kWriteUser, m_app->GetMainFrame()));
}
}

// Under a Japanese locale: the Japanese menus, message 2 in Japanese when the instrument does not
// answer, and list cells in UTF-8 (memos in Japanese, a name from a file with a byte outside ASCII
// shown as its Latin-1 character).
TEST_F(LibrarianLookTest, UnderAJapaneseLocaleTheMenusMessagesAndListsAreJapanese)
{
    const CScopedLocale japanese("ja_JP.UTF-8");
    CPatchArray initial;
    initial.Add(std::make_unique<CPatch>(MakeLayoutPatch("INIT PATCH")));
    WriteInitialFile(initial);
    ASSERT_TRUE(Start());
    CMainFrame& frame = *m_app->GetMainFrame();
    // The six menu bar titles are compared in order, each with its access key.
    EXPECT_EQ(UiDriver::DescribeMenuBar(frame),
              (std::vector<std::string>{"ファイル(&F)", "編集(&E)", "MIDI(&M)", "設定(&S)", "ウィンドウ(&W)", "ヘルプ(&H)"}));
    // The image window's system menu too, before any dialog of the toolkit's has been opened.
    ASSERT_TRUE(UiDriver::OpenSystemMenu(*ImageDoc().GetFrame()));
    const std::vector<std::string> systemMenu = UiDriver::DescribePopupMenu();
    UiDriver::ClosePopupMenus();
    // Only the presence of the close entry is checked, so other entries of the system menu may
    // vary.
    EXPECT_NE(std::find(systemMenu.begin(), systemMenu.end(), "~閉じる(&C)"), systemMenu.end())
        << ::testing::PrintToString(systemMenu);

    for (size_t i = 0; i < 12; ++i)
    {
        Image().At(i).SetName(kNames[i]);
        Image().At(i).SetText(0, i % 2 ? "ライブ用" : "スタジオ");
    }
    // "Caf\xE9 Pad" as an old file or the instrument may hold it: the byte stays in the name.
    auto& common = Image().At(1).GetParts()[CPatch::kCommon][0];
    // Twelve bytes, 3 + 1 + 4 + 4, are written straight into the common block, bypassing SetName,
    // so the byte outside ASCII stays in the stored name.
    const std::string stray = "Caf\xE9 Pad    ";
    for (size_t i = 0; i < stray.size(); ++i)
        common[i] = static_cast<uint8_t>(stray[i]);
    ImageDoc().UpdateAllViews();
    // Column 1 of row 1 is compared with the stored name.
    EXPECT_EQ(stray, ImageView().GetList().GetItemText(1, 1));
    frame.MoveWindow(CRect(0, 0, 900, 520));
    Idle();
    // Menu index 2 is the third title on the bar, the MIDI menu.
    ASSERT_TRUE(UiDriver::OpenMenuBarMenu(frame, 2));
    EXPECT_EQ(UiDriver::DescribePopupMenu(),
              (std::vector<std::string>{"すべてのデータを読み込む(&R)", "~選択したデータを読み込む(&S)", "-",
                                        "すべてのデータを書き込む(&W)", "~選択したデータを書き込む(&E)"}));
    // The idle text stays through the idle pass and an open menu.
    EXPECT_EQ("レディ", frame.GetBars().GetStatusText());
    CRect outer;
    frame.GetWindowRect(&outer);
    // The screen picture covers the frame's outer rectangle and is taken while the menu is still
    // open.
    EXPECT_TRUE(UiDriver::SaveScreenPicture(ScreenshotPath("librarian-japanese.png"), outer));
    UiDriver::ClosePopupMenus();

    // A silent instrument makes the read fail; m_boxes is cleared first so only this read's boxes
    // are searched.
    m_instrument.SetIdentity(CSimulatedInstrument::EIdentity::Silent);
    m_boxes.clear();
    EXPECT_FALSE(ImageView().ReadPatches(true));
    const std::string readWriteFailed =
        "データを読み込み／書き込みできませんでした。\n「ヘルプ － Talvarix Librarianの使いかた」を選択し、"
        "『7. 「データを読み込み／書き込みできませんでした」と表示された場合』をご覧ください。";
    EXPECT_NE(std::find(m_boxes.begin(), m_boxes.end(), readWriteFailed), m_boxes.end())
        << ::testing::PrintToString(m_boxes);

    // The file dialog's title, before the folder.
    std::string caption;
    GpTest::CPostedActions dialogActions;
    // The posted action reads the caption and closes the file dialog with false, so nothing is
    // opened.
    dialogActions.Post([&caption] {
        caption = UiDriver::GetFileDialogCaption();
        UiDriver::FinishFileDialog("", false);
    });
    dialogActions.PostEndEverything();
    frame.SendMessage(WM_COMMAND, LibrarianCommands::kFileOpen);
    Idle();
    // rfind with position 0 returns 0 only when the caption starts with the given text.
    EXPECT_EQ(0u, caption.rfind("開く - ", 0)) << caption;
    // The toolkit's font dialog speaks Japanese too.
    dialogActions.Post([&caption] {
        caption = UiDriver::GetFontDialogCaption();
        UiDriver::FinishFontDialog("", 0, 0, false, false);
    });
    dialogActions.PostEndEverything();
    frame.SendMessage(WM_COMMAND, LibrarianCommands::kSetUpFont);
    Idle();
    EXPECT_EQ("フォントの選択", caption);
    // The message table's set is put back to English explicitly before the test ends.
    GetMessageTable().SelectSet(GT::CIndexedStringTable::kEnglishSet);
}

// Under a Japanese locale no text the librarian puts on its windows stays English: the bars'
// entries, the image's title, a new file's name and its list's last row, the list headers, the
// question before a modified file closes and the device lists' "no device" and missing device.
TEST_F(LibrarianLookTest, UnderAJapaneseLocaleNoWindowTextStaysEnglish)
{
    const CScopedLocale japanese("ja_JP.UTF-8");
    ASSERT_TRUE(Start());
    CMainFrame& frame = *m_app->GetMainFrame();
    // Menu index 3 is the fourth title on the bar, the settings menu, whose entries are checked
    // below.
    ASSERT_TRUE(UiDriver::OpenMenuBarMenu(frame, 3));
    const std::vector<std::string> setup = UiDriver::DescribePopupMenu();
    UiDriver::ClosePopupMenus();

    m_app->OnAppCommand(LibrarianCommands::kFileNew);
    ASSERT_EQ(1u, FileDocs().size());
    CFileDoc& file = *FileDocs()[0];
    const std::string fileTitle = file.GetTitle();
    CListCtrl& fileList = ViewOf(file).GetList();
    // Column 0 of the file list's last row holds the end marker checked below.
    const std::string lastRow = fileList.GetItemText(fileList.GetItemCount() - 1, 0);
    CListCtrl& list = ImageView().GetList();
    std::string headers;
    // Headers are joined with "|" so all columns are compared as one string.
    for (int i = 0; i < list.GetColumnCount(); ++i)
    {
        LVCOLUMNA column;
        list.GetColumn(i, column);
        headers += (i ? "|" : "") + column.text;
    }
    file.SetModifiedFlag(TRUE);
    // The save answer is preset and m_boxes cleared, so the last box after WM_CLOSE is the close
    // question.
    m_saveAnswer = 0;
    m_boxes.clear();
    file.GetFrame()->SendMessage(WM_CLOSE);
    Idle();

    std::vector<std::string> noDevice;
    std::vector<std::string> missingDevice;
    // Output 1 is attached to a device name that is not present, so the dialog lists it as a
    // missing device.
    CVeyMidiSetup::GetInstance().AttachOutput(CVeyMidiOutputs::GetInstance()[1], "Gone Box");
    GpTest::CPostedActions actions;
    actions.Post([&noDevice, &missingDevice] {
        for (CWnd* window : CWnd::GetTopLevelWindows())
            if (auto* dialog = dynamic_cast<CDialog*>(window);
                dialog && dialog->GetTemplateId() == LibrarianIds::kMidiSetupDialog)
            {
                for (UINT id : {4101u, 4111u, 4104u, 4112u})
                    if (auto* combo = dynamic_cast<CComboBox*>(dialog->GetDlgItem(id)))
                        for (int i = 0; i < combo->GetCount(); ++i)
                        {
                            const std::string entry = combo->GetLBText(i);
                            // Entries starting with "(" are taken as the no-device entry and those
                            // starting with "Gone Box" as the missing device; the four expected
                            // no-device entries mean one per combo.
                            if (entry.find("(") == 0)
                                noDevice.push_back(entry);
                            else if (entry.find("Gone Box") == 0)
                                missingDevice.push_back(entry);
                        }
                // Ending the dialog lets OnAppCommand below return.
                dialog->EndDialog(IDCANCEL);
            }
    });
    actions.PostEndEverything();
    m_app->OnAppCommand(LibrarianCommands::kSetUpMidi);

    // Each label, shown text and expected text are gathered first, so one run reports every
    // mismatch with its label.
    const struct
    {
        const char* what;
        std::string shown;
        std::string expected;
    } cases[] = {
        {"Setup menu", ::testing::PrintToString(setup),
         ::testing::PrintToString(std::vector<std::string>{"MIDI 機器の設定(&M)...", "フォントの設定(&F)...",
                                                           "グリッドの設定(&G)...", "-", "*ツール バー(&T)",
                                                           "*ステータス バー(&S)"})},
        {"image document", ImageDoc().GetTitle(), "メイン"},
        {"image window", ImageDoc().GetFrame()->GetWindowText(), "メイン"},
        {"new file", fileTitle, "無題1"},
        {"file list's last row", lastRow, "末尾"},
        {"list headers", headers, "番号|パッチ名|メモ1|メモ2|メモ3|メモ4"},
        {"closing a modified file", m_boxes.empty() ? "" : m_boxes.back(), fileTitle + " への変更を保存しますか?"},
        {"no device", ::testing::PrintToString(noDevice),
         ::testing::PrintToString(std::vector<std::string>(4, "(なし)"))},
        {"missing device", ::testing::PrintToString(missingDevice),
         ::testing::PrintToString(std::vector<std::string>{"Gone Box (未接続)"})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.shown) << c.what;
    GetMessageTable().SelectSet(GT::CIndexedStringTable::kEnglishSet);
}
