// The librarian's MIDI set-up dialog through the application: one device ID for every port.
#include "librarian/app/LibrarianCommands.h"
#include "librarian/app/LibrarianDialogs.h"
#include "midi/framework/CVeyMidi.h"
#include "midi/framework/CVeyMidiPortLists.h"
#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "platform/Profile.h"
#include "platform/UiDriver.h"
#include "tests/librarian/app/LibrarianAppFixture.h"
#include "tests/librarian/gp/GpTestSupport.h"

#include <filesystem>

using namespace LibrarianCommands;

namespace
{
// Fixture that opens the MIDI set-up dialog through the application and reads the device IDs back
// twice: as the ports hold them in memory, and as the profile stores them.
class LibrarianMidiSetupTest : public CLibrarianAppTest
{
protected:
    // Walks the top-level windows and returns the first visible dialog built from the MIDI set-up
    // template, or null if none is showing; callers assert on null before touching controls.
    static CDialog* OpenSetupDialog()
    {
        for (CWnd* window : CWnd::GetTopLevelWindows())
            if (auto* dialog = dynamic_cast<CDialog*>(window))
                if (dialog->GetTemplateId() == LibrarianIds::kMidiSetupDialog && dialog->IsWindowVisible())
                    return dialog;
        return nullptr;
    }
    // The device IDs of the two inputs and the two outputs.
    static std::vector<int> PortIds()
    {
        std::vector<int> ids;
        // Inputs first, then outputs, so the vector lines up with the order of StoredIds and with
        // the expected lists below.
        for (size_t k = 0; k < CVeyMidiInputs::GetInstance().size(); ++k)
            ids.push_back(CVeyMidiInputs::GetInstance()[k].GetDeviceId());
        for (size_t k = 0; k < CVeyMidiOutputs::GetInstance().size(); ++k)
            ids.push_back(CVeyMidiOutputs::GetInstance()[k].GetDeviceId());
        return ids;
    }
    static std::vector<int> StoredIds()
    {
        std::vector<int> ids;
        // Each entry defaults to -1, so an entry the dialog never wrote shows up as -1 rather than
        // matching an expected ID.
        for (const char* entry : {"MIDIInVantorMessageDeviceId0", "MIDIInVantorMessageDeviceId1",
                                  "MIDIOutVantorMessageDeviceId0", "MIDIOutVantorMessageDeviceId1"})
            ids.push_back(GetProfileInt("MIDIConnection", entry, -1));
        return ids;
    }
};

TEST_F(LibrarianMidiSetupTest, OneDeviceIdBoxGivesEveryPortTheSameId)
{
    ASSERT_TRUE(Start());
    std::string shownBefore;
    bool ownBoxes = true;
    // The actions are queued before the set-up command is sent, so they run while the dialog that
    // command opens is showing; the end request after them lets the command return.
    GpTest::CPostedActions actions;
    actions.Post([&] {
        CDialog* dialog = OpenSetupDialog();
        ASSERT_NE(nullptr, dialog);
        shownBefore = dialog->GetDlgItemText(LibrarianIds::kMidiDeviceId);
        // The rows of the earlier layout had a box each.
        ownBoxes = false;
        // If any of these control IDs still exists, ownBoxes becomes true and the expectation
        // below fails.
        for (UINT id : {4102u, 4113u, 4105u, 4114u})
            ownBoxes = ownBoxes || dialog->GetDlgItem(id) != nullptr;
        // Picks entry 3 of the single device ID list; the checks after the command expect 0x13 on
        // every port and in every stored entry.
        EXPECT_TRUE(UiDriver::ClickComboDropDown(*dialog->GetDlgItem(LibrarianIds::kMidiDeviceId), 3));
        static_cast<CButton*>(dialog->GetDlgItem(IDOK))->Click();
    });
    actions.PostEndEverything();
    m_app->OnAppCommand(kSetUpMidi);
    EXPECT_EQ("17", shownBefore);
    EXPECT_FALSE(ownBoxes);
    EXPECT_EQ((std::vector<int>{0x13, 0x13, 0x13, 0x13}), PortIds()) << "\"20\" is device ID 13h";
    EXPECT_EQ((std::vector<int>{0x13, 0x13, 0x13, 0x13}), StoredIds());
}

// Settings from a version with a device ID per port: every port takes the first output's, which
// the dialog then shows, so OK without a change keeps the instrument's ID.
TEST_F(LibrarianMidiSetupTest, PerPortIdsOfEarlierSettingsBecomeTheInstrumentsOne)
{
    // The stored IDs disagree on purpose: input 1 holds 0x10 and output 1 holds 0x1F, yet all four
    // ports come up as 0x11.
    WriteProfileInt("MIDIConnection", "MIDIInVantorMessageDeviceId0", 0x11);
    WriteProfileInt("MIDIConnection", "MIDIOutVantorMessageDeviceId0", 0x11);
    WriteProfileInt("MIDIConnection", "MIDIInVantorMessageDeviceId1", 0x10);
    WriteProfileInt("MIDIConnection", "MIDIOutVantorMessageDeviceId1", 0x1F);
    ASSERT_TRUE(Start());
    EXPECT_EQ((std::vector<int>{0x11, 0x11, 0x11, 0x11}), PortIds());

    std::string shown;
    GpTest::CPostedActions actions;
    actions.Post([&] {
        CDialog* dialog = OpenSetupDialog();
        ASSERT_NE(nullptr, dialog);
        shown = dialog->GetDlgItemText(LibrarianIds::kMidiDeviceId);
        static_cast<CButton*>(dialog->GetDlgItem(IDOK))->Click();
    });
    actions.PostEndEverything();
    m_app->OnAppCommand(kSetUpMidi);
    // The box shows 0x11 (17) as "18", the same offset as "20" for 0x13 in the test above, so OK
    // with no change stores 0x11 again.
    EXPECT_EQ("18", shown);
    EXPECT_EQ((std::vector<int>{0x11, 0x11, 0x11, 0x11}), StoredIds());
}

// A chosen port that is gone shows whole, " (Unconnected)" (" (未接続)") and all, beside the list's
// arrow: the lists take a JACK bridge's long port name in either language.
class LibrarianMidiSetupLookTest : public LibrarianMidiSetupTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(LibrarianMidiSetupLookTest, AMissingPortsNameShowsWhole)
{
    // A long bridge port name that no machine running the test provides, so the dialog must show
    // it as missing with the suffix.
    const std::string port = "JACK: a2j:Talvarix USB MIDI [20] (playback): Talvarix USB MIDI In";
    const std::string suffix = std::string(GetParam()) == "English" ? " (Unconnected)" : " (未接続)";
    WriteProfileString("MIDIConnection", "MIDIOutDevice1", port);
    m_app->SetLanguage(GetParam());
    ASSERT_TRUE(Start());
    std::string shown;
    GpTest::CPostedActions actions;
    actions.Post([&] {
        CDialog* dialog = OpenSetupDialog();
        ASSERT_NE(nullptr, dialog);
        // Control 4112 is the list whose text is compared with the port name and suffix after the
        // command returns.
        shown = dialog->GetDlgItemText(4112);
        for (UINT list : {4101u, 4111u, 4104u, 4112u})
        {
            CWnd* combo = dialog->GetDlgItem(list);
            ASSERT_NE(nullptr, combo) << list;
            CRect client;
            combo->GetClientRect(&client);
            CClientDC dc(combo);
            dc.SelectObject(GetDefaultGuiFont());
            // Each list must fit the whole name and suffix in the default GUI font, with 24 pixels
            // to spare for the drop-down arrow.
            EXPECT_LE(dc.GetTextExtent(port + suffix).cx + 24, client.Width()) << list;
        }
        std::filesystem::create_directories("screenshots");
        EXPECT_TRUE(UiDriver::SaveWindowPicture(*dialog, std::string("screenshots/librarian-midi-set-up-") + GetParam() + ".png"));
        // Cancel, so the dialog stores nothing back into the profile.
        static_cast<CButton*>(dialog->GetDlgItem(IDCANCEL))->Click();
    });
    actions.PostEndEverything();
    m_app->OnAppCommand(kSetUpMidi);
    EXPECT_EQ(port + suffix, shown);
}

// Runs the look test once per interface language; the parameter picks both the language set on the
// application and the suffix to expect.
INSTANTIATE_TEST_SUITE_P(Languages, LibrarianMidiSetupLookTest, ::testing::Values("English", "Japanese"));
}
