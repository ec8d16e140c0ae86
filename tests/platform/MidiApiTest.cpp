// The multimedia MIDI functions over the virtual backend: buffer bookkeeping, completions,
// presence; and the RtMidi backend where no MIDI system can be reached.
#include "platform/AllSystemsMidiBackend.h"
#include "platform/MidiApi.h"
#include "platform/VirtualMidiBackend.h"
#include "tests/support/VirtualClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// Collects every input callback as (message, param1), in call order. The instance value passed at
// open is the log's own address.
struct CCallbackLog
{
    std::vector<std::pair<UINT, DWORD_PTR>> calls;

    static void Callback(HMIDIIN, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR)
    {
        // instance is the dwInstance given to midiInOpen, here the address of a CCallbackLog.
        reinterpret_cast<CCallbackLog*>(instance)->calls.emplace_back(message, param1);
    }
};

struct CBuffer
{
    // Zero-initialized, so flags start clear and only prepare sets them.
    MIDIHDR header{};
    // Only four bytes, so a longer system-exclusive message spreads over several buffers.
    char data[4];
    CBuffer()
    {
        header.lpData = data;
        header.dwBufferLength = sizeof data;
    }
};

TEST(MidiApi, InputBuffersAreFilledAndReturnedInTheOrderAdded)
{
    CVirtualMidiBackend backend;
    backend.AddInput("In");
    CScopedMidiBackend scoped(&backend);
    CCallbackLog log;
    HMIDIIN handle = nullptr;
    ASSERT_EQ(midiInOpen(&handle, 0, reinterpret_cast<DWORD_PTR>(&CCallbackLog::Callback),
                         reinterpret_cast<DWORD_PTR>(&log), CALLBACK_FUNCTION), MMSYSERR_NOERROR);
    CBuffer a, b, c;
    // Adding a header before it is prepared fails with MIDIERR_UNPREPARED.
    EXPECT_EQ(midiInAddBuffer(handle, &a.header, sizeof(MIDIHDR)), MIDIERR_UNPREPARED);
    for (CBuffer* buffer : {&a, &b, &c})
    {
        ASSERT_EQ(midiInPrepareHeader(handle, &buffer->header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(midiInAddBuffer(handle, &buffer->header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
    }
    // A header still in the queue cannot be unprepared.
    EXPECT_EQ(midiInUnprepareHeader(handle, &a.header, sizeof(MIDIHDR)), MIDIERR_STILLPLAYING);

    backend.Send("In", {0x90, 0x40, 0x7F});
    // Before midiInStart, input is dropped; only the MIM_OPEN from opening is logged.
    EXPECT_TRUE(log.calls.size() == 1 && log.calls[0].first == MIM_OPEN) << "nothing arrives before start";
    ASSERT_EQ(midiInStart(handle), MMSYSERR_NOERROR);
    backend.Send("In", {0x90, 0x40, 0x7F});
    // The six bytes fill a with four and b with the last two; c stays queued.
    backend.Send("In", {0xF0, 0x01, 0x02, 0x03, 0x04, 0xF7});   // six bytes: two buffers of four
    ASSERT_EQ(log.calls.size(), 4u);
    // The short message is packed low byte first: status 0x90, then 0x40, then 0x7F, giving
    // 0x7F4090.
    EXPECT_EQ(log.calls[1], std::make_pair(MIM_DATA, DWORD_PTR{0x7F4090}));
    EXPECT_EQ(log.calls[2], std::make_pair(MIM_LONGDATA, reinterpret_cast<DWORD_PTR>(&a.header)));
    EXPECT_EQ(log.calls[3], std::make_pair(MIM_LONGDATA, reinterpret_cast<DWORD_PTR>(&b.header)));
    EXPECT_EQ(a.header.dwBytesRecorded, 4u);
    EXPECT_EQ(b.header.dwBytesRecorded, 2u);
    EXPECT_EQ(std::memcmp(b.data, "\x04\xF7", 2), 0);
    // A filled buffer comes back prepared and done, no longer flagged in the queue.
    EXPECT_EQ(MidiHeaderFlags(&a.header), MHDR_PREPARED | MHDR_DONE);

    // Close is refused while any buffer is still queued. a and b were handed back, so only c
    // blocks it.
    EXPECT_EQ(midiInClose(handle), MIDIERR_STILLPLAYING) << "buffer c is still queued";
    ASSERT_EQ(midiInReset(handle), MMSYSERR_NOERROR);
    // Reset returns c through MIM_LONGDATA with nothing recorded.
    EXPECT_EQ(log.calls.back(), std::make_pair(MIM_LONGDATA, reinterpret_cast<DWORD_PTR>(&c.header)));
    EXPECT_EQ(c.header.dwBytesRecorded, 0u);
    EXPECT_EQ(midiInUnprepareHeader(handle, &c.header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
    EXPECT_EQ(midiInClose(handle), MMSYSERR_NOERROR);
    EXPECT_EQ(log.calls.back().first, MIM_CLOSE);
    // After a successful close the handle is gone, so a second close reports an invalid handle.
    EXPECT_EQ(midiInClose(handle), MMSYSERR_INVALHANDLE);
}

// The program's thread hands a filled buffer back as soon as it is told, while the driver's
// callback that told it may still be running: the handback must not wait for that callback.
TEST(MidiApi, AFilledBufferCanBeHandedBackWhileItsCallbackRuns)
{
    CVirtualMidiBackend backend;
    backend.AddInput("In");
    CScopedMidiBackend scoped(&backend);
    struct CHandback
    {
        HMIDIIN handle = nullptr;
        int filled = 0;
        bool handedBack = false;

        // The first filled buffer is handed back from another thread; Reset's return of it is not.
        static void Callback(HMIDIIN, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR)
        {
            auto* self = reinterpret_cast<CHandback*>(instance);
            // filled counts every MIM_LONGDATA. Only the first is handed back, so Reset's later
            // return of the same buffer is ignored.
            if (message != MIM_LONGDATA || self->filled++ > 0)
                return;
            struct CDone
            {
                std::mutex mutex;
                std::condition_variable signal;
                bool finished = false;
            };
            // Shared, so a handback that is still blocked when the wait gives up stays harmless.
            auto done = std::make_shared<CDone>();
            std::thread program([done, handle = self->handle, header = reinterpret_cast<MIDIHDR*>(param1)] {
                // Re-adds the header from another thread while this callback is still running.
                midiInAddBuffer(handle, header, sizeof(MIDIHDR));
                std::lock_guard<std::mutex> lock(done->mutex);
                done->finished = true;
                done->signal.notify_one();
            });
            {
                std::unique_lock<std::mutex> lock(done->mutex);
                // Waits up to 10 s. A false result means the add stayed blocked behind the running
                // callback.
                self->handedBack =
                    done->signal.wait_for(lock, std::chrono::seconds(10), [&] { return done->finished; });
            }
            // Joined only when it finished; otherwise detached so the test does not hang on a
            // blocked add.
            if (self->handedBack)
                program.join();
            else
                program.detach();
        }
    } handback;
    ASSERT_EQ(midiInOpen(&handback.handle, 0, reinterpret_cast<DWORD_PTR>(&CHandback::Callback),
                         reinterpret_cast<DWORD_PTR>(&handback), CALLBACK_FUNCTION), MMSYSERR_NOERROR);
    CBuffer buffer;
    ASSERT_EQ(midiInPrepareHeader(handback.handle, &buffer.header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(midiInAddBuffer(handback.handle, &buffer.header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(midiInStart(handback.handle), MMSYSERR_NOERROR);

    backend.Send("In", {0xF0, 0x01, 0xF7});
    // The add returned while the callback was still running.
    EXPECT_TRUE(handback.handedBack);
    // After the handback the header is queued again: prepared and in the queue, not done.
    EXPECT_EQ(MidiHeaderFlags(&buffer.header), MHDR_PREPARED | MHDR_INQUEUE) << "queued again";

    // Reset returns the re-queued buffer. The callback ignores that return because filled is
    // already above 0.
    ASSERT_EQ(midiInReset(handback.handle), MMSYSERR_NOERROR);
    ASSERT_EQ(midiInUnprepareHeader(handback.handle, &buffer.header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
    EXPECT_EQ(midiInClose(handback.handle), MMSYSERR_NOERROR);
}

TEST(MidiApi, OutputReportsLongMessagesDoneWhenTheDriverSaysSo)
{
    CVirtualClock clock;
    CVirtualMidiBackend backend;
    std::vector<std::vector<BYTE>> received;
    backend.AddOutput("Out", [&](const std::vector<BYTE>& bytes) { received.push_back(bytes); });
    // Completions go through the virtual clock, so a long message becomes done only when the clock
    // is advanced by its delay.
    backend.SetScheduler([&](DWORD delay, std::function<void()> action) { clock.After(delay, std::move(action)); });
    backend.SetDoneDelay("Out", 40);
    CScopedMidiBackend scoped(&backend);

    HMIDIOUT handle = nullptr;
    // CALLBACK_FUNCTION with a null callback is rejected; CALLBACK_NULL opens.
    EXPECT_EQ(midiOutOpen(&handle, 0, 0, 0, CALLBACK_FUNCTION), MMSYSERR_INVALFLAG);
    ASSERT_EQ(midiOutOpen(&handle, 0, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    char data[] = {'\xF0', '\x7E', '\xF7'};
    MIDIHDR header{};
    header.lpData = data;
    header.dwBufferLength = 3;
    EXPECT_EQ(midiOutLongMsg(handle, &header, sizeof header), MIDIERR_UNPREPARED);
    ASSERT_EQ(midiOutPrepareHeader(handle, &header, sizeof header), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutLongMsg(handle, &header, sizeof header), MMSYSERR_NOERROR);
    // Until the driver's completion the header is not done, and both unprepare and close are
    // refused.
    EXPECT_FALSE(MidiHeaderFlags(&header) & MHDR_DONE);
    EXPECT_EQ(midiOutUnprepareHeader(handle, &header, sizeof header), MIDIERR_STILLPLAYING);
    EXPECT_EQ(midiOutClose(handle), MIDIERR_STILLPLAYING);
    // After 40 ms the scheduled completion runs and marks the header done.
    clock.Advance(40);
    EXPECT_TRUE(MidiHeaderFlags(&header) & MHDR_DONE);

    // A reset hands back what never got done; a completion after the close touches nothing.
    backend.SetNeverDone("Out", true);
    ASSERT_EQ(midiOutLongMsg(handle, &header, sizeof header), MMSYSERR_NOERROR);
    // With completions switched off, only the reset marks the header done.
    ASSERT_EQ(midiOutReset(handle), MMSYSERR_NOERROR);
    EXPECT_TRUE(MidiHeaderFlags(&header) & MHDR_DONE);
    backend.SetNeverDone("Out", false);
    // This send's completion is scheduled 40 ms on, but the reset and close below come first,
    // leaving it pending on the clock.
    ASSERT_EQ(midiOutLongMsg(handle, &header, sizeof header), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutReset(handle), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutUnprepareHeader(handle, &header, sizeof header), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutClose(handle), MMSYSERR_NOERROR);

    // Nor does it touch the same header sent again through the next output opened, which takes
    // over what the closed one left behind.
    HMIDIOUT next = nullptr;
    ASSERT_EQ(midiOutOpen(&next, 0, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    backend.SetNeverDone("Out", true);
    ASSERT_EQ(midiOutPrepareHeader(next, &header, sizeof header), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutLongMsg(next, &header, sizeof header), MMSYSERR_NOERROR);
    // Advancing 100 ms runs the completion left from the closed handle. The header, now in flight
    // on next, must stay not done.
    clock.Advance(100);
    EXPECT_FALSE(MidiHeaderFlags(&header) & MHDR_DONE);
    EXPECT_EQ(midiOutClose(next), MIDIERR_STILLPLAYING);
    ASSERT_EQ(midiOutReset(next), MMSYSERR_NOERROR);
    // The never-done send ends only through the reset.
    EXPECT_TRUE(MidiHeaderFlags(&header) & MHDR_DONE);
    ASSERT_EQ(midiOutUnprepareHeader(next, &header, sizeof header), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutClose(next), MMSYSERR_NOERROR);
    // One delivery for each of the four long messages sent.
    EXPECT_EQ(received.size(), 4u);
}

// Several long messages in flight at once, completed in another order than they were sent: each
// header is still held until its own completion, and a header in flight cannot be sent again.
TEST(MidiApi, MessagesInFlightTogetherAreEachDoneByTheirOwnCompletion)
{
    CVirtualClock clock;
    CVirtualMidiBackend backend;
    backend.AddOutput("Out", nullptr);
    backend.SetScheduler([&](DWORD delay, std::function<void()> action) { clock.After(delay, std::move(action)); });
    CScopedMidiBackend scoped(&backend);
    HMIDIOUT handle = nullptr;
    ASSERT_EQ(midiOutOpen(&handle, 0, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    char first[] = {'\xF0', '\x01', '\xF7'};
    char second[] = {'\xF0', '\x02', '\xF7'};
    char third[] = {'\xF0', '\x03', '\xF7'};
    MIDIHDR headers[3]{};
    char* data[3] = {first, second, third};
    for (int i = 0; i < 3; ++i)
    {
        headers[i].lpData = data[i];
        headers[i].dwBufferLength = 3;
        ASSERT_EQ(midiOutPrepareHeader(handle, &headers[i], sizeof(MIDIHDR)), MMSYSERR_NOERROR);
    }
    // Each header's completion delay is set just before it is sent: header 0 at 40, header 1 at
    // 10, header 2 at 25.
    const DWORD delays[3] = {40, 10, 25};
    for (int i = 0; i < 3; ++i)
    {
        backend.SetDoneDelay("Out", delays[i]);
        ASSERT_EQ(midiOutLongMsg(handle, &headers[i], sizeof(MIDIHDR)), MMSYSERR_NOERROR);
    }
    // A header still in flight cannot be sent again; the result is MIDIERR_NOTREADY.
    EXPECT_EQ(midiOutLongMsg(handle, &headers[0], sizeof(MIDIHDR)), MIDIERR_NOTREADY);
    EXPECT_EQ(midiOutLongMsg(handle, &headers[2], sizeof(MIDIHDR)), MIDIERR_NOTREADY);

    const auto done = [&](int i) { return (MidiHeaderFlags(&headers[i]) & MHDR_DONE) != 0; };
    // At 10 only header 1 is done. The other two still block unprepare and close.
    clock.Advance(10);
    EXPECT_FALSE(done(0));
    EXPECT_TRUE(done(1));
    EXPECT_FALSE(done(2));
    EXPECT_EQ(midiOutUnprepareHeader(handle, &headers[0], sizeof(MIDIHDR)), MIDIERR_STILLPLAYING);
    EXPECT_EQ(midiOutUnprepareHeader(handle, &headers[2], sizeof(MIDIHDR)), MIDIERR_STILLPLAYING);
    EXPECT_EQ(midiOutClose(handle), MIDIERR_STILLPLAYING);
    // The header that is done goes out again while the others are still in flight.
    backend.SetDoneDelay("Out", 5);
    // Header 1 goes out again at 10 with a 5 ms delay, so it is due at 15.
    ASSERT_EQ(midiOutLongMsg(handle, &headers[1], sizeof(MIDIHDR)), MMSYSERR_NOERROR);
    EXPECT_FALSE(done(1));
    // At 25 header 1 (due 15) and header 2 (due 25) are done; header 0 is still due at 40.
    clock.Advance(15);
    EXPECT_FALSE(done(0));
    EXPECT_TRUE(done(1));
    EXPECT_TRUE(done(2));
    // At 40 header 0's completion runs.
    clock.Advance(15);
    EXPECT_TRUE(done(0));
    for (MIDIHDR& header : headers)
    {
        // Every header has left the queue and unprepares.
        EXPECT_EQ(MidiHeaderFlags(&header) & MHDR_INQUEUE, 0u);
        EXPECT_EQ(midiOutUnprepareHeader(handle, &header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
    }
    EXPECT_EQ(midiOutClose(handle), MMSYSERR_NOERROR);
}

// A driver that reports its messages done from a thread of its own, as a hardware driver does,
// while the program sends and resets: every message ends done exactly when its completion or the
// reset says so, and none is left held. (Run under ThreadSanitizer with Q9_TSAN.)
TEST(MidiApi, CompletionsFromTheDriversThreadRaceNothingOfTheSender)
{
    std::mutex mutex;
    std::condition_variable woken;
    std::vector<std::function<void()>> queued;
    bool stopping = false;
    std::thread driver([&] {
        std::unique_lock<std::mutex> lock(mutex);
        while (true)
        {
            // Wakes for new work or for stopping. It returns only once stopping is set and nothing
            // is queued, so every queued completion runs before the thread ends.
            woken.wait(lock, [&] { return stopping || !queued.empty(); });
            if (queued.empty())
                return;
            std::vector<std::function<void()>> actions;
            // Taken out under the lock, then run unlocked, so the sender can queue more while
            // completions run.
            actions.swap(queued);
            lock.unlock();
            for (auto& action : actions)
                action();
            lock.lock();
        }
    });
    CVirtualMidiBackend backend;
    backend.AddOutput("Out", nullptr);
    backend.SetDoneDelay("Out", 1);
    // The delay is ignored: the driver thread runs each completion as soon as it gets to it.
    backend.SetScheduler([&](DWORD, std::function<void()> action) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            queued.push_back(std::move(action));
        }
        woken.notify_one();
    });
    {
        CScopedMidiBackend scoped(&backend);
        HMIDIOUT handle = nullptr;
        ASSERT_EQ(midiOutOpen(&handle, 0, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
        char data[2][3] = {{'\xF0', '\x01', '\xF7'}, {'\xF0', '\x02', '\xF7'}};
        MIDIHDR headers[2]{};
        for (int i = 0; i < 2; ++i)
        {
            headers[i].lpData = data[i];
            headers[i].dwBufferLength = 3;
            ASSERT_EQ(midiOutPrepareHeader(handle, &headers[i], sizeof(MIDIHDR)), MMSYSERR_NOERROR);
        }
        const auto waitUntilDone = [](MIDIHDR& header) {
            while (!(MidiHeaderFlags(&header) & MHDR_DONE))
                std::this_thread::yield();
        };
        for (int round = 0; round < 2000; ++round)
        {
            // Alternates the two headers. The odd round before each reuse waited for both, so
            // neither is in flight when sent again.
            MIDIHDR& header = headers[round % 2];
            ASSERT_EQ(midiOutLongMsg(handle, &header, sizeof(MIDIHDR)), MMSYSERR_NOERROR) << round;
            if (round % 7 == 0)
            {
                // Every seventh round resets right after a send; the header just sent must be done
                // on return, whether or not its completion has run yet.
                ASSERT_EQ(midiOutReset(handle), MMSYSERR_NOERROR);
                EXPECT_TRUE(MidiHeaderFlags(&header) & MHDR_DONE) << round;
            }
            // Every other message waits for the one before it, so two are often in flight.
            if (round % 2 == 1)
            {
                waitUntilDone(headers[0]);
                waitUntilDone(headers[1]);
            }
        }
        // The last completions may still be running on the driver thread, so both headers are
        // awaited before they are unprepared.
        waitUntilDone(headers[0]);
        waitUntilDone(headers[1]);
        for (MIDIHDR& header : headers)
        {
            EXPECT_EQ(MidiHeaderFlags(&header) & MHDR_INQUEUE, 0u);
            EXPECT_EQ(midiOutUnprepareHeader(handle, &header, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
        }
        EXPECT_EQ(midiOutClose(handle), MMSYSERR_NOERROR);
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    woken.notify_one();
    driver.join();
}

TEST(MidiApi, UnpluggedDevicesLeaveTheListsAndTheirHandlesDie)
{
    CVirtualMidiBackend backend;
    backend.AddOutput("Out", nullptr);
    backend.AddOutput("Other", nullptr);
    CScopedMidiBackend scoped(&backend);
    HMIDIOUT handle = nullptr;
    ASSERT_EQ(midiOutOpen(&handle, 0, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    MIDIOUTCAPS caps;
    // A handle cast to an id is accepted by midiOutGetDevCaps and names the device it opened.
    ASSERT_EQ(midiOutGetDevCaps(reinterpret_cast<UINT_PTR>(handle), &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.szPname, "Out");
    backend.SetPresent("Out", false);
    // Unplugging removes the device from the list and renumbers the rest: device 0 is now "Other".
    EXPECT_EQ(midiOutGetNumDevs(), 1u);
    ASSERT_EQ(midiOutGetDevCaps(UINT_PTR{0}, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.szPname, "Other");
    // The unplugged device's handle stops working for queries and for messages.
    EXPECT_NE(midiOutGetDevCaps(reinterpret_cast<UINT_PTR>(handle), &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_NE(midiOutShortMsg(handle, 0x90), MMSYSERR_NOERROR);
    backend.SetPresent("Out", true);
    // Plugging the device back in does not revive the old handle.
    EXPECT_NE(midiOutGetDevCaps(reinterpret_cast<UINT_PTR>(handle), &caps, sizeof caps), MMSYSERR_NOERROR)
        << "a replugged device needs a new handle";
    // Closing the dead handle still succeeds.
    EXPECT_EQ(midiOutClose(handle), MMSYSERR_NOERROR);
    // An id past the list's end gives MMSYSERR_BADDEVICEID.
    EXPECT_EQ(midiOutGetDevCaps(UINT_PTR{5}, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
}

TEST(MidiApi, AlsaPortNumbersAreStripped)
{
    // Each case pairs a name as listed with the name kept after stripping. A trailing "
    // client:port" is removed only when a blank precedes it and nothing follows it.
    const struct
    {
        const char* shown;
        const char* stored;
    } cases[] = {
        {"Talvarix:Talvarix MIDI 1 20:0", "Talvarix:Talvarix MIDI 1"},
        {"Midi Through:Midi Through Port-0 14:0", "Midi Through:Midi Through Port-0"},
        {"Synth:Port2:0", "Synth:Port2:0"},   // no blank before the numbers: part of the name
        {"Synth 128:10 ", "Synth 128:10 "},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripAlsaPortNumbers(c.shown), c.stored) << c.shown;
}

// Where the MIDI system cannot be reached (no ALSA sequencer, no JACK server), the backend
// lists nothing, opens nothing, and says why instead of failing.
TEST(MidiApi, RtMidiBackendWithoutAMidiSystemListsNothingAndSaysWhy)
{
    for (EMidiApi api : {EMidiApi::Alsa, EMidiApi::Jack})
    {
        SCOPED_TRACE(api == EMidiApi::Alsa ? "ALSA" : "JACK");
        if (api == EMidiApi::Jack)
            setenv("JACK_DEFAULT_SERVER", "q9-no-such-server", 1);
        std::unique_ptr<IMidiBackend> backend = CreateRtMidiBackend(api);
        const auto inputs = backend->GetInputPorts();
        const auto outputs = backend->GetOutputPorts();
        if (api == EMidiApi::Jack)
            unsetenv("JACK_DEFAULT_SERVER");
        // A backend that reached its system reports no problem and has nothing to check here.
        if (backend->GetProblem().empty())
            continue;   // this machine has the MIDI system: nothing to check here
        EXPECT_TRUE(inputs.empty());
        EXPECT_TRUE(outputs.empty());
        std::unique_ptr<IMidiOutputConnection> connection;
        // Opening fails and leaves the connection empty.
        EXPECT_NE(backend->OpenOutput(0, connection), MMSYSERR_NOERROR);
        EXPECT_FALSE(connection);
    }
}

// A MIDI system that cannot be reached.
class CUnreachableBackend final : public IMidiBackend
{
public:
    // Lists no ports, fails every open with MMSYSERR_BADDEVICEID, and reports the problem text
    // given here.
    explicit CUnreachableBackend(std::string problem) : m_problem(std::move(problem)) {}
    std::vector<CMidiPortEntry> GetInputPorts() override { return {}; }
    std::vector<CMidiPortEntry> GetOutputPorts() override { return {}; }
    MMRESULT OpenInput(UINT, IMidiInputSink*, std::unique_ptr<IMidiInputConnection>&) override
    {
        return MMSYSERR_BADDEVICEID;
    }
    MMRESULT OpenOutput(UINT, std::unique_ptr<IMidiOutputConnection>&) override { return MMSYSERR_BADDEVICEID; }
    std::string GetProblem() override { return m_problem; }

private:
    std::string m_problem;
};

// The port names in list order, for comparing whole lists at once.
std::vector<std::string> Names(const std::vector<CMidiPortEntry>& entries)
{
    std::vector<std::string> names;
    for (const CMidiPortEntry& entry : entries)
        names.push_back(entry.name);
    return names;
}

// Both systems' ports in one list, the second's labelled; a number opens the port of that system.
TEST(MidiApi, AllSystemsBackendListsAndOpensEverySystemsPorts)
{
    auto alsa = std::make_unique<CVirtualMidiBackend>();
    auto jack = std::make_unique<CVirtualMidiBackend>();
    // References are kept because the unique_ptrs are moved into systems below.
    CVirtualMidiBackend& alsaPorts = *alsa;
    CVirtualMidiBackend& jackPorts = *jack;
    alsaPorts.AddInput("Midi Through:Midi Through Port-0");
    alsaPorts.AddOutput("Midi Through:Midi Through Port-0", nullptr);
    alsaPorts.AddOutput("USB Talvarix:Talvarix MIDI 1", nullptr);
    jackPorts.AddInput("Talvarix Sim Out:MIDI Out");
    jackPorts.AddOutput("Talvarix Sim:MIDI In", nullptr);
    std::vector<CAllSystemsMidiBackend::CSystem> systems;
    // The first system has an empty label; the expected names show the second's ports prefixed
    // with "JACK: ".
    systems.push_back({"", std::move(alsa), kAlsaSystemName});
    systems.push_back({kJackPortLabel, std::move(jack), kJackSystemName});
    CAllSystemsMidiBackend all(std::move(systems));

    EXPECT_EQ((std::vector<std::string>{"Midi Through:Midi Through Port-0", "JACK: Talvarix Sim Out:MIDI Out"}),
              Names(all.GetInputPorts()));
    EXPECT_EQ((std::vector<std::string>{"Midi Through:Midi Through Port-0", "USB Talvarix:Talvarix MIDI 1",
                                        "JACK: Talvarix Sim:MIDI In"}),
              Names(all.GetOutputPorts()));

    std::unique_ptr<IMidiOutputConnection> output;
    // Numbering runs through the first system's outputs, then the second's: 0 and 1 are ALSA, 2 is
    // JACK. So 2 opens the JACK port only.
    ASSERT_EQ(MMSYSERR_NOERROR, all.OpenOutput(2, output));
    EXPECT_EQ(1, jackPorts.GetOpenCount("Talvarix Sim:MIDI In"));
    EXPECT_EQ(0, alsaPorts.GetOpenCount("USB Talvarix:Talvarix MIDI 1"));
    std::unique_ptr<IMidiOutputConnection> alsaOutput;
    ASSERT_EQ(MMSYSERR_NOERROR, all.OpenOutput(1, alsaOutput));
    EXPECT_EQ(1, alsaPorts.GetOpenCount("USB Talvarix:Talvarix MIDI 1"));
    std::unique_ptr<IMidiOutputConnection> none;
    // 3 and ~0u lie past the combined list and give MMSYSERR_BADDEVICEID without filling the
    // connection.
    EXPECT_EQ(MMSYSERR_BADDEVICEID, all.OpenOutput(3, none));
    EXPECT_EQ(MMSYSERR_BADDEVICEID, all.OpenOutput(~0u, none));
    EXPECT_FALSE(none);
    EXPECT_EQ("", all.GetProblem());
}

// The problem is told only when no system can be reached, and then every system's reason.
TEST(MidiApi, AllSystemsBackendTellsAProblemOnlyWhenNoSystemAnswers)
{
    std::vector<CAllSystemsMidiBackend::CSystem> oneDown;
    oneDown.push_back({"", std::make_unique<CUnreachableBackend>("no ALSA sequencer"), kAlsaSystemName});
    oneDown.push_back({kJackPortLabel, std::make_unique<CVirtualMidiBackend>(), kJackSystemName});
    // One system reachable is enough: no problem is reported.
    EXPECT_EQ("", CAllSystemsMidiBackend(std::move(oneDown)).GetProblem());

    std::vector<CAllSystemsMidiBackend::CSystem> bothDown;
    bothDown.push_back({"", std::make_unique<CUnreachableBackend>("no ALSA sequencer"), kAlsaSystemName});
    bothDown.push_back({kJackPortLabel, std::make_unique<CUnreachableBackend>("no JACK server"), kJackSystemName});
    CAllSystemsMidiBackend all(std::move(bothDown));
    EXPECT_TRUE(all.GetInputPorts().empty());
    // With every system down the lists are empty, and the reasons are joined with newlines in
    // system order.
    EXPECT_EQ("no ALSA sequencer\nno JACK server", all.GetProblem());
}
}
