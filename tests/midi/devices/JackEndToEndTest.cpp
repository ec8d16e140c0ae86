// One real inter-process path: a JACK server with the dummy driver, the simulated instrument as a
// separate program with its own JACK MIDI ports, and this program's devices opening those ports by
// name through the RtMidi backend. Waits are bounded generously and end as soon as the event comes.
#include "midi/devices/CMidiInDevice.h"
#include "midi/devices/CMidiOutDevice.h"
#include "midi/devices/CNormalMidiDeviceFactory.h"
#include "midi/framework/CVeyMidi.h"
#include "midi/framework/CVeyMidiDeviceFactory.h"
#include "midi/framework/CVeyMidiSetupState.h"
#include "platform/Messages.h"
#include "platform/MidiBackend.h"
#include "platform/VirtualMidiBackend.h"
#include "tests/support/BuildTree.h"
#include "tests/support/JackServer.h"
#include "tests/support/SimulatedInstrument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so the child inherits this process's environment.
extern char** environ;

namespace
{
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// A child process, stopped and reaped when the object goes.
class CChild
{
public:
    // Spawns arguments[0] with all of `arguments` as its argv, sending stdout and stderr to
    // /dev/null. With keepStdinPipe, the child's stdin is the read end of a pipe whose write end
    // this object keeps, so the child sees end of file only when Stop closes it. If pipe() fails,
    // the child inherits stdin instead. Returns whether a process was started.
    bool Start(const std::vector<std::string>& arguments, bool keepStdinPipe)
    {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int pipeFds[2] = {-1, -1};
        if (keepStdinPipe && pipe(pipeFds) == 0)
        {
            posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
            // The child drops its copy of the write end; otherwise it would hold its own stdin
            // open and never see end of file.
            posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
        }
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int result = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent only writes, so it closes the read end.
        if (pipeFds[0] >= 0)
            close(pipeFds[0]);
        m_stdin = pipeFds[1];
        if (result != 0)
            m_pid = -1;
        return m_pid > 0;
    }

    // Reaps without blocking. Once the child has exited, m_pid is reset, so later calls return
    // false without calling waitpid again.
    bool IsRunning()
    {
        if (m_pid <= 0)
            return false;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid)
        {
            m_pid = -1;
            return false;
        }
        return true;
    }

    ~CChild() { Stop(); }

    // Closes stdin first, then sends SIGTERM and polls every 10 ms for up to 10 s, falling back to
    // SIGKILL and a blocking wait. A second call finds m_pid at -1 and returns after the stdin
    // check.
    void Stop()
    {
        if (m_stdin >= 0)
            close(m_stdin);
        m_stdin = -1;
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        int status = 0;
        while (waitpid(m_pid, &status, WNOHANG) == 0)
        {
            if (Clock::now() > deadline)
            {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                break;
            }
            usleep(10000);
        }
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
};

// Collects every message the device delivers, in delivery order.
class CRecordingPort final : public CVeyMidiIn
{
public:
    void OnMessage(const Bytes& bytes) override { messages.push_back(bytes); }
    std::vector<Bytes> messages;
};

TEST(JackEndToEnd, DevicesOpenTheInstrumentsPortsByNameRequestAndSendData)
{
    CJackDummyServer server(BuildTree::Jackd());
    // If JACK itself cannot be started on this machine, the test is skipped; any other start-up
    // problem fails it.
    if (const std::string problem = server.Start(); !problem.empty())
    {
        if (server.IsUnavailable())
            GTEST_SKIP() << problem;
        FAIL() << problem;
    }
    std::unique_ptr<IMidiBackend> backend = CreateRtMidiBackend(EMidiApi::Jack, "Q9 Test");
    // Declared after `backend`, so it is destroyed first and never outlives the backend it was
    // given.
    CScopedMidiBackend scoped(backend.get());

    CChild instrument;
    ASSERT_TRUE(instrument.Start({BuildTree::SimulatedInstrument(), "--api", "jack", "--name", "Talvarix Sim"}, true));
    const std::string toInstrument = "Talvarix Sim:MIDI In";
    // The instrument's output port belongs to its own client, whose name is the instrument's name
    // with " Out" appended.
    const std::string fromInstrument = "Talvarix Sim Out:MIDI Out";
    // The devices open ports by name, so both ports must exist before the devices are created.
    ASSERT_TRUE(server.WaitForPorts({toInstrument}, {fromInstrument})) << "the instrument's ports did not appear";

    CRecordingPort port;
    auto* input = CNormalMidiDeviceFactory::GetInstance().CreateInputDevice(fromInstrument);
    // Placed in the global list so that DeleteAll at the end of the test deletes it.
    CVeyMidiInDevices::GetInstance().push_back(input);
    input->AttachPort(&port);
    CVeyMidiOutDevice* output = CNormalMidiDeviceFactory::GetInstance().CreateOutputDevice(toInstrument);
    CVeyMidiOutDevices::GetInstance().push_back(output);

    // Built with no memory ranges: it only produces expected messages here, while the real answers
    // come from the child process.
    const CSimulatedInstrument wire({});
    // Asks as the requester does: again after a while without an answer (a port that was just
    // connected may miss the first message), within a generous bound.
    auto ask = [&](const Bytes& question, const Bytes& answer) {
        // Cleared so that an answer left over from an earlier question cannot satisfy this one.
        port.messages.clear();
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < until)
        {
            // The question is resent every 2 s until the answer is seen or 20 s pass. A send that
            // fails ends the attempt at once with false.
            if (!output->Send(question))
                return false;
            const auto again = Clock::now() + std::chrono::seconds(2);
            while (Clock::now() < again)
            {
                if (std::find(port.messages.begin(), port.messages.end(), answer) != port.messages.end())
                    return true;
                // Polling is what moves received messages to the port; the answer is looked for
                // before each poll.
                input->Poll();
            }
        }
        return false;
    };

    // A universal identity request; the reply is compared with the bytes the simulated
    // instrument's wire format gives for it.
    EXPECT_TRUE(ask({0xF0, 0x7E, 0x10, 0x06, 0x01, 0xF7}, wire.IdentityReply()));
    // Asks for 4 bytes at 0x0200000. The expected answer is a data set holding four zero bytes
    // from the child's memory.
    EXPECT_TRUE(ask(wire.MakeRequest(0x0200000, 4), wire.MakeDataSet(0x0200000, {0, 0, 0, 0}, 0x10)));
    // A data set is stored by the instrument and read back.
    const Bytes data = {0x01, 0x02, 0x03, 0x7F};
    // A data set expects no reply. Reading it back with the same address and length checks that
    // the bytes were stored.
    EXPECT_TRUE(output->Send(wire.MakeDataSet(0x6000010, data, 0x10)));
    EXPECT_TRUE(ask(wire.MakeRequest(0x6000010, 4), wire.MakeDataSet(0x6000010, data, 0x10)));

    CVeyMidiInDevices::GetInstance().DeleteAll();
    CVeyMidiOutDevices::GetInstance().DeleteAll();
    // Pumps until the queue is empty, so notices posted for the deleted devices are handled while
    // the server still runs.
    while (PumpAllMessages())
    {
    }
    // The instrument stops before the backend and server are destroyed at the end of the scope.
    instrument.Stop();
}
}
