// The real q9ee program, started as its own process on the offscreen platform, against the
// simulated instrument program over a JACK server with the dummy driver: it finds its script
// beside itself, opens the devices its settings name, reads the instrument's data without a word
// to the user, and a termination signal shuts it down in order. Every wait is bounded and ends at the awaited event.
#include "tests/support/BuildTree.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/JackServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Asks a child program to end and waits for it, when the scope ends.
class CEndsInOrder
{
public:
    explicit CEndsInOrder(CChildProcess& child) : m_child(child) {}
    ~CEndsInOrder()
    {
        if (m_child.Terminate())
            m_child.Wait(10000);
    }

private:
    CChildProcess& m_child;
};

// Environment variables set for the programs this test starts, put back afterwards.
class CScopedEnvironment
{
public:
    void Set(const std::string& name, const std::string& value)
    {
        if (!m_saved.count(name))
        {
            const char* old = std::getenv(name.c_str());
            m_saved[name] = old ? std::make_pair(true, std::string(old)) : std::make_pair(false, std::string());
        }
        setenv(name.c_str(), value.c_str(), 1);
    }

    ~CScopedEnvironment()
    {
        for (const auto& [name, old] : m_saved)
        {
            if (old.first)
                setenv(name.c_str(), old.second.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::pair<bool, std::string>> m_saved;
};

// The programs on the offscreen platform with their milestones, in a home of the test's own
// (settings, user data and the single-instance channel under `home`).
void SetOffscreenHome(CScopedEnvironment& environment, const CTempDir& home)
{
    const std::string runtime = home.File("runtime");
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    environment.Set("QT_QPA_PLATFORM", "offscreen");
    environment.Set("XDG_CONFIG_HOME", home.File("config"));
    environment.Set("XDG_DATA_HOME", home.File("data"));
    environment.Set("XDG_RUNTIME_DIR", runtime);
    environment.Set("Q9_MILESTONES", "1");
}
}

TEST(EditorProgram, StartsAgainstTheSimulatedInstrumentOverJackAndEndsInOrderOnATerminationSignal)
{
    CTempDir home;
    const std::string config = home.File("config");
    const std::string data = home.File("data");
    const std::string runtime = home.File("runtime");
    std::filesystem::create_directories(config + "/Vantor");
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    // The program as the build leaves it, with the bundled script beside it.
    const std::string program = BuildTree::EditorProgram();

    CJackDummyServer server(BuildTree::Jackd());
    if (const std::string problem = server.Start(); !problem.empty())
    {
        if (server.IsUnavailable())
            GTEST_SKIP() << problem;
        FAIL() << problem;
    }

    CChildProcess instrument(BuildTree::SimulatedInstrument(), {"--api", "jack", "--name", "Talvarix Sim"});
    // However the test ends, the instrument leaves the server in order before the server stops: a
    // client killed outright keeps the server from unregistering, and the machine's few server
    // slots fill up.
    const CEndsInOrder endsInOrder(instrument);
    ASSERT_EQ(instrument.ReadLine(), "ready");
    const std::string toInstrument = "Talvarix Sim:MIDI In";
    const std::string fromInstrument = "Talvarix Sim Out:MIDI Out";
    ASSERT_TRUE(server.WaitForPorts({toInstrument}, {fromInstrument})) << "the instrument's ports did not appear";

    // The settings name the instrument's ports for the script's first input and output, as the
    // set-up dialog lists them: no variable tells the program to use JACK, its ports are listed
    // beside the ALSA sequencer's.
    const std::string settings = config + "/Vantor/Talvarix Editor.ini";
    ASSERT_TRUE(WriteFileBytes(settings, "[MIDIConnection]\nMIDIInDevice0=JACK: " + fromInstrument +
                                             "\nMIDIOutDevice0=JACK: " + toInstrument + "\n"));
    CScopedEnvironment environment;
    environment.Set("QT_QPA_PLATFORM", "offscreen");
    environment.Set("XDG_CONFIG_HOME", config);
    environment.Set("XDG_DATA_HOME", data);
    environment.Set("XDG_RUNTIME_DIR", runtime);
    environment.Set("Q9_MIDI_API", "");   // empty: every MIDI system
    environment.Set("Q9_MILESTONES", "1");

    CChildProcess editor(program, {});
    // The devices open and the editor reads the instrument's data under its progress window; a
    // message box (MIDI not set up, a request without an answer) would hold the start-up before
    // "started".
    EXPECT_EQ(editor.ReadLine(), "milestone main window shown");
    EXPECT_EQ(editor.ReadLine(), "milestone progress shown");
    ASSERT_EQ(editor.ReadLine(), "milestone started");
    // Its first picture, once the main panel's first frame has gone to the window system.
    EXPECT_EQ(editor.ReadLine(), "milestone main window painted");

    ASSERT_TRUE(editor.Terminate());
    EXPECT_EQ(editor.Wait(), 0) << "the signal closes the main window and the program ends in order";
    // Its JACK clients closed on the way out: a server that waits for every client in each cycle
    // had none of the program's to wait for once it was gone.
    EXPECT_EQ(server.ClientsWaitedFor(), "");
    const std::string userData = data + "/Vantor/Talvarix Editor/";
    EXPECT_NE(ReadFileBytes(userData + "WindowPosition.txt").find("main"), std::string::npos)
        << "the window positions are saved at exit";
    EXPECT_FALSE(ReadFileBytes(userData + "ViewState.txt").empty()) << "the view state is saved at exit";
    const std::string kept = ReadFileBytes(settings);
    EXPECT_NE(kept.find("JACK: " + toInstrument), std::string::npos) << kept;
    EXPECT_NE(kept.find("IsWindowMaximized"), std::string::npos) << "the main frame's close ran: " << kept;
}

// Both programs installed into a prefix: each finds its script, pictures and manuals beside
// itself, is registered with the desktop with its document type, and reaches its main window.
TEST(InstalledPrograms, FindTheirFilesBesideThemselvesRegisterWithTheDesktopAndReachTheirMainWindows)
{
    namespace fs = std::filesystem;
    CTempDir prefix;
    CChildProcess install(BuildTree::CMake(), {"--install", BuildTree::BuildFolder(), "--prefix", prefix.Path()});
    ASSERT_EQ(install.Wait(), 0);

    const fs::path programFolder = fs::canonical(fs::path(prefix.Path()) / BuildTree::ProgramInstallFolder());
    const struct
    {
        const char* program;
        const char* mimeType;
        const char* mimePackage;
        const char* extension;
    } programs[] = {
        {"q9ee", "application/x-talvarixeditor.document", "talvarixeditor.document.xml", "*.q9e"},
        {"q9el", "application/x-talvarixlibrarian.document", "talvarixlibrarian.document.xml", "*.q9l"},
    };
    for (const auto& p : programs)
    {
        SCOPED_TRACE(p.program);
        const fs::path link = fs::path(prefix.Path()) / "bin" / p.program;
        ASSERT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::canonical(link).parent_path(), programFolder);
        const std::string entry = ReadFileBytes(prefix.File(std::string("share/applications/") + p.program + ".desktop"));
        EXPECT_NE(entry.find("Exec=\"" + link.string() + "\" %f\n"), std::string::npos) << entry;
        EXPECT_NE(entry.find(std::string("MimeType=") + p.mimeType + ";\n"), std::string::npos) << entry;
        // Each program's own icon, which it shows itself too.
        const std::string icon = std::string("Icon3072-") + p.program + ".png";
        EXPECT_NE(entry.find("Icon=" + prefix.Path() + "/" + BuildTree::ProgramInstallFolder() + "/Resources/" + icon + "\n"),
                  std::string::npos)
            << entry;
        EXPECT_TRUE(fs::is_regular_file(programFolder / "Resources" / icon)) << icon;
        const std::string mime = ReadFileBytes(prefix.File(std::string("share/mime/packages/") + p.mimePackage));
        EXPECT_NE(mime.find(std::string("<glob pattern=\"") + p.extension + "\"/>"), std::string::npos) << mime;
    }
    EXPECT_TRUE(fs::exists(programFolder / "Resources" / "Bitmap3074.bmp")) << "the start-up picture";
    const std::string editorIcon = ReadFileBytes((programFolder / "Resources" / "Icon3072-q9ee.png").string());
    const std::string librarianIcon = ReadFileBytes((programFolder / "Resources" / "Icon3072-q9el.png").string());
    EXPECT_FALSE(editorIcon.empty());
    EXPECT_NE(editorIcon, librarianIcon) << "the two programs' icons tell them apart";
    EXPECT_TRUE(fs::exists(programFolder / "Script" / "Q9EL" / "InitialData.q9l")) << "the librarian's initial file";
    for (const char* manual : {"TalvarixEditorManualE.pdf", "TalvarixEditorManualJ.pdf", "TalvarixLibrarianManualE.pdf",
                               "TalvarixLibrarianManualJ.pdf"})
        EXPECT_TRUE(fs::is_regular_file(programFolder / "Manual" / manual)) << manual;

    // The installation's own script when it has one, else a small one in its place.
    const fs::path script = programFolder / "Script" / "Q9EE" / "Script.xml";
    if (!fs::exists(script))
    {
        fs::create_directories(script.parent_path());
        fs::copy_file(std::string(std::getenv("Q9_TEST_DATA")) + "/editor/Startup.xml", script);
    }
    CTempDir home;
    CScopedEnvironment environment;
    SetOffscreenHome(environment, home);
    for (const auto& p : programs)
    {
        SCOPED_TRACE(p.program);
        CChildProcess started((fs::path(prefix.Path()) / "bin" / p.program).string(), {});
        // The main window shows only once the start-up found what it reads beside the program.
        EXPECT_EQ(started.ReadLine(), "milestone main window shown");
        started.Kill();
    }
}

namespace
{
// The next milestone that starts with `prefix`, without it; "<none>" when the program printed
// none in time.
std::string NextMilestone(CChildProcess& program, const std::string& prefix)
{
    for (;;)
    {
        const std::string line = program.ReadLine(60000);
        if (line == "<none>")
            return line;
        if (line.rfind("milestone " + prefix, 0) == 0)
            return line.substr(std::string("milestone ").size() + prefix.size());
    }
}
}

// A termination signal while a box holds either program, during its start or after it: the
// program ends with status 0 at once, without answering the box, and writes nothing (no settings,
// no view state, no half-written file). The box after the start is the librarian's answer to a
// damaged file a second start hands over; under it a close of the main window would take the box
// with it.
TEST(ProgramsOnATerminationSignal, EndWithStatusZeroAndWriteNothingWhileABoxIsOpen)
{
    CTempDir files;
    const std::string damaged = files.File("damaged.q9l");
    ASSERT_TRUE(WriteFileBytes(damaged, std::string(300, '\x5a')));
    const struct
    {
        const char* state;
        std::string program;
        std::vector<std::string> arguments;
        const char* handedOver;   // a file a second start hands over once the first has started
        const char* box;
    } cases[] = {
        {"the editor's first start", BuildTree::EditorProgram(), {}, nullptr, "MIDI devices aren't set up correctly"},
        {"the librarian's start", BuildTree::LibrarianProgram(), {damaged}, nullptr, "Cannot read files of this type"},
        {"the librarian after its start", BuildTree::LibrarianProgram(), {}, "damaged.q9l", "Cannot read files of this type"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.state);
        CTempDir home;
        CScopedEnvironment environment;
        SetOffscreenHome(environment, home);
        environment.Set("Q9_MIDI_API", "alsa");

        CChildProcess program(c.program, c.arguments);
        if (c.handedOver)
        {
            ASSERT_EQ(NextMilestone(program, "main window painted"), "");
            CChildProcess second(c.program, {files.File(c.handedOver)});
            EXPECT_EQ(second.Wait(60000), 0) << "the second start hands its file over";
        }
        const std::string box = NextMilestone(program, "message ");
        ASSERT_NE(box.find(c.box), std::string::npos) << box;
        // What the program wrote up to here (the librarian's desktop registration runs helper
        // programs of its own in the data folder: only the program's own files there).
        const std::string settings = home.File("config");
        const std::string userData = home.File("data") + "/Vantor";
        const auto settingsBefore = FilesUnder(settings);
        const auto userDataBefore = FilesUnder(userData);

        ASSERT_TRUE(program.Terminate());
        EXPECT_EQ(program.Wait(60000), 0);
        EXPECT_EQ(FilesUnder(settings), settingsBefore) << "nothing written to the settings";
        EXPECT_EQ(FilesUnder(userData), userDataBefore) << "nothing written to the user's data";
        EXPECT_EQ(NextMilestone(program, "message "), "<none>") << "nothing asked";
    }
}
