// A MIDI system whose library never returns: the caller waits no longer than the bound, the system
// is then left out and named once, the others go on, and a late answer brings it back.
#include "platform/AllSystemsMidiBackend.h"
#include "platform/BoundedMidiBackend.h"
#include "platform/MidiApi.h"
#include "platform/VirtualMidiBackend.h"
#include "tests/support/StuckMidiBackend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <pthread.h>
#include <sched.h>

namespace
{
// Short, as every stuck call costs the test this much; long enough for a healthy call on a busy
// machine, as every call of these tests goes through it.
constexpr std::chrono::milliseconds kBound{500};

std::vector<std::string> Names(const std::vector<CMidiPortEntry>& entries)
{
    std::vector<std::string> names;
    for (const CMidiPortEntry& entry : entries)
        names.push_back(entry.name);
    return names;
}

// Waits, with a generous bound, until the stuck call has returned.
bool WaitUntilAnswering(const CBoundedMidiBackend& backend)
{
    for (int i = 0; i < 10000 && backend.IsNotAnswering(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return !backend.IsNotAnswering();
}

class CRecordingSink final : public IMidiInputSink
{
public:
    void OnShortMessage(DWORD) override { ++messages; }
    void OnSysex(const BYTE*, size_t) override { ++messages; }
    std::atomic<int> messages{0};
};

class BoundedMidiBackendTest : public ::testing::Test
{
protected:
    // The gate is released before anything is destroyed: no stuck call outlives the test.
    void TearDown() override { m_gate->Release(); }

    std::shared_ptr<CStuckMidiBackend::CGate> m_gate = std::make_shared<CStuckMidiBackend::CGate>();
};
}

// JACK stuck, ALSA fine: ALSA's ports are listed and opened, JACK's are left out at once after the
// first bound, JACK is named once, and its problem says that it does not answer.
TEST_F(BoundedMidiBackendTest, AStuckSystemIsLeftOutAndNamedOnceWhileTheOtherGoesOn)
{
    auto alsa = std::make_unique<CVirtualMidiBackend>();
    CVirtualMidiBackend& alsaPorts = *alsa;
    alsaPorts.AddInput("USB Talvarix:Talvarix MIDI 1");
    alsaPorts.AddOutput("USB Talvarix:Talvarix MIDI 1", nullptr);
    auto jack = std::make_unique<CStuckMidiBackend>(m_gate, CStuckMidiBackend::kListing, std::vector<std::string>{"Sim:In"});
    std::vector<CAllSystemsMidiBackend::CSystem> systems;
    systems.push_back({"", std::move(alsa), kAlsaSystemName});
    systems.push_back({kJackPortLabel, std::move(jack), kJackSystemName});
    CAllSystemsMidiBackend all(std::move(systems), kBound);

    EXPECT_EQ(std::vector<std::string>{"USB Talvarix:Talvarix MIDI 1"}, Names(all.GetInputPorts()));
    EXPECT_EQ(std::vector<std::string>{kJackSystemName}, all.TakeSystemsNotAnswering());
    // Every later call is answered without waiting on the stuck one: one call is held, no more.
    EXPECT_EQ(std::vector<std::string>{"USB Talvarix:Talvarix MIDI 1"}, Names(all.GetOutputPorts()));
    EXPECT_EQ(std::vector<std::string>{"USB Talvarix:Talvarix MIDI 1"}, Names(all.GetInputPorts()));
    EXPECT_EQ(1, m_gate->waiting.load());
    EXPECT_TRUE(all.TakeSystemsNotAnswering().empty()) << "told once";
    EXPECT_EQ("", all.GetProblem()) << "ALSA still answers";

    std::unique_ptr<IMidiOutputConnection> output;
    ASSERT_EQ(MMSYSERR_NOERROR, all.OpenOutput(0, output));
    EXPECT_EQ(1, alsaPorts.GetOpenCount("USB Talvarix:Talvarix MIDI 1"));
    std::unique_ptr<IMidiOutputConnection> none;
    EXPECT_EQ(MMSYSERR_BADDEVICEID, all.OpenOutput(1, none));
    output.reset();
    EXPECT_EQ(0, alsaPorts.GetOpenCount("USB Talvarix:Talvarix MIDI 1"));

    CBoundedMidiBackend jackAlone(kJackSystemName,
                                  std::make_unique<CStuckMidiBackend>(m_gate, CStuckMidiBackend::kListing, std::vector<std::string>{}),
                                  kBound);
    EXPECT_TRUE(jackAlone.GetInputPorts().empty());
    EXPECT_EQ("The MIDI system JACK does not answer, so its MIDI devices are not listed.", jackAlone.GetProblem());
}

// A system that answers late is listed again by the next listing, and a later hang is told again.
TEST_F(BoundedMidiBackendTest, ASystemThatAnswersLateIsListedAgain)
{
    auto stuck = std::make_unique<CStuckMidiBackend>(m_gate, CStuckMidiBackend::kListing, std::vector<std::string>{"Sim:In"});
    CStuckMidiBackend& jack = *stuck;
    CBoundedMidiBackend backend(kJackSystemName, std::move(stuck), kBound);
    EXPECT_TRUE(backend.GetInputPorts().empty());
    EXPECT_TRUE(backend.IsNotAnswering());
    EXPECT_EQ(std::vector<std::string>{kJackSystemName}, backend.TakeSystemsNotAnswering());

    jack.SetStuck(0);
    m_gate->Release();
    ASSERT_TRUE(WaitUntilAnswering(backend));
    EXPECT_EQ(std::vector<std::string>{"Sim:In"}, Names(backend.GetInputPorts()));
    EXPECT_EQ("", backend.GetProblem());
    EXPECT_TRUE(backend.TakeSystemsNotAnswering().empty());
}

namespace
{
// A system whose listing keeps the processor busy, as a library loaded from a cold disk or run
// under a checker does: for the time given, or until `stop` is set.
class CBusyMidiBackend final : public IMidiBackend
{
public:
    // `beforeWork` runs on the system's thread as each listing starts.
    CBusyMidiBackend(std::chrono::milliseconds busy, std::shared_ptr<std::atomic<bool>> stop,
                     std::function<void()> beforeWork = {})
        : m_busy(busy), m_stop(std::move(stop)), m_beforeWork(std::move(beforeWork))
    {
    }

    std::vector<CMidiPortEntry> GetInputPorts() override
    {
        if (m_beforeWork)
            m_beforeWork();
        const auto end = std::chrono::steady_clock::now() + m_busy;
        volatile uint64_t turns = 0;
        while (!m_stop->load() && std::chrono::steady_clock::now() < end)
            turns = turns + 1;
        return {CMidiPortEntry{"Sim:In"}};
    }
    std::vector<CMidiPortEntry> GetOutputPorts() override { return {}; }
    MMRESULT OpenInput(UINT, IMidiInputSink*, std::unique_ptr<IMidiInputConnection>&) override { return MMSYSERR_NODRIVER; }
    MMRESULT OpenOutput(UINT, std::unique_ptr<IMidiOutputConnection>&) override { return MMSYSERR_NODRIVER; }
    std::string GetProblem() override { return std::string(); }

private:
    std::chrono::milliseconds m_busy;
    std::shared_ptr<std::atomic<bool>> m_stop;
    std::function<void()> m_beforeWork;
};

// Pins the calling thread to `processor`.
void PinTo(int processor)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(processor, &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}
}

// A call that works on the processor past the bound is waited for, not taken for a stuck system;
// one that never stops working gives way after ten bounds.
TEST_F(BoundedMidiBackendTest, ACallBusyOnTheProcessorIsWaitedForUpToTenBounds)
{
    auto stop = std::make_shared<std::atomic<bool>>(false);
    {
        CBoundedMidiBackend slow(kJackSystemName, std::make_unique<CBusyMidiBackend>(3 * kBound, stop), kBound);
        EXPECT_EQ(std::vector<std::string>{"Sim:In"}, Names(slow.GetInputPorts()));
        EXPECT_FALSE(slow.IsNotAnswering());
        EXPECT_TRUE(slow.TakeSystemsNotAnswering().empty());
    }
    constexpr std::chrono::milliseconds kShortBound{100};
    CBoundedMidiBackend spinning(kJackSystemName, std::make_unique<CBusyMidiBackend>(std::chrono::hours(1), stop),
                                 kShortBound);
    EXPECT_TRUE(spinning.GetInputPorts().empty());
    EXPECT_EQ(std::vector<std::string>{kJackSystemName}, spinning.TakeSystemsNotAnswering());
    stop->store(true);
    EXPECT_TRUE(WaitUntilAnswering(spinning));
}

// On a machine busy with other work the system's thread may be ready to run and get almost none of
// the processor: it is working all the same, and is waited for. Here it shares one processor, at
// the lowest priority, with a thread that never stops.
TEST_F(BoundedMidiBackendTest, ACallReadyToRunWithoutAProcessorIsWaitedFor)
{
    const int processor = sched_getcpu();
    ASSERT_GE(processor, 0);
    auto stop = std::make_shared<std::atomic<bool>>(false);
    std::thread hog([processor, stop] {
        PinTo(processor);
        volatile uint64_t turns = 0;
        while (!stop->load())
            turns = turns + 1;
    });
    const auto starve = [processor] {
        PinTo(processor);
        sched_param lowest{};
        sched_setscheduler(0, SCHED_IDLE, &lowest);
    };
    {
        CBoundedMidiBackend starved(kJackSystemName, std::make_unique<CBusyMidiBackend>(3 * kBound, stop, starve),
                                    kBound);
        EXPECT_EQ(std::vector<std::string>{"Sim:In"}, Names(starved.GetInputPorts()));
        EXPECT_TRUE(starved.TakeSystemsNotAnswering().empty());
    }
    stop->store(true);
    hog.join();
}

// Opening and closing are bounded too; a close that does not return in time leaves no call into
// the program's sink, since the handle behind it is gone once the close has returned.
TEST_F(BoundedMidiBackendTest, StuckOpensAndClosesReturnInTimeAndTheSinkIsNotCalledAfterTheClose)
{
    struct CCase
    {
        const char* name;
        int stuck;
    };
    const CCase cases[] = {
        {"opening", CStuckMidiBackend::kOpening},
        {"closing", CStuckMidiBackend::kClosing},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto gate = std::make_shared<CStuckMidiBackend::CGate>();
        auto stuck = std::make_unique<CStuckMidiBackend>(gate, c.stuck, std::vector<std::string>{"Sim:Out"});
        CRecordingSink sink;
        {
            CBoundedMidiBackend backend(kJackSystemName, std::move(stuck), kBound);
            std::unique_ptr<IMidiInputConnection> input;
            const MMRESULT result = backend.OpenInput(0, &sink, input);
            if (c.stuck == CStuckMidiBackend::kOpening)
            {
                EXPECT_EQ(MMSYSERR_NODRIVER, result);
                EXPECT_FALSE(input);
            }
            else
            {
                ASSERT_EQ(MMSYSERR_NOERROR, result);
                EXPECT_TRUE(input->IsPresent());
                input.reset();   // held; returns after the bound
                EXPECT_FALSE(backend.GetInputPorts().size()) << "not answering until the close returns";
            }
            EXPECT_EQ(std::vector<std::string>{kJackSystemName}, backend.TakeSystemsNotAnswering());
            gate->Release();
            ASSERT_TRUE(WaitUntilAnswering(backend));
        }
        EXPECT_EQ(0, sink.messages.load());
    }
}

// Through the multimedia functions: a stuck system's ports are not counted, and opening the other
// system's still works.
TEST_F(BoundedMidiBackendTest, TheMidiFunctionsCountOnlyTheSystemsThatAnswer)
{
    auto alsa = std::make_unique<CVirtualMidiBackend>();
    alsa->AddOutput("USB Talvarix:Talvarix MIDI 1", nullptr);
    std::vector<CAllSystemsMidiBackend::CSystem> systems;
    systems.push_back({"", std::move(alsa), kAlsaSystemName});
    systems.push_back({kJackPortLabel,
                       std::make_unique<CStuckMidiBackend>(m_gate, CStuckMidiBackend::kListing, std::vector<std::string>{"Sim:In"}),
                       kJackSystemName});
    CAllSystemsMidiBackend all(std::move(systems), kBound);
    IMidiBackend* previous = SetMidiBackend(&all);
    EXPECT_EQ(1u, midiOutGetNumDevs());
    HMIDIOUT handle = nullptr;
    EXPECT_EQ(MMSYSERR_NOERROR, midiOutOpen(&handle, 0, 0, 0, CALLBACK_NULL));
    EXPECT_EQ(MMSYSERR_NOERROR, midiOutShortMsg(handle, 0x90));
    EXPECT_EQ(MMSYSERR_NOERROR, midiOutClose(handle));
    SetMidiBackend(previous);
}
