// The devices over the virtual backend and the simulated instrument, in virtual time: delivery on
// the GUI thread in arrival order, the request wait's pump, sends and the connection state.
#include "midi/devices/CMidiInDevice.h"
#include "midi/devices/CMidiOutDevice.h"
#include "midi/devices/CNormalMidiDeviceFactory.h"
#include "midi/framework/CVeyMidi.h"
#include "midi/framework/CVeyMidiDeviceFactory.h"
#include "midi/framework/CVeyMidiSetupState.h"
#include "platform/Messages.h"
#include "platform/VirtualMidiBackend.h"
#include "platform/Wnd.h"
#include "tests/support/BuildTree.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/SimulatedInstrument.h"
#include "tests/support/TraceCapture.h"
#include "tests/support/VirtualClock.h"
#include "toolkit/gt/IndexedStringTable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
using Bytes = std::vector<uint8_t>;

// Records messages and checks that each is delivered on the thread that constructed the port,
// which is the test's own thread.
class CRecordingPort final : public CVeyMidiIn
{
public:
    void OnMessage(const Bytes& bytes) override
    {
        EXPECT_EQ(std::this_thread::get_id(), m_guiThread) << "ports run on the GUI thread";
        messages.push_back(bytes);
    }
    std::vector<Bytes> messages;

private:
    std::thread::id m_guiThread = std::this_thread::get_id();
};

// Counts WM_TIMER ticks, to show what the request wait's pump does with timers that fall due
// during the wait.
class CTickWindow final : public CWnd
{
public:
    int ticks = 0;

protected:
    void OnTimer(UINT_PTR) override { ++ticks; }
};

// The setup block and two patches of the instrument's memory.
const std::vector<CSimulatedInstrument::CRange> kMemory = {
    {0x0200000, 0x40, 0x05}, {0x6000000, 0x200, 0x22}, {0x6004000, 0x200, 0x33}};

class MidiDevices : public ::testing::Test
{
protected:
    // Members are constructed in declaration order, so the clock exists before the backend's
    // scheduler refers to it. Delayed backend actions, such as reply delays, run only as virtual
    // time advances.
    MidiDevices() : m_scoped(&m_backend), m_instrument(kMemory)
    {
        m_backend.SetScheduler([this](DWORD delay, std::function<void()> action) {
            m_clock.After(delay, std::move(action));
        });
        // Puts the simulated instrument on the virtual backend as the port "Talvarix", timed by
        // the virtual clock.
        m_instrument.AttachTo(m_backend, "Talvarix", &m_clock);
        // Entries 7 and 8 supply the texts that the trace checks in the tests compare against.
        GetMessageTable().Set(0, 7, "MIDI connect error.");
        GetMessageTable().Set(0, 8, "MIDI reconnected.");
        CVeyMidiSetupState::GetInstance().SetStateSilently(true);
    }

    // The body runs before the members are destroyed, so devices are deleted while the backend
    // still exists. Pumping afterwards handles any notices they posted, so none are left for the
    // next test.
    ~MidiDevices() override
    {
        CVeyMidiInDevices::GetInstance().DeleteAll();
        CVeyMidiOutDevices::GetInstance().DeleteAll();
        while (PumpAllMessages())
        {
        }
    }

    CMidiInDevice* AddInput(const std::string& name)
    {
        // The cast relies on this factory making CMidiInDevice inputs.
        auto* device = static_cast<CMidiInDevice*>(CNormalMidiDeviceFactory::GetInstance().CreateInputDevice(name));
        CVeyMidiInDevices::GetInstance().push_back(device);
        device->AttachPort(&m_port);
        return device;
    }

    CVeyMidiOutDevice* AddOutput(const std::string& name)
    {
        CVeyMidiOutDevice* device = CNormalMidiDeviceFactory::GetInstance().CreateOutputDevice(name);
        CVeyMidiOutDevices::GetInstance().push_back(device);
        return device;
    }

    // Pumps until the port has `count` messages or `limit` ms of virtual time have passed.
    bool PollUntil(CVeyMidiInDevice* device, size_t count, DWORD limit = 6000)
    {
        const DWORD start = GetTickCount();
        while (m_port.messages.size() < count)
        {
            // Returns false once `limit` virtual ms have passed with fewer than `count` messages.
            if (TickDifference(GetTickCount(), start) >= static_cast<int32_t>(limit))
                return false;
            device->Poll();
        }
        return true;
    }

    // Virtual time starts at tick 1000; the wait check in the request test subtracts this starting
    // value.
    CVirtualClock m_clock{1000};
    CVirtualMidiBackend m_backend;
    CScopedMidiBackend m_scoped;
    CSimulatedInstrument m_instrument;
    CRecordingPort m_port;
};

TEST_F(MidiDevices, ReceivedMessagesReachThePortsOnTheGuiThreadInArrivalOrder)
{
    CMidiInDevice* input = AddInput("Talvarix");
    ASSERT_TRUE(input->Open());
    Bytes big(5000, 0x11);   // longer than one input buffer: arrives in three pieces
    big.front() = 0xF0;
    big.back() = 0xF7;
    const std::vector<Bytes> sent = {
        {0xB0, 0x07, 0x64}, {0xFE},             // active sensing stops at the device
        {0xF0, 0x41, 0x10, 0xF7}, {0xC0, 0x05}, big,
        {0x40, 0x41, 0x42},                     // stray data bytes: no status, dropped
        {0xF8}, {0x90, 0x3C, 0x7F}};
    for (const Bytes& bytes : sent)
        m_instrument.SendRaw(bytes);
    // Waits for the five expected messages, then polls 20 more times so that anything wrongly
    // passed on would have had the chance to show up.
    ASSERT_TRUE(PollUntil(input, 5));
    for (int i = 0; i < 20; ++i)
        input->Poll();
    const std::vector<Bytes> expected = {
        {0xB0, 0x07, 0x64}, {0xF0, 0x41, 0x10, 0xF7}, {0xC0, 0x05}, big, {0x90, 0x3C, 0x7F}};
    EXPECT_EQ(m_port.messages, expected);
}

// On the machine's clock: a message the worker queued before a request's wait reaches the port
// through its posted notice, the answer that comes during the wait is taken and delivered by the
// waiting thread itself, and each reaches the port once, in arrival order.
TEST(MidiInputDevice, WhatCameBeforeAWaitAndTheAnswerItTakesArriveInOrderOnce)
{
    CVirtualMidiBackend backend;
    CScopedMidiBackend scoped(&backend);
    backend.AddInput("Talvarix");
    CMidiInDevice device("Talvarix");
    CRecordingPort port;
    device.AttachPort(&port);
    ASSERT_TRUE(device.Open());
    // Empties the queue, so the count below sees only the notice posted for `before`.
    while (PumpAllMessages())
    {
    }
    const Bytes before = {0xF0, 0x41, 0x10, 0x01, 0xF7};
    const Bytes answer = {0xF0, 0x41, 0x10, 0x02, 0xF7};
    ASSERT_TRUE(backend.Send("Talvarix", before));
    // Real time, not virtual: waits up to about 2 s in 1 ms steps for the worker thread to post
    // its notice.
    for (int i = 0; i < 2000 && GetQueuedMessageCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(GetQueuedMessageCount(), 1u) << "the worker posts a notice for what it queued";

    // Sends the answer 50 ms later, while the test thread is inside PollAndWait.
    std::thread driver([&backend, &answer] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        backend.Send("Talvarix", answer);
    });
    // Waits up to 2000 ms per call, for at most 100 calls, until both messages are in.
    for (int i = 0; i < 100 && port.messages.size() < 2; ++i)
        device.PollAndWait(2000);
    driver.join();
    // Extra polls would expose a message delivered twice.
    for (int i = 0; i < 3; ++i)
        device.Poll();
    EXPECT_EQ(port.messages, (std::vector<Bytes>{before, answer}));
    // The notice for `before` was used up during the wait rather than left in the queue.
    EXPECT_EQ(GetQueuedMessageCount(), 0u);
}

TEST_F(MidiDevices, TheRequestWaitPumpDropsTimerTicksAndAnswersArriveWithinIt)
{
    CMidiInDevice* input = AddInput("Talvarix");
    CVeyMidiOutDevice* output = AddOutput("Talvarix");
    CTickWindow panel;
    ASSERT_TRUE(panel.CreateMessageWindow());
    panel.SetTimer(1, 50);

    // The reply is held back 500 virtual ms, so the 50 ms timer falls due several times during the
    // request wait.
    m_instrument.SetReplyDelay(500);
    ASSERT_TRUE(output->Send(m_instrument.MakeRequest(0x0200000, 4)));
    EXPECT_TRUE(input->IsOpen()) << "the first send opened the factory-made input";
    ASSERT_TRUE(PollUntil(input, 1));
    EXPECT_EQ(m_port.messages[0], m_instrument.MakeDataSet(0x0200000, {5, 5, 5, 5}, 0x10));
    // The clock started at 1000, so at least 500 ms of virtual time passed before the answer came.
    EXPECT_GE(GetTickCount() - 1000, 500u);
    EXPECT_EQ(panel.ticks, 0) << "ticks that fell due while waiting were dropped";
    // Advancing one timer period produces exactly one tick, not a backlog.
    m_clock.Advance(50);
    FireDueTimers();
    PumpAllMessages();
    EXPECT_EQ(panel.ticks, 1) << "and the timer goes on afterwards, one tick at a time";
}

TEST_F(MidiDevices, SendsAreRefusedWhenTheyCannotGoOutAndTheStateIsToldOnce)
{
    CTraceCapture trace;
    m_backend.AddOutput("Thru", nullptr);
    CVeyMidiOutDevice* instrument = AddOutput("Talvarix");
    CVeyMidiOutDevice* thru = AddOutput("Thru");
    const Bytes dataSet = m_instrument.MakeDataSet(0x0200000, {1, 2}, 0x10);

    EXPECT_TRUE(instrument->Send(dataSet));
    // Only "Thru" is unplugged; "Talvarix" stays present.
    m_backend.SetPresent("Thru", false);
    EXPECT_TRUE(instrument->Send(dataSet)) << "the open device still sends";
    EXPECT_FALSE(thru->Send(dataSet)) << "an unplugged device's send is a failure";
    EXPECT_TRUE(instrument->Send(Bytes{0xB0, 0x07, 0x10}));
    EXPECT_FALSE(instrument->Send(Bytes{0x40, 0x41})) << "no status byte: nothing to send";
    // The unplugged send and the refused send without a status byte together left a single trace
    // line.
    EXPECT_EQ(trace.Text(), "MIDI connect error.") << "told once, not on every send";

    m_backend.SetPresent("Thru", true);
    EXPECT_TRUE(thru->Send(dataSet));
    EXPECT_EQ(trace.Text(), "MIDI connect error.MIDI reconnected.");
    // Only the two data sets sent to "Talvarix" count; the control change is not a data set, and
    // sends to "Thru" go to a different port.
    EXPECT_EQ(m_instrument.GetAcceptedDataSets().size(), 2u);
}

// While every device was open at the last send, a message that need not wait for pacing is
// handed over at once and the hand-over asks whether the device is still there; one that must
// wait asks first. Either way a device that has gone refuses the send before any wait, tells the
// user once, and reopens when it is back.
TEST_F(MidiDevices, ASendWithinOrAfterThePacingEndsAlikeWhetherTheDeviceIsThereOrGone)
{
    const struct
    {
        const char* name;
        bool pacingOver;
        bool unplugged;
    } cases[] = {
        {"pacing over, device there", true, false},
        {"pacing due, device there", false, false},
        {"pacing over, device gone", true, true},
        {"pacing due, device gone", false, true},
    };
    const Bytes first = m_instrument.MakeDataSet(0x0200000, {1}, 0x10);
    const Bytes second = m_instrument.MakeDataSet(0x0200001, {2}, 0x10);
    const Bytes third = m_instrument.MakeDataSet(0x0200002, {3}, 0x10);
    // Wire time is bytes * 1000 / 3125 ms, that is 3125 bytes per second as on a MIDI cable at
    // 31250 baud with 10 bits per byte. The result is truncated, so a 266-byte message gives 85
    // ms.
    const DWORD wireTime = static_cast<DWORD>(first.size() * 1000 / 3125);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTraceCapture trace;
        m_instrument.ClearLogs();
        CVeyMidiOutDevice* output = AddOutput("Talvarix");
        ASSERT_TRUE(output->Send(first));
        // Advancing past the wire time of `first` makes the second send's pacing over; otherwise
        // that send must wait the full wireTime.
        if (c.pacingOver)
            m_clock.Advance(wireTime + 1);
        if (c.unplugged)
            m_instrument.SetPresent(false);
        // Measured from here, so only the wait of the second send is counted.
        const uint64_t sleptBefore = m_clock.SleptMilliseconds();

        EXPECT_EQ(output->Send(second), !c.unplugged);
        // Only a device that is there with pacing still due sleeps, and it sleeps exactly
        // wireTime; a device that has gone refuses before any wait.
        EXPECT_EQ(m_clock.SleptMilliseconds() - sleptBefore, !c.pacingOver && !c.unplugged ? wireTime : 0u)
            << "only a message that goes out waits for the pacing";
        EXPECT_EQ(trace.Text(), c.unplugged ? "MIDI connect error." : "");
        if (c.unplugged)
        {
            m_instrument.SetPresent(true);
            EXPECT_TRUE(output->Send(third)) << "plugged in again: the send reopens the device";
            EXPECT_EQ(trace.Text(), "MIDI connect error.MIDI reconnected.");
        }
        std::vector<Bytes> received;
        for (const auto& entry : m_instrument.GetAcceptedDataSets())
            received.push_back(entry.bytes);
        // When unplugged, `second` is refused and never reaches the instrument, and `third`
        // arrives after the reconnect.
        EXPECT_EQ(received, c.unplugged ? (std::vector<Bytes>{first, third}) : (std::vector<Bytes>{first, second}));

        // Deletes the device and lets its pacing run out, so the next case starts fresh.
        CVeyMidiOutDevices::GetInstance().DeleteAll();
        m_clock.Advance(wireTime + 1);
    }
}

// A message handed over at once that the driver never reports done fails after the send
// time-out, and the next message goes out whole: the output's own buffer is back in the header.
TEST_F(MidiDevices, AMessageHandedOverAtOnceThatNeverFinishesFailsAndTheNextGoesOutWhole)
{
    CVeyMidiOutDevice* output = AddOutput("Talvarix");
    ASSERT_TRUE(output->Send(m_instrument.MakeDataSet(0x0200000, {1}, 0x10)));
    // Moves past the pacing of the first message, so the next send is handed over at once.
    m_clock.Advance(100);
    m_backend.SetNeverDone("Talvarix", true);
    const Bytes stuck = m_instrument.MakeDataSet(0x0200001, {2}, 0x10);
    const DWORD start = GetTickCount();
    EXPECT_FALSE(output->Send(stuck));
    // At least 2000 virtual ms pass before the send gives up.
    EXPECT_GE(TickDifference(GetTickCount(), start), 2000) << "the send time-out";
    m_backend.SetNeverDone("Talvarix", false);
    m_clock.Advance(100);
    const Bytes next = m_instrument.MakeDataSet(0x0200010, {3, 4, 5}, 0x10);
    EXPECT_TRUE(output->Send(next));
    m_clock.Advance(100);
    EXPECT_TRUE(output->Send(next)) << "and the one after it, at once again";
    const auto received = m_instrument.GetAcceptedDataSets();
    // The stuck message still reached the instrument; only its completion was withheld. So index 1
    // is the stuck send, and indices 2 and 3 are the whole later messages.
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[2].bytes, next);
    EXPECT_EQ(received[3].bytes, next);
}

TEST_F(MidiDevices, UnplugDuringATransferFailsTheSendAndNothingHangs)
{
    CMidiInDevice* input = AddInput("Talvarix");
    CVeyMidiOutDevice* output = AddOutput("Talvarix");
    m_instrument.SetReplyDelay(100);
    // Requests 0x100 bytes with a 100 ms reply delay; the instrument is unplugged before the reply
    // can go out.
    ASSERT_TRUE(output->Send(m_instrument.MakeRequest(0x6000000, 0x100)));
    m_instrument.SetPresent(false);
    EXPECT_FALSE(PollUntil(input, 1, 3000)) << "the answer never comes";
    // This send fails, and the input device is closed along with the output.
    EXPECT_FALSE(output->Send(m_instrument.MakeDataSet(0x6000000, {1}, 0x10)));
    EXPECT_FALSE(input->IsOpen());
    m_instrument.SetPresent(true);
    ASSERT_TRUE(output->Send(m_instrument.MakeRequest(0x6000000, 2)));
    EXPECT_TRUE(PollUntil(input, 1)) << "plugged in again: the next send reopens both devices";
}

TEST_F(MidiDevices, ABurstOfDataSetsIsPacedByWireTime)
{
    CVeyMidiOutDevice* output = AddOutput("Talvarix");
    const Bytes block(0x100, 0x01);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(output->Send(m_instrument.MakeDataSet(0x6000000, block, 0x10)));
    const auto received = m_instrument.GetAcceptedDataSets();
    ASSERT_EQ(received.size(), 4u);
    const DWORD wireTime = static_cast<DWORD>(received[0].bytes.size() * 1000 / 3125);   // 85 ms
    // The instrument accepted each message exactly wireTime after the previous one, so
    // back-to-back sends were spaced by pacing.
    for (size_t i = 1; i < received.size(); ++i)
        EXPECT_EQ(received[i].tick - received[i - 1].tick, wireTime);
}

TEST_F(MidiDevices, DisplayNamesMarkDevicesThatAreNotOpen)
{
    CVeyMidiOutDevice* present = AddOutput("Talvarix");
    CVeyMidiOutDevice* absent = AddOutput("Port A");
    ASSERT_TRUE(present->Open());
    EXPECT_FALSE(absent->Open());
    const struct
    {
        std::string shown;
        std::string stripped;
    } cases[] = {
        {VeyMidiDisplayName(*present), "Talvarix"},
        {VeyMidiDisplayName(*absent), "Port A"},
        {"Port A", "Port A"},
        {"Port A (Unconnected) (Unconnected)", "Port A (Unconnected)"},
    };
    EXPECT_EQ(VeyMidiDisplayName(*absent), "Port A (Unconnected)");
    EXPECT_EQ(VeyMidiDisplayName(*present), "Talvarix");
    for (const auto& c : cases)
        EXPECT_EQ(VeyMidiStripDisplayName(c.shown), c.stripped) << c.shown;
    // Only ports that are present are listed, so the absent "Port A" does not appear.
    EXPECT_EQ(CNormalMidiDeviceFactory::GetInstance().GetOutputNames(), (std::vector<std::string>{"Talvarix"}));
}
}

namespace
{
// A MIDI system that cannot be reached.
class CUnreachableBackend final : public IMidiBackend
{
public:
    std::vector<CMidiPortEntry> GetInputPorts() override { return {}; }
    std::vector<CMidiPortEntry> GetOutputPorts() override { return {}; }
    MMRESULT OpenInput(UINT, IMidiInputSink*, std::unique_ptr<IMidiInputConnection>&) override { return MMSYSERR_NODRIVER; }
    MMRESULT OpenOutput(UINT, std::unique_ptr<IMidiOutputConnection>&) override { return MMSYSERR_NODRIVER; }
    std::string GetProblem() override { return "The ALSA sequencer cannot be reached."; }
};

TEST(MidiDeviceFactory, WithoutAMidiSystemTheFactoryListsNothingAndSaysWhy)
{
    CUnreachableBackend backend;
    CScopedMidiBackend scoped(&backend);
    CTraceCapture trace;
    CNormalMidiDeviceFactory& factory = CNormalMidiDeviceFactory::GetInstance();
    // The factory still opens and traces the backend's problem text, followed by a newline.
    EXPECT_TRUE(factory.Open());
    EXPECT_EQ(trace.Text(), "The ALSA sequencer cannot be reached.\n");
    EXPECT_TRUE(factory.GetInputNames().empty());
    EXPECT_TRUE(factory.GetOutputNames().empty());
    // Owned here because it is not placed in the global device list.
    std::unique_ptr<CVeyMidiOutDevice> output(factory.CreateOutputDevice("Talvarix"));
    EXPECT_FALSE(output->Open());
    EXPECT_FALSE(output->Send({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}));
}

// Devices left open in the device lists are closed by static destruction, after the platform's
// own objects made on first use: the process must still end cleanly (under the sanitizers, with
// no use after free), and as well when the devices were deleted first.
TEST(MidiDeviceShutDown, DevicesStillOpenAtExitCloseCleanlyInEitherOrder)
{
    // "open" leaves the devices open at exit, while "released" deletes them first. Either way the
    // helper must print "opened" and then exit with status 0.
    for (const char* mode : {"open", "released"})
    {
        SCOPED_TRACE(mode);
        CChildProcess helper(BuildTree::ExitOrderHelper(), {mode});
        EXPECT_EQ(helper.ReadLine(), "opened");
        EXPECT_EQ(helper.Wait(), 0);
    }
}
}
