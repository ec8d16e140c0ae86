// The buffered input and the paced output over the virtual MIDI backend, in virtual time.
#include "midi/ml/CIn.h"
#include "midi/ml/COut.h"
#include "platform/VirtualMidiBackend.h"
#include "tests/support/VirtualClock.h"

#include <gtest/gtest.h>

#include <mutex>

namespace
{
// Records every message the input reports as a byte vector, so a test can compare what arrived
// with what the backend sent.
class CRecordingIn final : public ML::CIn
{
public:
    // Closing here, while m_mutex and m_seen still exist, stops callbacks before the members are
    // destroyed; the base destructor runs only after they are gone.
    ~CRecordingIn() override { Close(); }

    // Hands over everything recorded so far. The lock keeps this from racing a callback that
    // pushes at the same moment.
    std::vector<std::vector<BYTE>> Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::move(m_seen);
    }

protected:
    // The packed word has the status in its low byte, then data 1, then data 2, so 0x00643C90
    // becomes {90, 3C, 64}. Three bytes are stored whatever the status.
    void OnShortMessage(DWORD message) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.push_back({static_cast<BYTE>(message), static_cast<BYTE>(message >> 8),
                          static_cast<BYTE>(message >> 16)});
    }
    // Each returned buffer becomes one entry, so a sysex that comes back in several buffers shows
    // up as several pieces.
    void OnLongMessage(const BYTE* data, DWORD count) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.emplace_back(data, data + count);
    }

private:
    std::mutex m_mutex;
    std::vector<std::vector<BYTE>> m_seen;
};

class MidiInOut : public ::testing::Test
{
protected:
    // m_scoped takes the backend's address. The backend is declared before it, so it is already
    // constructed at this point.
    MidiInOut() : m_scoped(&m_backend)
    {
        // Delays the backend asks for are queued on the virtual clock, so waits cost no real time
        // and the recorded ticks come out exact.
        m_backend.SetScheduler([this](DWORD delay, std::function<void()> action) {
            m_clock.After(delay, std::move(action));
        });
        // Each handoff to the device is recorded with the tick at which it happened. The pacing
        // tests measure the gaps between these ticks.
        m_backend.AddOutput("Synth", [this](const std::vector<BYTE>& bytes) {
            m_handOffs.push_back({GetTickCount(), bytes});
        });
        m_backend.AddInput("Synth");
    }

    struct CHandOff
    {
        DWORD tick;
        std::vector<BYTE> bytes;
    };

    // Declaration order matters: the clock and the backend are built before m_scoped and outlive
    // it, because m_scoped is destroyed first.
    CVirtualClock m_clock{1000};
    CVirtualMidiBackend m_backend;
    CScopedMidiBackend m_scoped;
    std::vector<CHandOff> m_handOffs;
};

// Builds a sysex of the given size: F0, then 0x01 data bytes, then F7. Every caller passes at
// least 3, so the two frame bytes never fall on the same place.
std::vector<BYTE> Sysex(size_t size)
{
    std::vector<BYTE> bytes(size, 0x01);
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
    return bytes;
}

TEST_F(MidiInOut, LongMessagesArePacedByTheWireTimeOfThePreviousOne)
{
    ML::COut out;
    ASSERT_TRUE(out.Open("Synth"));
    struct CStep
    {
        const char* name;
        size_t size;
        DWORD expectedGap;   // since the previous long message was handed over
    };
    // Each step's expected gap is the wire time of the previous step's message, which is why each
    // name describes the gap rather than its own size. The numbers fit 10 bits per byte at 31250
    // baud, rounded down: 312 bytes are 99.84 ms, so 99; 2048 bytes are 655.36 ms, so 655; 3 bytes
    // are 0.96 ms, so 0.
    const CStep steps[] = {
        {"first message is not delayed", 312, 0},
        {"312 bytes take 99 ms on the wire", 3, 99},
        {"3 bytes take 0 ms", 2048, 0},
        {"2048 bytes take 655 ms", 6, 655},
    };
    DWORD previous = GetTickCount();
    for (const CStep& step : steps)
    {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(out.SendLong(Sysex(step.size)));
        EXPECT_EQ(m_handOffs.back().tick - previous, step.expectedGap);
        previous = m_handOffs.back().tick;
    }
    // Short messages neither wait nor move the pacing timer.
    ASSERT_TRUE(out.SendLong(Sysex(312)));
    // Taken just after the 312-byte message is handed over, so that message's 99 ms wire time
    // starts here.
    const DWORD before = GetTickCount();
    ASSERT_TRUE(out.SendShort(0x004007B3));
    EXPECT_EQ(GetTickCount(), before);
    EXPECT_EQ(m_handOffs.back().bytes, (std::vector<BYTE>{0xB3, 0x07, 0x40}));
    // This uses 50 of the 99 ms, so the next long message waits only 49 ms more. It lands 99 ms
    // after the 312-byte message, and the short message in between added nothing.
    m_clock.Advance(50);
    ASSERT_TRUE(out.SendLong(Sysex(6)));
    EXPECT_EQ(m_handOffs.back().tick - before, 99u);
}

// Messages of one size, as a turned knob sends them, with the extra gap changed between them: each
// message's wait is the previous one's wire time plus the gap set when that one was sent.
TEST_F(MidiInOut, AnExtraGapChangedBetweenMessagesOfOneSizeTimesTheNextWait)
{
    ML::COut out;
    ASSERT_TRUE(out.Open("Synth"));
    struct CStep
    {
        const char* name;
        int32_t extraGap;     // set before this message is sent
        DWORD expectedGap;    // since the previous message was handed over
    };
    // Worked example: the third step sets 20 but still waits 99, because the second message was
    // sent with gap 0. The sixth step waits 0, because 99 - 500 falls below zero and no negative
    // wait is taken.
    const CStep steps[] = {
        {"sent at once", 0, 0},
        {"the wire time of 312 bytes", 0, 99},
        {"a gap set now lengthens only the wait after this message", 20, 99},
        {"the gap added", 20, 119},
        {"a gap longer than the wire time, taken away", -500, 119},
        {"no wait at all", -500, 0},
        {"the gap gone again", 0, 0},
        {"the wire time alone", 0, 99},
    };
    DWORD previous = GetTickCount();
    for (const CStep& step : steps)
    {
        SCOPED_TRACE(step.name);
        out.SetExtraGap(step.extraGap);
        ASSERT_TRUE(out.SendLong(Sysex(312)));
        EXPECT_EQ(m_handOffs.back().tick - previous, step.expectedGap);
        previous = m_handOffs.back().tick;
    }
}

TEST_F(MidiInOut, SendLongWaitsForTheDriverAndGivesUpAfterTwoSeconds)
{
    ML::COut out;
    ASSERT_TRUE(out.Open("Synth"));
    // The driver reports the buffer done 300 virtual ms after it is handed over, and SendLong
    // returns only then.
    m_backend.SetDoneDelay("Synth", 300);
    DWORD start = GetTickCount();
    EXPECT_TRUE(out.SendLong(Sysex(10)));
    EXPECT_GE(GetTickCount() - start, 300u);

    m_backend.SetNeverDone("Synth", true);
    start = GetTickCount();
    EXPECT_FALSE(out.SendLong(Sysex(10)));
    // The upper bound of 2100 keeps the test from passing when SendLong waits far longer than the
    // 2000 ms limit.
    EXPECT_GE(GetTickCount() - start, 2000u);
    EXPECT_LT(GetTickCount() - start, 2100u);
    // The output was reset, so the buffer is free for the next message.
    m_backend.SetNeverDone("Synth", false);
    m_backend.SetDoneDelay("Synth", 0);
    EXPECT_TRUE(out.SendLong(Sysex(10)));
}

TEST_F(MidiInOut, FailedAndImpossibleSendsAreFailures)
{
    ML::COut out;
    EXPECT_FALSE(out.SendShort(0x90)) << "a closed output sends nothing";
    EXPECT_FALSE(out.SendLong(Sysex(10)));
    EXPECT_TRUE(out.Close()) << "closing a closed output is harmless";

    ASSERT_TRUE(out.Open("Synth"));
    // 2049 is one byte more than the 2048-byte send buffer. The message is refused before anything
    // reaches the device, so no handoff is recorded.
    EXPECT_FALSE(out.SendLong(Sysex(2049))) << "longer than the send buffer: refused";
    EXPECT_TRUE(m_handOffs.empty());

    // Unplugging the device closes the output: IsOpen turns false and both kinds of send fail.
    m_backend.SetPresent("Synth", false);
    EXPECT_FALSE(out.IsOpen());
    EXPECT_FALSE(out.SendShort(0x90));
    EXPECT_FALSE(out.SendLong(Sysex(10)));
    m_backend.SetPresent("Synth", true);
    EXPECT_FALSE(out.IsOpen()) << "an unplugged device stays dead until it is opened again";
    ASSERT_TRUE(out.Open("Synth"));
    EXPECT_TRUE(out.IsOpen());
    EXPECT_TRUE(out.SendLong(Sysex(10)));
}

TEST_F(MidiInOut, DevicesAreFoundByExactNameInDeviceOrder)
{
    // The two outputs named Twin record ticks 1 and 2 instead of a time, so the tick shows which
    // of them received the message.
    m_backend.AddOutput("Twin", [this](const std::vector<BYTE>&) { m_handOffs.push_back({1, {1}}); });
    m_backend.AddOutput("Twin", [this](const std::vector<BYTE>&) { m_handOffs.push_back({2, {2}}); });
    m_backend.AddOutput("Hidden", nullptr);
    // An output whose capabilities cannot be read is left out of the name list and cannot be
    // opened by name.
    m_backend.SetCapsReadable("Hidden", false);
    EXPECT_EQ(ML::CMMOut::GetOutputNames(), (std::vector<std::string>{"Synth", "Twin", "Twin"}));

    ML::COut out;
    ASSERT_TRUE(out.Open("Twin"));
    ASSERT_TRUE(out.SendShort(0xFE));
    EXPECT_EQ(m_handOffs.back().tick, 1u) << "two devices of one name: the lower number opens";
    EXPECT_FALSE(out.Open("Hidden"));
    // Neither a prefix nor a name with a trailing space matches.
    EXPECT_FALSE(out.Open("Twi"));
    EXPECT_FALSE(out.Open("Twin "));
}

TEST_F(MidiInOut, InputReportsEachReturnedBufferOnceSoLongSysexArrivesInPieces)
{
    CRecordingIn in;
    EXPECT_TRUE(in.Stop()) << "stopping an input that does not run does nothing";
    ASSERT_TRUE(in.Open("Synth"));
    ASSERT_TRUE(in.Start());
    std::vector<BYTE> big = Sysex(5000);
    // Marks the first byte of the second 2048-byte piece, so a piece boundary in the wrong place
    // changes one of the compared pieces.
    big[2048] = 0x22;
    m_backend.Send("Synth", big);
    m_backend.Send("Synth", {0x90, 0x3C, 0x64});
    ASSERT_TRUE(in.WaitUntilHandled(10000));
    const std::vector<std::vector<BYTE>> seen = in.Take();
    // The 5000 bytes split into 2048, 2048 and 904, and the short message follows as the fourth
    // entry.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], std::vector<BYTE>(big.begin(), big.begin() + 2048));
    EXPECT_EQ(seen[1], std::vector<BYTE>(big.begin() + 2048, big.begin() + 4096));
    EXPECT_EQ(seen[2], std::vector<BYTE>(big.begin() + 4096, big.end()));
    EXPECT_EQ(seen[3], (std::vector<BYTE>{0x90, 0x3C, 0x64}));
    EXPECT_TRUE(in.Close());
    // After Close the backend counts no open handle for the device.
    EXPECT_EQ(m_backend.GetOpenCount("Synth"), 0);
}

TEST_F(MidiInOut, InputOfAnAbsentOrRefusingDeviceDoesNotOpen)
{
    CRecordingIn in;
    EXPECT_FALSE(in.Open("Nothing"));
    // Only the first open is refused. The next one succeeds, so a failed Open leaves the input
    // able to open again.
    m_backend.FailNextOpens("Synth", 1);
    EXPECT_FALSE(in.Open("Synth"));
    EXPECT_FALSE(in.IsOpen());
    EXPECT_TRUE(in.Open("Synth"));
    EXPECT_TRUE(in.IsOpen());
    m_backend.SetPresent("Synth", false);
    EXPECT_FALSE(in.IsOpen());
}

TEST_F(MidiInOut, AFailedStartLeavesTheInputStoppedSoItCanBeStartedLater)
{
    CRecordingIn in;
    // Not open: the buffers cannot be prepared, and every attempt says so.
    EXPECT_FALSE(in.Start());
    EXPECT_FALSE(in.IsRunning());
    EXPECT_FALSE(in.Start()) << "a second call must not report an input that does not run";
    EXPECT_FALSE(in.IsRunning());

    ASSERT_TRUE(in.Open("Synth"));
    // Start succeeds once the input is open, even after the two failed calls above.
    ASSERT_TRUE(in.Start());
    m_backend.Send("Synth", {0x90, 0x3C, 0x64});
    ASSERT_TRUE(in.WaitUntilHandled(10000));
    EXPECT_EQ(in.Take(), (std::vector<std::vector<BYTE>>{{0x90, 0x3C, 0x64}}));
}
}
