// Both programs on a machine where JACK's client library never returns, as a JACK program that
// ended under a file-size limit leaves it: each program runs in a mount namespace of its own, with
// a /dev/shm of its own, where that state is made before the program starts. Nothing of the
// machine's JACK state is touched. The programs draw their windows, say once that JACK does not
// answer, stay usable and end with status 0, from the menu and on SIGTERM.
#include "tests/journeys/JourneyFixture.h"
#include "tests/support/BuildTree.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace
{
// A /dev/shm of the program's own, JACK's metadata database left empty in it by a client that a
// one-block file-size limit stops, then a check that a JACK client now waits for ever; the
// program only once the state is there (it says "jack stuck" first), else "jack answers".
const char* const kStuckJackScript =
    "mount -t tmpfs q9-stuck-jack /dev/shm || exit 78\n"
    "( ulimit -f 1; trap '' XFSZ; timeout 10 jack_lsp ) >/dev/null 2>&1\n"
    "timeout 5 jack_lsp >/dev/null 2>&1\n"
    "if [ $? -ne 124 ]; then echo 'milestone jack answers'; exit 77; fi\n"
    "echo 'milestone jack stuck'\n"
    "exec \"$@\"\n";

constexpr const char* kNotice = "The MIDI system JACK does not answer";

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}

class StuckJackJourney : public CJourney
{
protected:
    void SetUp() override
    {
        CJourney::SetUp();
        if (IsSkipped())
            return;
        if (geteuid() != 0)
            GTEST_SKIP() << "a /dev/shm of the programs' own needs root";
        // Both systems, as a user's session has them.
        unsetenv("Q9_MIDI_API");
    }

    // The program in a namespace with JACK stuck; null (and the journey skipped) where that state
    // cannot be made.
    std::unique_ptr<CChildProcess> StartStuck(const std::string& program)
    {
        m_started = std::chrono::steady_clock::now();
        auto child = std::make_unique<CChildProcess>(
            BuildTree::Unshare(), std::vector<std::string>{"-m", "--propagation", "private", "sh", "-c", kStuckJackScript, "sh", program});
        const std::string state = Milestone(*child, "jack");
        if (state != "stuck")
        {
            child->Wait(Bound());
            m_skip = "JACK's stuck state cannot be made here (" + state + ")";
            return nullptr;
        }
        m_started = std::chrono::steady_clock::now();
        return child;
    }

    // The notice box: once, with the system's name; its picture; answered.
    void ExpectTheNotice(CChildProcess& program, const std::string& boxTitle, const std::string& picture)
    {
        const std::string message = Milestone(program, "message");
        std::printf("%s: the notice %.1f s after the start\n", picture.c_str(), SecondsSince(m_started));
        EXPECT_NE(message.find(kNotice), std::string::npos) << message;
        const std::string box = m_desktop->WaitForBox(boxTitle, Bound());
        ASSERT_FALSE(box.empty());
        m_desktop->Picture(box, picture);
        m_desktop->Keys(box, "Return");
    }

    std::chrono::steady_clock::time_point m_started;
};

TEST_F(StuckJackJourney, TheEditorDrawsSaysSoOnceAndExitsFromTheMenu)
{
    std::unique_ptr<CChildProcess> program = StartStuck(BuildTree::EditorProgram());
    if (!program)
        GTEST_SKIP() << m_skip;
    // No port is chosen: the usual message comes with the first picture, and the MIDI systems
    // are first asked for the set-up dialog's lists, which say once that JACK does not answer.
    const std::string notSetUp = Milestone(*program, "message");
    EXPECT_NE(notSetUp.find("MIDI devices aren't set up correctly"), std::string::npos) << notSetUp;
    m_desktop->Keys(m_desktop->WaitForBox("^Talvarix Editor$", Bound()), "Return");
    EXPECT_EQ(Milestone(*program, "started"), "");

    const std::string main = m_desktop->WaitForWindow("^Talvarix Editor - ", Bound());
    ASSERT_FALSE(main.empty());
    EXPECT_TRUE(m_desktop->WaitUntilDrawn(main));
    m_desktop->Picture(main, "2-main");

    EXPECT_TRUE(m_desktop->ChooseMenu(main, 144, 0, 0, "q9ee"));   // Setup > Set Up MIDI Devices...
    ExpectTheNotice(*program, "^Talvarix Editor$", "1-jack-does-not-answer");
    const std::string setUp = m_desktop->WaitForWindow("^Set Up MIDI Devices$", Bound());
    ASSERT_FALSE(setUp.empty());
    m_desktop->Picture(setUp, "3-set-up");
    m_desktop->Keys(setUp, "Escape");
    EXPECT_TRUE(m_desktop->WaitForNoWindow("^Set Up MIDI Devices$", Bound()));

    const auto exiting = std::chrono::steady_clock::now();
    EXPECT_TRUE(m_desktop->ChooseMenu(main, 21, 5, 3, "q9ee"));   // File > Exit
    EXPECT_EQ(program->Wait(Bound()), 0);
    std::printf("editor: ended %.1f s after File > Exit\n", SecondsSince(exiting));
}

TEST_F(StuckJackJourney, TheLibrarianDrawsSaysSoOnceListsPortsAndEndsOnSigterm)
{
    std::unique_ptr<CChildProcess> program = StartStuck(BuildTree::LibrarianProgram());
    if (!program)
        GTEST_SKIP() << m_skip;
    // The librarian asks the MIDI systems for their ports once its window has painted, so its
    // start ends before the notice.
    EXPECT_EQ(Milestone(*program, "started"), "");
    ExpectTheNotice(*program, "^Talvarix Librarian$", "1-jack-does-not-answer");
    const std::string main = m_desktop->WaitForWindow("^Talvarix Librarian - Main$", Bound());
    ASSERT_FALSE(main.empty());
    EXPECT_TRUE(m_desktop->WaitUntilDrawn(main));
    m_desktop->Picture(main, "2-main");

    // The set-up dialog lists the ports at once, JACK's left out, without telling again.
    EXPECT_TRUE(m_desktop->ChooseMenuByKeys(main, "alt+s", "m", "q9el"));
    const std::string setUp = m_desktop->WaitForWindow("^Set Up MIDI Devices$", 5000);
    ASSERT_FALSE(setUp.empty()) << "the set-up dialog opens at once";
    m_desktop->Picture(setUp, "3-set-up");
    m_desktop->Keys(setUp, "Escape");
    EXPECT_TRUE(m_desktop->WaitForNoWindow("^Set Up MIDI Devices$", Bound()));

    const auto ending = std::chrono::steady_clock::now();
    ASSERT_TRUE(program->Terminate());
    EXPECT_EQ(program->Wait(Bound()), 0);
    std::printf("librarian: ended %.1f s after SIGTERM\n", SecondsSince(ending));
    EXPECT_EQ(Milestone(*program, "message"), "<none>") << "told once";
}
