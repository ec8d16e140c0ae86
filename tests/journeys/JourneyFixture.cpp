#include "tests/journeys/JourneyFixture.h"
#include "tests/support/BuildTree.h"
#include "tests/support/PrivateSharedMemory.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

void CJourney::SetUp()
{
    const char* valgrind = std::getenv("Q9_JOURNEY_VALGRIND");
    m_valgrind = valgrind && *valgrind == '1';
    // Every journey's programs open JACK clients; in a stuck state each would wait out its bound
    // (JackState's test reports the state once).
    if (!HasPrivateSharedMemory())
        if (const std::string stuck = StuckJackState(); !stuck.empty())
            GTEST_SKIP() << stuck;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name() + (m_valgrind ? ".valgrind" : "");
    m_desktop = std::make_unique<CDesktop>(BuildTree::JourneyPictures() + "/" + name);
    m_desktop->SetProgramBound(Bound());
    if (const std::string problem = m_desktop->Start(); !problem.empty())
        GTEST_SKIP() << problem;
    m_home = std::make_unique<CTempDir>();
    for (const char* folder : {"config/Vantor", "data", "runtime"})
        std::filesystem::create_directories(m_home->File(folder));
    std::filesystem::permissions(m_home->File("runtime"), std::filesystem::perms::owner_all);
    setenv("XDG_CONFIG_HOME", m_home->File("config").c_str(), 1);
    setenv("XDG_DATA_HOME", m_home->File("data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", m_home->File("runtime").c_str(), 1);
    // Without a JACK server the programs find no ports, as on a machine without MIDI.
    setenv("Q9_MIDI_API", "jack", 1);
    setenv("Q9_MILESTONES", "1", 1);
    unsetenv("QT_QPA_PLATFORM");
}

void CJourney::TearDown()
{
    // The server first: it waits for each client in every cycle, and a client gone without
    // closing, as the instrument leaves, would hold it for its time-out.
    m_server.reset();
    StopInstrument();
    m_desktop.reset();
}

void CJourney::StartInstrument(const std::string& memory)
{
    // JACK servers of parallel tests take turns, so only a journey with an instrument starts one.
    // Under memcheck the programs run many times slower than a real-time server's cycle allows.
    m_server = std::make_unique<CJackDummyServer>(BuildTree::Jackd(), !m_valgrind);
    if (const std::string problem = m_server->Start(); !problem.empty())
    {
        if (m_server->IsUnavailable())
            GTEST_SKIP() << problem;
        FAIL() << problem;
    }
    m_instrument = std::make_unique<CChildProcess>(
        BuildTree::SimulatedInstrument(), std::vector<std::string>{"--api", "jack", "--name", "Talvarix Sim", "--memory", memory});
    ASSERT_EQ(m_instrument->ReadLine(), "ready");
    ASSERT_TRUE(m_server->WaitForPorts({kToInstrument}, {kFromInstrument})) << "the instrument's ports did not appear";
}

void CJourney::StopInstrument()
{
    // In order: a client killed outright keeps the server from unregistering it.
    if (m_instrument && m_instrument->Terminate())
        m_instrument->Wait(10000);
    m_instrument.reset();
}

std::string CJourney::InstrumentText(const std::string& address, int count)
{
    if (!m_instrument || !m_instrument->WriteLine("dump " + address + " " + std::to_string(count)))
        return std::string();
    // Lines of "AA BB CC DD: xx xx ...", 16 bytes a line.
    std::string text;
    for (int line = 0; line < (count + 15) / 16; ++line)
    {
        const std::string answer = m_instrument->ReadLine();
        const size_t colon = answer.find(':');
        if (colon == std::string::npos)
            return std::string();
        std::istringstream bytes(answer.substr(colon + 1));
        for (std::string byte; bytes >> byte;)
            text += byte == "--" ? '?' : static_cast<char>(std::stoi(byte, nullptr, 16));
    }
    return text;
}

std::unique_ptr<CChildProcess> CJourney::Start(const std::string& program, const std::vector<std::string>& arguments)
{
    // A program started again while the JACK server still drops the clients of the one that just
    // ended has been seen to open its ports and never hear the instrument ("Unable to read/write
    // data" at the editor's start-up read, at each of the librarian's reads). The start waits until
    // the server has let the ended program go.
    if (m_server)
    {
        EXPECT_TRUE(CDesktop::WaitUntil([] {
            const std::string clients = CDesktop::Run({"jack_lsp"});
            return clients.find("Talvarix Editor") == std::string::npos &&
                   clients.find("Talvarix Librarian") == std::string::npos;
        })) << CDesktop::Run({"jack_lsp"});
    }
    if (!m_valgrind)
        return std::make_unique<CChildProcess>(program, arguments);
    // Machine code that Qt's regular expressions compile at run time reads words memcheck cannot
    // follow; interpreted, they are checked like the rest.
    setenv("QT_ENABLE_REGEXP_JIT", "0", 1);
    std::vector<std::string> wrapped = {"--tool=memcheck", "--error-exitcode=99", "--leak-check=no",
                                        "--errors-for-leak-kinds=none", "--track-origins=no", "--quiet",
                                        std::string("--suppressions=") + BuildTree::ValgrindSuppressions(), program};
    wrapped.insert(wrapped.end(), arguments.begin(), arguments.end());
    return std::make_unique<CChildProcess>(BuildTree::Valgrind(), wrapped);
}

std::string CJourney::Milestone(CChildProcess& program, const std::string& prefix, int boundMs)
{
    for (;;)
    {
        const std::string line = program.ReadLine(boundMs);
        if (line == "<none>")
        {
            // A program that ended is named with how it ended, for whoever reads the failure.
            if (program.OutputEnded())
                std::printf("the program's output ended before \"%s\" (status %d)\n", prefix.c_str(), program.Wait(1000));
            return line;
        }
        const std::string text = line.rfind("milestone ", 0) == 0 ? line.substr(10) : line;
        if (text.rfind(prefix, 0) == 0)
            return text.size() > prefix.size() ? text.substr(prefix.size() + 1) : std::string();
    }
}

std::string CJourney::Settings(const std::string& application) const
{
    return m_home->File("config/Vantor/" + application + ".ini");
}
