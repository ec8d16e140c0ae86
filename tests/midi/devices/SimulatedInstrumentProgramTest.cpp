// The simulated instrument program as a tester uses it by hand: its options, its memory dump
// showing what a program wrote to it over JACK, and the instrument switched off.
#include "platform/MidiBackend.h"
#include "tests/support/BuildTree.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/JackServer.h"
#include "tests/support/SimulatedInstrument.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Everything the program prints until it ends.
std::string OutputUntilExit(CChildProcess& program, int& exitCode)
{
    std::string output;
    for (std::string line = program.ReadLine(); line != "<none>"; line = program.ReadLine())
        output += line + "\n";
    exitCode = program.Wait();
    return output;
}

TEST(SimulatedInstrumentProgram, HelpAndWrongOptions)
{
    int exitCode = -1;
    // The usage text must name the program, the memory choices and the dump command's form, and
    // --help must exit with 0.
    CChildProcess help(BuildTree::SimulatedInstrument(), {"--help"});
    const std::string usage = OutputUntilExit(help, exitCode);
    EXPECT_EQ(0, exitCode);
    EXPECT_NE(std::string::npos, usage.find("Usage: q9_sim_instrument")) << usage;
    EXPECT_NE(std::string::npos, usage.find("--memory editor")) << usage;
    EXPECT_NE(std::string::npos, usage.find("dump AA BB CC DD COUNT")) << usage;

    const std::vector<std::vector<std::string>> wrong = {
        {"--memory", "huge"}, {"--api", "coreaudio"}, {"--name"}, {"--verbose"}};
    // Each set is refused with exit code 2: an unknown memory or API value, or an option given
    // alone.
    for (const std::vector<std::string>& arguments : wrong)
    {
        SCOPED_TRACE(arguments[0]);
        CChildProcess program(BuildTree::SimulatedInstrument(), arguments);
        EXPECT_EQ(2, program.Wait());
    }
}

TEST(SimulatedInstrumentProgram, DumpShowsWhatWasWrittenOverJack)
{
    CJackDummyServer server(BuildTree::Jackd());
    // If no server can run here, the test is skipped; any other start problem fails it.
    if (const std::string problem = server.Start(); !problem.empty())
    {
        if (server.IsUnavailable())
            GTEST_SKIP() << problem;
        FAIL() << problem;
    }
    CChildProcess instrument(BuildTree::SimulatedInstrument(), {"--api", "jack", "--name", "Sim Dump", "--memory", "librarian"});
    // The program prints "ready" first, and its input port must also be listed by the server
    // before commands and messages are sent.
    ASSERT_EQ("ready", instrument.ReadLine());
    const std::string toInstrument = "Sim Dump:MIDI In";
    ASSERT_TRUE(server.WaitForPorts({toInstrument}, {}));

    // The librarian's map: user patch 1 is filled with its slot number; outside the map is "--";
    // a wrong command is answered, not fatal.
    struct Case
    {
        std::string command;
        std::vector<std::string> lines;
    } cases[] = {
        {"dump 30 01 00 00 4", {"30 01 00 00: 01 01 01 01"}},
        {"dump 01 00 00 04 3", {"01 00 00 04: 57 00 --"}},
        {"dump 30 00 00 7E 18", {"30 00 00 7E: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "30 00 01 0E: 00 00"}},
        {"dump 80 00 00 00 1", {"error: the address is four hexadecimal bytes of 00 to 7F"}},
        {"dump 30 00 00 00 0", {"error: the count is a number of bytes from 1 to 65536"}},
        {"peek", {"error: unknown command \"peek\" (dump, set, delay, power, heard, quit)"}},
        {"delay 600001", {"error: the delay is a number of milliseconds from 0 to 600000"}},
        {"delay -1", {"error: the delay is a number of milliseconds from 0 to 600000"}},
        {"power down", {"error: power is \"off\" or \"on\""}},
        {"heard", {"0"}},
        // "set" stores what the instrument's own panel would, all or nothing.
        {"set 30 01 00 01 2A 7F", {"ok"}},
        {"dump 30 01 00 00 4", {"30 01 00 00: 01 2A 7F 01"}},
        {"set 30 01 00 01 2A 80", {"error: the data are hexadecimal bytes of 00 to 7F"}},
        {"set 30 01 00 01", {"error: no bytes to store"}},
        {"set 01 00 00 05 00 00", {"error: the bytes do not lie inside the memory"}},
        {"dump 30 01 00 00 4", {"30 01 00 00: 01 2A 7F 01"}},
    };
    // Replies are read line by line in table order, so a row that prints too few lines also upsets
    // the rows after it. Address bytes are 7-bit: 0x7E + 16 = 142 = 128 + 14, so the second line
    // of the 18-byte dump begins at 30 00 01 0E. The last dump shows that the refused sets left
    // memory as the accepted one wrote it.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(instrument.WriteLine(c.command));
        for (const std::string& line : c.lines)
            EXPECT_EQ(line, instrument.ReadLine());
    }

    std::unique_ptr<IMidiBackend> backend = CreateRtMidiBackend(EMidiApi::Jack, "Q9 Dump Test");
    std::unique_ptr<IMidiOutputConnection> output;
    const std::vector<CMidiPortEntry> ports = backend->GetOutputPorts();
    // The port is found by its name and opened by its index in this list.
    for (UINT i = 0; i < ports.size() && !output; ++i)
    {
        if (ports[i].name == toInstrument)
        {
            ASSERT_EQ(MMSYSERR_NOERROR, backend->OpenOutput(i, output));
        }
    }
    ASSERT_TRUE(output) << "the instrument's input is not listed";
    const CSimulatedInstrument wire({});
    // These three bytes are expected back at dump address 30 01 00 10.
    const std::vector<BYTE> written = {0x41, 0x42, 0x43};
    const std::vector<BYTE> dataSet = wire.MakeDataSet(0x6004000 + 0x10, written, 0x10);

    // A port that was just connected may miss the first message: sent again until the dump shows it.
    bool seen = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The retry loop is bounded at 20 seconds, so a message that never arrives fails the test
    // instead of hanging it.
    while (!seen && std::chrono::steady_clock::now() < until)
    {
        ASSERT_TRUE(output->SendLong(dataSet.data(), dataSet.size(), nullptr));
        ASSERT_TRUE(instrument.WriteLine("dump 30 01 00 10 3"));
        seen = instrument.ReadLine() == "30 01 00 10: 41 42 43";
    }
    EXPECT_TRUE(seen);

    // Switched off, it hears what comes and keeps none of it.
    auto heard = [&instrument] {
        EXPECT_TRUE(instrument.WriteLine("heard"));
        // The "0" prefix makes an empty reply parse as 0 instead of making std::stol throw. A
        // reply of "12" becomes "012", which is still 12.
        return std::stol("0" + instrument.ReadLine());
    };
    ASSERT_TRUE(instrument.WriteLine("power off"));
    ASSERT_EQ("ok", instrument.ReadLine());
    const long before = heard();
    const std::vector<BYTE> later = wire.MakeDataSet(0x6004000 + 0x10, {0x44, 0x45, 0x46}, 0x10);
    ASSERT_TRUE(output->SendLong(later.data(), later.size(), nullptr));
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls every 10 ms for up to 20 seconds until the count rises, which shows the message
    // reached the switched-off instrument.
    while (heard() == before && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(heard(), before);
    ASSERT_TRUE(instrument.WriteLine("dump 30 01 00 10 3"));
    // The earlier bytes are still there, so nothing heard while the instrument was off was stored.
    EXPECT_EQ("30 01 00 10: 41 42 43", instrument.ReadLine());
    // The output connection is released before the program is told to quit, and quitting must exit
    // with 0.
    output.reset();
    ASSERT_TRUE(instrument.WriteLine("quit"));
    EXPECT_EQ(0, instrument.Wait());
}
}
