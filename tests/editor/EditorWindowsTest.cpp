// The editor's small windows and records: script location, progress window and splash window.
#include "editor/CScriptLocation.h"
#include "editor/CSplashWindow.h"
#include "editor/CViewUpdateProgress.h"
#include "editor/EditorNames.h"
#include "editor/EditorResources.h"
#include "editor/EditorTextWindows.h"
#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "platform/Messages.h"
#include "platform/UiDriver.h"
#include "platform/Wnd.h"
#include "tests/support/BuildTree.h"
#include "tests/support/TempDir.h"
#include "tests/support/VirtualClock.h"
#include "toolkit/progress/CProgressBarB.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

// The location is one shared object, so the test saves the full path first and puts it back at the
// end, leaving later tests with the location they expect.
TEST(ScriptLocation, FolderAndFileNameChangeIndependently)
{
    CScriptLocation& location = CScriptLocation::GetInstance();
    const std::string saved = location.GetPath();
    // The folder is set with its trailing slash and the path is folder plus file name joined as
    // is, giving "/opt/q9/Script/Q9EE/Script.xml".
    location.SetFolder("/opt/q9/Script/Q9EE/");
    location.SetFileName("Script.xml");
    EXPECT_EQ(location.GetPath(), "/opt/q9/Script/Q9EE/Script.xml");
    EXPECT_EQ(location.GetFolder(), "/opt/q9/Script/Q9EE/");
    EXPECT_EQ(location.GetFileName(), "Script.xml");
    location.SetFolder("/tmp/other/");
    EXPECT_EQ(location.GetPath(), "/tmp/other/Script.xml");
    location.SetFileName("Test.xml");
    EXPECT_EQ(location.GetPath(), "/tmp/other/Test.xml");
    // A script that does not exist cannot be read.
    EXPECT_FALSE(location.Read());
    // The saved path is split at its last '/', with the slash kept on the folder: "/a/b/S.xml"
    // gives "/a/b/" and "S.xml". With no '/', rfind returns npos, npos + 1 wraps to 0, and the
    // result is an empty folder with the whole string as the file name.
    location.SetFolder(saved.substr(0, saved.rfind('/') + 1));
    location.SetFileName(saved.substr(saved.rfind('/') + 1));
}

namespace
{
// The owner is shown and made active in SetUp because the tests check that it is disabled while
// the progress window shows. The progress window is process-wide, so TearDown ends it if a failed
// assertion left it open and then pumps the messages from the owner's destruction.
class ProgressWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_owner.CreateEx(0, "owner", WS_CAPTION, CRect(10, 10, 200, 100), nullptr));
        m_owner.ShowWindow(SW_SHOW);
        m_owner.SetActiveWindow();
    }
    void TearDown() override
    {
        if (m_window.IsShown())
            m_window.End();
        m_owner.DestroyWindow();
        PumpAllMessages();
    }

    CWnd m_owner;
    // This is the same object that GetInstance hands out as a GT::IProgress, as the first test
    // checks.
    CProgressBarB& m_window = CProgressBarB::GetWindow();
};

// Counts the WM_USER messages it receives and passes every message on to the base class, so the
// tests can see when a posted message is actually delivered.
class CPostedMessageWindow : public CWnd
{
public:
    int received = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_USER)
            ++received;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};
}

TEST_F(ProgressWindowTest, OneProcessWideWindowBehindTheProgressInterface)
{
    // The interface reference and the window reference must be one object, or the checks on
    // m_window would not reflect calls made through the interface.
    EXPECT_EQ(&CProgressBarB::GetInstance(), static_cast<GT::IProgress*>(&m_window));
    GT::IProgress& progress = CProgressBarB::GetInstance();
    progress.SetTitle("Transfer");
    progress.SetMessage("Now, getting data.");
    progress.SetRange(4);
    progress.Begin();
    ASSERT_TRUE(m_window.IsShown());
    EXPECT_EQ(m_window.GetTemplateId(), IDD_PROGRESS);
    EXPECT_EQ(m_window.GetDlgItemText(IDC_PROGRESS_MESSAGE), "Now, getting data.");
    EXPECT_EQ(m_window.GetWindowText(), "Transfer");
    auto* bar = dynamic_cast<CProgressCtrl*>(m_window.GetDlgItem(IDC_PROGRESS_BAR));
    ASSERT_NE(bar, nullptr);
    progress.Step();
    progress.Step();
    // Each Step moves the position by one from 0, so two steps give 2.
    EXPECT_EQ(progress.GetPos(), 2);
    EXPECT_FALSE(m_owner.IsWindowEnabled()) << "the owner is disabled while the window shows";
    progress.End();
    EXPECT_FALSE(m_window.IsShown());
    EXPECT_TRUE(m_owner.IsWindowEnabled());
    // The same object serves the next transfer.
    progress.Begin();
    EXPECT_TRUE(m_window.IsShown());
    // Begin starts again from 0 even though the last run ended at 2.
    EXPECT_EQ(progress.GetPos(), 0);
    progress.End();
}

// A message posted to another window during the operation is not delivered while SetPos and
// SetMessage run. It arrives only after End and a full pump, so the count goes from 0 to 1.
TEST_F(ProgressWindowTest, MidiDeliveriesWaitWhileTheWindowPumps)
{
    CPostedMessageWindow target;
    ASSERT_TRUE(target.CreateMessageWindow());
    GT::IProgress& progress = CProgressBarB::GetInstance();
    progress.SetRange(10);
    progress.Begin();
    target.PostMessage(WM_USER, 0, 0);
    progress.SetPos(5);
    progress.SetMessage("Now, synchronizing data.");
    EXPECT_FALSE(progress.IsCanceled());
    EXPECT_EQ(target.received, 0);
    progress.End();
    PumpAllMessages();
    EXPECT_EQ(target.received, 1);
    target.DestroyWindow();
}

// Both settings are run on the one shared window. The Cancel button exists either way but is
// visible only when cancelable, and a click registers as canceled only then. The setting is put
// back to false at the end so later tests start from the default.
TEST_F(ProgressWindowTest, CancelCountsOnlyWhenCancelable)
{
    GT::IProgress& progress = CProgressBarB::GetInstance();
    for (const bool cancelable : {false, true})
    {
        SCOPED_TRACE(cancelable ? "cancelable" : "not cancelable");
        progress.SetCancelable(cancelable);
        progress.Begin();
        CWnd* cancel = m_window.GetDlgItem(IDCANCEL);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->IsWindowVisible() != FALSE, cancelable);
        m_window.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        EXPECT_EQ(progress.IsCanceled(), cancelable);
        EXPECT_TRUE(m_window.IsShown()) << "Cancel leaves the window to the operation";
        progress.End();
    }
    progress.SetCancelable(false);
}

// The view-update interface drives the same progress window, so one Step is seen both through
// update and through m_window as position 1.
TEST_F(ProgressWindowTest, LongViewRefreshReportsToTheProgressWindow)
{
    IVeyUpdateProgress& update = CViewUpdateProgress::GetInstance();
    update.SetRange(3);
    update.SetMessage("Updating.");
    update.Begin();
    ASSERT_TRUE(m_window.IsShown());
    EXPECT_EQ(m_window.GetDlgItemText(IDC_PROGRESS_MESSAGE), "Updating.");
    update.Step();
    EXPECT_EQ(update.GetPos(), 1);
    EXPECT_EQ(m_window.GetPos(), 1);
    update.End();
    EXPECT_FALSE(m_window.IsShown());
}

namespace
{
// SetUp writes a solid 40 x 30 PNG and registers it as IDB_SPLASH so Show has a picture to load.
// TearDown closes the shared splash and registers an empty path. The virtual clock lets tests
// advance time and read back how long Close slept.
class SplashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CBitmap picture;
        ASSERT_TRUE(picture.CreateBitmap(40, 30));
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                picture.GetRow(y)[x] = 0xFF3366CCu;
        ASSERT_TRUE(picture.SaveFile(m_folder.File("splash.png").c_str(), "PNG"));
        RegisterBitmapResource(IDB_SPLASH, m_folder.File("splash.png"));
    }
    void TearDown() override
    {
        CSplash::GetInstance().Close();
        RegisterBitmapResource(IDB_SPLASH, "");
        PumpAllMessages();
    }

    CTempDir m_folder;
    CVirtualClock m_clock;
};
}

TEST_F(SplashTest, ShowsThePictureAtItsSizeUntilClosed)
{
    CSplash& splash = CSplash::GetInstance();
    splash.Show(IDB_SPLASH, IDR_MAINFRAME, 0);
    ASSERT_TRUE(splash.IsShown());
    CSplashWindow* window = splash.GetWindow();
    EXPECT_TRUE(window->IsWindowVisible());
    CRect client;
    window->GetClientRect(&client);
    // The client area takes the picture's own size, 40 x 30.
    EXPECT_EQ(client.Width(), 40);
    EXPECT_EQ(client.Height(), 30);
    EXPECT_EQ(window->GetWindowText(), "Talvarix Editor");
    // What the window shows is the picture, corner to corner, painted once and after a refresh.
    for (int pass = 0; pass < 2; ++pass)
    {
        PumpAllMessages();
        CClientDC dc(window);
        // The points are the four corners and the centre of the 40 x 30 picture, so a shifted or
        // scaled paint would miss at least one of them.
        for (const CPoint& at : {CPoint(0, 0), CPoint(39, 0), CPoint(20, 15), CPoint(0, 29), CPoint(39, 29)})
            EXPECT_EQ(dc.GetPixel(at.x, at.y) & 0xFFFFFF, RGB(0x33, 0x66, 0xCC)) << "pass " << pass << " at " << at.x << "," << at.y;
        splash.Refresh();
    }
    // A second Show keeps the one window.
    splash.Show(IDB_SPLASH, IDR_MAINFRAME, 0);
    // Showing again while already shown keeps the same window object.
    EXPECT_EQ(splash.GetWindow(), window);
    splash.Refresh();
    splash.Close();
    EXPECT_FALSE(splash.IsShown());
    EXPECT_EQ(m_clock.SleptMilliseconds(), 0u) << "a minimum time of 0 never waits";
    // Closing again, as the exit does, is harmless.
    splash.Close();
    EXPECT_FALSE(splash.IsShown());
}

TEST_F(SplashTest, CloseWaitsOutTheMinimumTime)
{
    CSplash& splash = CSplash::GetInstance();
    // With a minimum of 500 ms and 200 ms already passed, Close sleeps the remaining 500 - 200 =
    // 300 ms.
    splash.Show(IDB_SPLASH, IDR_MAINFRAME, 500);
    m_clock.Advance(200);
    splash.Close();
    EXPECT_EQ(m_clock.SleptMilliseconds(), 300u);
    EXPECT_FALSE(splash.IsShown());
}

TEST_F(SplashTest, MissingPictureShowsNothingAndStartUpGoesOn)
{
    // The registered path points to a file that is never written, so the picture cannot load.
    RegisterBitmapResource(IDB_SPLASH, m_folder.File("missing.bmp"));
    CSplash& splash = CSplash::GetInstance();
    splash.Show(IDB_SPLASH, IDR_MAINFRAME, 0);
    EXPECT_FALSE(splash.IsShown());
    // Refresh and Close must still be callable when nothing was shown.
    splash.Refresh();
    splash.Close();
    EXPECT_FALSE(splash.IsShown());
}

// Every call returns the same object. After Write its window exists and holds the text. Release
// removes the window, while the object returned earlier stays usable.
TEST(TimerTextOutWindow, OneWindowForTheNotices)
{
    UL::CTimerTextOutWindow& window = GetTimerTextOutWindow();
    EXPECT_EQ(&window, &GetTimerTextOutWindow());
    window.Write("MIDI connect error.");
    ASSERT_NE(window.GetWindow(), nullptr);
    EXPECT_EQ(window.GetWindow()->m_text, "MIDI connect error.");
    ReleaseTimerTextOutWindow();
    EXPECT_EQ(window.GetWindow(), nullptr);
}

TEST(SplashPicture, TheBuildPlacesTheStartUpPictureBesideTheProgram)
{
    // The program's folder, where the build draws Resources/Bitmap3074.bmp.
    const std::string program = BuildTree::EditorProgram();
    // The folder is the program path cut at its last '/'. It is reset to empty right after Show so
    // that later tests do not pick up the build tree.
    SetProgramFolder(program.substr(0, program.rfind('/')));
    CSplash& splash = CSplash::GetInstance();
    splash.Show(IDB_SPLASH, IDR_MAINFRAME, 0);
    SetProgramFolder("");
    ASSERT_TRUE(splash.IsShown());
    CRect client;
    splash.GetWindow()->GetClientRect(&client);
    // The picture placed by the build is 420 x 220, and the client area takes that size.
    EXPECT_EQ(client.Width(), 420);
    EXPECT_EQ(client.Height(), 220);
    // The return value is ignored because the folder may already exist from an earlier run.
    mkdir("screenshots", 0755);
    EXPECT_TRUE(UiDriver::SaveWindowPicture(*splash.GetWindow(), "screenshots/editor-splash.png"));
    splash.Close();
    EXPECT_FALSE(splash.IsShown());
}
