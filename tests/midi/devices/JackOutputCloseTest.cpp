// Closing a JACK output and opening it again at once, as the set-up dialog and a reconnection do:
// the closed port leaves the JACK graph when it is closed (its JACK client goes later), and the
// one opened next delivers.
#include "platform/MidiBackend.h"
#include "tests/support/BuildTree.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/JackServer.h"
#include "tests/support/SimulatedInstrument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace
{
// True when any source's name contains `name`. The watcher is a separate client, so it sees the
// tested backend's output port among its input sources.
bool Lists(IMidiBackend& backend, const std::string& name)
{
    const std::vector<CMidiPortEntry> sources = backend.GetInputPorts();
    return std::any_of(sources.begin(), sources.end(),
                       [&](const CMidiPortEntry& port) { return port.name.find(name) != std::string::npos; });
}

// Opens the output whose name matches exactly, using its index in the list just read. Returns
// MMSYSERR_BADDEVICEID when no port has that name.
MMRESULT OpenByName(IMidiBackend& backend, const std::string& name, std::unique_ptr<IMidiOutputConnection>& output)
{
    const std::vector<CMidiPortEntry> ports = backend.GetOutputPorts();
    for (UINT i = 0; i < ports.size(); ++i)
        if (ports[i].name == name)
            return backend.OpenOutput(i, output);
    return MMSYSERR_BADDEVICEID;
}

TEST(JackOutputClose, AClosedOutputLeavesTheGraphAtOnceAndTheNextOneDelivers)
{
    CJackDummyServer server(BuildTree::Jackd());
    if (const std::string problem = server.Start(); !problem.empty())
    {
        if (server.IsUnavailable())
            GTEST_SKIP() << problem;
        FAIL() << problem;
    }
    CChildProcess instrument(BuildTree::SimulatedInstrument(),
                             {"--api", "jack", "--name", "Sim Close", "--memory", "librarian"});
    // The child prints "ready" once its ports exist, so the output can be opened by name right
    // after.
    ASSERT_EQ("ready", instrument.ReadLine());
    const std::string toInstrument = "Sim Close:MIDI In";

    std::unique_ptr<IMidiBackend> backend = CreateRtMidiBackend(EMidiApi::Jack, "Q9 Close Test");
    // A second client that only observes the graph; the ports being opened and closed belong to
    // the other client.
    std::unique_ptr<IMidiBackend> watcher = CreateRtMidiBackend(EMidiApi::Jack, "Q9 Close Watcher");
    const CSimulatedInstrument wire({});
    // Opened and closed in quick turns, each time with a message on its way.
    for (int round = 0; round < 8; ++round)
    {
        SCOPED_TRACE(round);
        std::unique_ptr<IMidiOutputConnection> output;
        ASSERT_EQ(MMSYSERR_NOERROR, OpenByName(*backend, toInstrument, output));
        // A different value each round, so a delivery left from an earlier round cannot pass for
        // this one; round 3, for example, writes 0x13.
        const BYTE value = static_cast<BYTE>(0x10 + round);
        const std::vector<BYTE> dataSet = wire.MakeDataSet(0x6004000 + 0x20, {value}, 0x10);
        bool seen = false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!seen && std::chrono::steady_clock::now() < until)
        {
            // Resent in every pass until the dump shows the value or 20 s pass, because a port
            // that was just opened can miss its first message.
            ASSERT_TRUE(output->SendLong(dataSet.data(), dataSet.size(), nullptr));
            // The child answers each dump command with one line, whose last field is the byte in
            // two hex digits; snprintf below builds that line for comparison.
            ASSERT_TRUE(instrument.WriteLine("dump 30 01 00 20 1"));
            char expected[32];
            std::snprintf(expected, sizeof expected, "30 01 00 20: %02X", value);
            seen = instrument.ReadLine() == expected;
        }
        EXPECT_TRUE(seen) << "the output opened in this round delivers";
        ASSERT_TRUE(Lists(*watcher, "Q9 Close Test"));
        // Destroying the connection closes the port. The loop below then polls the watcher without
        // sleeping, for up to 20 s, until the port is no longer listed.
        output.reset();
        const auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool listed = true;
        while (listed && std::chrono::steady_clock::now() < gone)
            listed = Lists(*watcher, "Q9 Close Test");
        EXPECT_FALSE(listed) << "the closed port has left the graph";
    }
    // Sends quit, then expects the child to exit with status 0.
    ASSERT_TRUE(instrument.WriteLine("quit"));
    EXPECT_EQ(0, instrument.Wait());
}
}
