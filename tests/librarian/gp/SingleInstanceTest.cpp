/*
 * Checks two behaviours against a profile fixture. A second process started under the same
 * application name hands its command to the first instance's channel and restores the first
 * instance's minimised main window. The file version is stored in the profile and compared with
 * the stored value. The fixture's TearDown releases the process-wide channel before the profile
 * fixture tears down, so each test starts with no channel claimed.
 */
#include "librarian/gp/SingleInstance.h"

#include "librarian/gp/VersionStrings.h"
#include "platform/InstanceChannel.h"
#include "platform/WinApp.h"
#include "platform/WindowPlacement.h"
#include "tests/librarian/gp/GpTestSupport.h"

#include "tests/support/BuildTree.h"
#include "tests/support/ChildProcess.h"

#include <string>
#include <unistd.h>
#include <vector>

namespace
{
class SingleInstanceTest : public GpTest::CProfileFixture
{
protected:
    void TearDown() override
    {
        // The channel outlives every guard object, as the first test shows, so it is released
        // explicitly here; otherwise a later test in the same process would find it still claimed.
        GP::CSingleInstance::ReleaseChannel();
        GpTest::CProfileFixture::TearDown();
    }
};

TEST_F(SingleInstanceTest, SecondInstanceHandsOverAndBringsTheFirstForward)
{
    CWinApp app("GuardTest");
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, "Main", WS_CAPTION | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr));
    app.m_pMainWnd = &main;
    // Minimised first, so the closing IsIconic check shows that the hand-over brought the window
    // forward.
    ShowWindowState(&main, SW_MINIMIZE);

    std::vector<std::string> received;
    {
        GP::CSingleInstance first("", "GuardTest", m_folder.Path());
        EXPECT_TRUE(first.IsFirstInstance());
        // The handler captures `received` by reference and stays registered after the guard's
        // scope ends, which is what lets the child's command land in this vector.
        GP::CSingleInstance::SetCommandHandler([&](const std::string& command) { received.push_back(command); });
    }
    // The guard object is gone; the channel it claimed stays for the life of the process.
    CChildProcess second(BuildTree::InstanceHelper(), {m_folder.Path(), "GuardTest", "send", "[open(\"a.q9l\")]"});
    // The helper prints "second" once it has found that it is not the first instance.
    EXPECT_EQ("second", second.ReadLine());
    // Up to 3000 rounds of 10 ms, about 30 s. Each round pumps GUI messages so the channel's
    // delivery can reach the handler, and the loop stops as soon as anything has arrived.
    for (int i = 0; i < 3000 && received.empty(); ++i)
    {
        PumpAllMessages();
        usleep(10000);
    }
    EXPECT_EQ(0, second.Wait());
    EXPECT_EQ((std::vector<std::string>{"[open(\"a.q9l\")]"}), received);
    EXPECT_FALSE(IsIconic(&main));
    // Detached before the window is destroyed, so the application never points at a destroyed
    // window.
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}

TEST_F(SingleInstanceTest, FileVersionIsStoredInTheProfile)
{
    EXPECT_FALSE(GP::GetVersionString("FileVersion").empty());
    // A fresh profile holds no stored version, so the version counts as changed.
    EXPECT_TRUE(GP::IsFileVersionChanged());
    GP::StoreFileVersion();
    EXPECT_EQ(GP::GetVersionString("FileVersion"), GetProfileString("Version", "FileVersion"));
    EXPECT_FALSE(GP::IsFileVersionChanged());
    // Any stored value other than the current version makes it count as changed again.
    WriteProfileString("Version", "FileVersion", "0.0.0.1");
    EXPECT_TRUE(GP::IsFileVersionChanged());
    // An unknown key yields an empty string rather than an error.
    EXPECT_EQ("", GP::GetVersionString("NoSuchValue"));
}
}
