/*
 * Drives the MIDI ports built from the fixture script through creation, sending, the message value
 * display and receiving. It ends with a round trip from script text to a standard MIDI file and
 * back through the input. Sending tests check exact bytes: each data set or request is F0, a maker
 * byte, the device ID, the model ID, a command (11 request, 12 data set), address, data or size, a
 * checksum and F7. Several tests tear down and recreate the managers per case, because the ports,
 * buffers and definitions are singletons shared by every case. The random tests use fixed seeds so
 * that any failure repeats.
 */
#include "midi/framework/CVeyDataSmfWriter.h"
#include "midi/framework/CVeyMidiInDevice.h"
#include "midi/framework/CVeyMidiManager.h"
#include "midi/framework/CVeyMidiPortLists.h"
#include "midi/framework/CVeyMidiStruct.h"
#include "midi/ml/CSmfReader.h"
#include "model/CVeyBufferManager.h"
#include "model/CVeyScriptDefinitions.h"
#include "model/CVeyScriptReader.h"
#include "model/VeyManagers.h"
#include "tests/midi/framework/PortFixture.h"
#include "tests/midi/ml/SmfFixtures.h"
#include "tests/midi/ml/HexBytes.h"
#include "tests/support/TraceCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>
#include <utility>

namespace
{
CVeyValue* Value(const char* path)
{
    // Records a failure naming the path when it is missing, but still returns null so the caller
    // decides how to go on.
    CVeyValue* value = CVeyBufferManager::GetInstance().FindValueOrNull(path);
    EXPECT_NE(value, nullptr) << path;
    return value;
}

int32_t Number(const char* path)
{
    CVeyValue* value = Value(path);
    // -999 makes a missing value fail the comparison instead of dereferencing null.
    return value ? value->GetNumber() : -999;
}

CVeyMidiIn& Input()
{
    // Dereferenced without a check: only valid while the ports from a successful Create exist.
    return *CVeyMidiInputs::GetInstance().Find("in");
}

CVeyMidiOut& Output()
{
    return *CVeyMidiOutputs::GetInstance().Find("out");
}

// Collects one line per UpdateViews call, with the changed paths joined by blanks. A test can then
// tell both which values were refreshed and whether they came in one call.
class CRecordingViews : public IVeyViewUpdater
{
public:
    bool UpdateViews(const std::vector<CVeyValue*>& changes) override
    {
        std::string line;
        for (CVeyValue* value : changes)
            line += (line.empty() ? "" : " ") + value->GetPathName();
        updates.push_back(line);
        return true;
    }
    std::vector<std::string> updates;
};

// A data set for level and pan of fm.common, address 10 00 00 00 with data 41 42. The checksum 6D
// makes the sum a multiple of 80h: 10+41+42 = 93h, and 80h − 13h = 6Dh.
const char* kDataSet = "F0 41 10 00 00 3C 12 10 00 00 00 41 42 6D F7";
}

// ---------------------------------------------------------------------------------------------
// Creation from the script

TEST_F(CPortTest, CreatesAndResolvesThePorts)
{
    CTraceCapture trace;
    ASSERT_TRUE(Create());
    // An empty trace means the fixture script is created without any diagnostic.
    EXPECT_EQ(trace.Text(), "");

    ASSERT_EQ(CVeyMidiInputs::GetInstance().size(), 1u);
    ASSERT_EQ(CVeyMidiOutputs::GetInstance().size(), 2u);
    CVeyMidiIn& in = Input();
    EXPECT_EQ(ToHex(in.GetModelId()), "00 00 3C");
    // The script gives no device ID or address size, so 10h and 4 are the defaults the port
    // applies.
    EXPECT_EQ(in.GetDeviceId(), 0x10);
    EXPECT_EQ(in.GetAddressSize(), 4);
    ASSERT_EQ(in.GetReceivers().size(), 1u);
    EXPECT_EQ(in.GetReceivers()[0]->GetName(), "fm");
    ASSERT_NE(in.GetMidiStruct(), nullptr);
    EXPECT_EQ(in.GetMidiStruct()->GetName(), "ms");
    EXPECT_EQ(in.GetThruOutput(), CVeyMidiOutputs::GetInstance().Find("thru"));

    // The input's receiver and MIDI struct point at "out" because "out" names the same root and
    // MIDI struct. A change to the model therefore leaves through "out", never through "thru".
    EXPECT_EQ(in.GetReceivers()[0]->GetMidiOut(), &Output());
    EXPECT_EQ(in.GetMidiStruct()->GetMidiOut(), &Output());
    // One link, from the midiMessageValueRef on "out".
    EXPECT_EQ(CVeyBufferManager::GetInstance().GetMidiMessageValueLinks().size(), 1u);
    EXPECT_EQ(CVeyMidiOutputs::GetInstance().Find("nope"), nullptr);
}

TEST_F(CPortTest, ScriptErrorsStopWithOneDiagnosticLine)
{
    using Edit = void (*)(CFixtureScript&);
    struct Case
    {
        const char* name;
        Edit edit;
        std::string trace;
    };
    // Add appends, so cases that name an attribute the port already has give it a second value.
    // The diagnostics of "unknown tags" cases end at one line, while conversion failures add a
    // second. The double blank in "definitions  to" is the empty type name of the fixture's ports.
    const Case cases[] = {
        {"address size too large", [](CFixtureScript& s) { s.Input().Add("addressSize", "5"); },
         "MIDI in addressSize must be 1 through 4.\nUnable to convert element definitions  to MIDI input.\n"},
        {"address size zero", [](CFixtureScript& s) { s.Output().Add("addressSize", "0"); },
         "MIDI out addressSize must be 1 through 4.\nUnable to convert element definitions  to MIDI output.\n"},
        {"address size no number", [](CFixtureScript& s) { s.Input().Add("addressSize", "abc"); },
         "MIDI in addressSize is invalid. : abc\nUnable to convert element definitions  to MIDI input.\n"},
        {"name read after the bad value",
         [](CFixtureScript& s) {
             // Putting addressSize before name makes the port fail before it has read its name, so
             // the first line has none. The type name set here shows in the second line instead.
             auto& attributes = s.Input().GetAttributes();
             attributes.insert(attributes.begin(), {"addressSize", "9"});
             s.Input().SetTypeName("midiType");
         },
         "MIDI  addressSize must be 1 through 4.\nUnable to convert element definitions midiType to MIDI input.\n"},
        {"model ID not hex", [](CFixtureScript& s) { s.Output().Add("modelID", "00 0G"); },
         "MIDI out modelID is invalid. : 00 0G\nUnable to convert element definitions  to MIDI output.\n"},
        {"model ID byte not 7-bit", [](CFixtureScript& s) { s.Output().Add("modelID", "00 80"); },
         "MIDI out modelID is invalid. : 00 80\nUnable to convert element definitions  to MIDI output.\n"},
        {"unknown attribute", [](CFixtureScript& s) { s.Input().Add("channel", "1"); },
         "Midi in unknown tags. : channel, \n"},
        {"input-only attribute on an output", [](CFixtureScript& s) { s.Output(1).Add("midiOutRef", "out"); },
         "Midi thru unknown tags. : midiOutRef, \n"},
        {"unknown root struct", [](CFixtureScript& s) { s.Input().Add("rootStruct", "xx"); },
         "Unable to convert root struct name xx to struct.\nUnable to create MIDI input in.\n"},
        {"node is no root struct", [](CFixtureScript& s) { s.Input().Add("rootStructRef", "fm.common"); },
         "Unable to convert root struct name fm.common to struct.\nUnable to create MIDI input in.\n"},
        {"unknown MIDI struct", [](CFixtureScript& s) { s.Input().Add("midiStructRef", "fm"); },
         "Unable to convert MIDI struct name fm to struct.\nUnable to create MIDI input in.\n"},
        {"unknown thru output", [](CFixtureScript& s) { s.Input().Add("midiOutRef", "nope"); },
         "Unable to convert MIDI output name nope to MIDI output.\nUnable to create MIDI input in.\n"},
        {"one output names a root twice", [](CFixtureScript& s) { s.Output().Add("rootStructRef", "fm"); },
         "Unable to associate root struct fm to plural MIDI outputs.\nUnable to create MIDI output out.\n"},
        {"two outputs name one root", [](CFixtureScript& s) { s.Output(1).Add("rootStructRef", "fm"); },
         "Unable to associate root struct fm to plural MIDI outputs.\nUnable to create MIDI output thru.\n"},
        {"unknown message value", [](CFixtureScript& s) { s.Output().Add("midiMessageValueRef", "fm.nope"); },
         "Unable to create MIDI message value operator fm.nope.\nUnable to create MIDI output out.\n"},
    };
    // Each case starts from a fresh default script and edits only one thing, so every trace has a
    // single cause.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFixtureScript script;
        c.edit(script);
        CTraceCapture trace;
        EXPECT_FALSE(Create(script));
        // Every failure ends with the manager's own line after the port's lines.
        EXPECT_EQ(trace.Text(), c.trace + "Unable to create MIDI manager.\n");
        // The fixture's TearDown runs only once at the end, so each case clears the managers and
        // definitions itself before the next Create.
        TearDown();
    }
}

// The display's check that its output still exists: its own ports, and nothing beside them.
TEST_F(CPortTest, PortListKnowsItsOwnPortsOnly)
{
    CVeyMidiOutputs& outputs = CVeyMidiOutputs::GetInstance();
    CVeyMidiOut other;
    // Asked before Create, while the list has no elements at all.
    EXPECT_FALSE(outputs.Contains(&other)) << "an empty list";
    ASSERT_TRUE(Create());
    ASSERT_EQ(outputs.size(), 2u);
    const CVeyMidiOut* first = &outputs[0];
    EXPECT_TRUE(outputs.Contains(first));
    EXPECT_TRUE(outputs.Contains(&outputs[1]));
    // The list has two outputs, so first + 2 is one past the end; Contains must treat its end as
    // exclusive.
    EXPECT_FALSE(outputs.Contains(first + 2)) << "one past the end";
    EXPECT_FALSE(outputs.Contains(nullptr));
    EXPECT_FALSE(outputs.Contains(&other));
}

TEST_F(CPortTest, AttributeForms)
{
    CFixtureScript script;
    // 0x3 is read as hex, giving 3.
    script.Input().Add("addressSize", "0x3");
    // The whole attribute list of thru is replaced, so it loses its model ID.
    script.Output(1).GetAttributes() = {{"name", "thru"}, {"addressSize", "02"}};   // octal, no model ID
    ASSERT_TRUE(Create(script));
    EXPECT_EQ(Input().GetAddressSize(), 3);
    CVeyMidiOut& thru = *CVeyMidiOutputs::GetInstance().Find("thru");
    EXPECT_EQ(thru.GetAddressSize(), 2);
    EXPECT_TRUE(thru.GetModelId().empty());

    // Without a model ID the port sends 42h, and accepts no data set on receipt (no parsed model ID
    // is ever empty).
    CRecordingOutDevice device;
    thru.AttachDevice(&device);
    // 80h split into 7-bit bytes over the two address bytes is 01 00. The checksum is 01+00+05 =
    // 06h, and 80h − 06h = 7Ah.
    EXPECT_TRUE(thru.SendDt1(CVeyAddress(0x80), Hex("05")));
    EXPECT_EQ(device.sent, std::vector<std::string>{"F0 41 10 42 12 01 00 05 7A F7"});
}

// ---------------------------------------------------------------------------------------------
// Sending

TEST_F(CPortTest, BuildsDataRequestAndDataSetMessages)
{
    CreateWired();
    CVeyMidiOut& out = Output();
    // CVeyAddress packs seven bits per byte: 2000000h = 10h × 200000h, giving address 10 00 00 00,
    // and size 4 becomes 00 00 00 04. Checksum: 10h+04h = 14h, and 80h − 14h = 6Ch.
    EXPECT_TRUE(out.SendRq1(CVeyAddress(0x2000000), CVeyAddress(4)));
    // 3E00000h = 1Fh × 200000h, so the address bytes are 1F 00 00 00. Checksum: 1F+41+42 = A2h,
    // leaving 22h, and 80h − 22h = 5Eh.
    EXPECT_TRUE(out.SendDt1(CVeyAddress(0x3E00000), Hex("41 42")));
    out.SetDeviceId(0x11);
    // Same kind and size as the message before, at another address, now with device ID 11h.
    EXPECT_TRUE(out.SendDt1(CVeyAddress(0x3E00002), Hex("43 44")));
    // The start of the message follows the identity's changes, a long model ID and none as well.
    out.SetModelId(Hex("00 00 00 00 00 3C"));
    EXPECT_TRUE(out.SendDt1(CVeyAddress(0x3E00004), Hex("45")));
    out.SetModelId({});
    // An empty model ID falls back to the single byte 42h, as in AttributeForms.
    EXPECT_TRUE(out.SendDt1(CVeyAddress(0x3E00006), Hex("46")));
    const std::vector<std::string> expected = {
        "F0 41 10 00 00 3C 11 10 00 00 00 00 00 00 04 6C F7",
        "F0 41 10 00 00 3C 12 1F 00 00 00 41 42 5E F7",
        "F0 41 11 00 00 3C 12 1F 00 00 02 43 44 58 F7",
        "F0 41 11 00 00 00 00 00 3C 12 1F 00 00 04 45 18 F7",
        "F0 41 11 42 12 1F 00 00 06 46 15 F7",
    };
    EXPECT_EQ(m_out.sent, expected);
    // The last message is the last one handed to the devices.
    EXPECT_EQ(ToHex(out.GetLastMessage()), expected.back());
    // thru has its own recorder and is never used by "out".
    EXPECT_TRUE(m_thru.sent.empty());
}

TEST_F(CPortTest, ChangedValueTransmitsItselfAsADataSet)
{
    CreateWired();
    CVeyBufferManager& manager = CVeyBufferManager::GetInstance();
    // tone.pan is at 10 00 01 01, and 64 is 40h. Checksum: 10+01+01+40 = 52h, and 80h − 52h = 2Eh.
    manager.SetValue(Value("fm.tone.pan"), 64);
    manager.Flush();
    // Cleared after the flush, so the change list stays empty for the teardown.
    manager.ClearChanges();
    EXPECT_EQ(m_out.sent, std::vector<std::string>{"F0 41 10 00 00 3C 12 10 00 01 01 40 2E F7"});
    EXPECT_TRUE(m_thru.sent.empty());
}

// A device's send may pump messages, and a value sent from there goes through the same port
// while the first message is still being handed round: neither may see the other's bytes.
TEST_F(CPortTest, DataSetSentWhileAnotherIsHandedRoundKeepsBothIntact)
{
    // Sends a second data set from inside its own Send, and only on its first receipt; otherwise
    // the nested send would recurse without end.
    class CEchoingDevice : public CRecordingOutDevice
    {
    public:
        explicit CEchoingDevice(CVeyMidiOut& port) : CRecordingOutDevice("echo"), m_port(port) {}
        bool Send(const std::vector<uint8_t>& bytes) override
        {
            CRecordingOutDevice::Send(bytes);
            if (sent.size() == 1)
                m_port.SendDt1(CVeyAddress(0x3E00002), Hex("43 44 45 46"));
            return true;
        }

    private:
        CVeyMidiOut& m_port;
    };
    CreateWired();
    CVeyMidiOut& out = Output();
    out.DetachAllDevices();
    CEchoingDevice echo(out);
    out.AttachDevice(&echo);
    // echo is attached before m_out, so m_out gets the inner message first and the outer one
    // afterwards. The outer one must still be whole when it finally reaches m_out.
    out.AttachDevice(&m_out);
    EXPECT_TRUE(out.SendDt1(CVeyAddress(0x3E00000), Hex("41 42")));
    const std::string outer = "F0 41 10 00 00 3C 12 1F 00 00 00 41 42 5E F7";
    // Checksum of the inner message: 1F+02+43+44+45+46 = 133h, leaving 33h, and 80h − 33h = 4Dh.
    const std::string inner = "F0 41 10 00 00 3C 12 1F 00 00 02 43 44 45 46 4D F7";
    EXPECT_EQ(echo.sent, (std::vector<std::string>{outer, inner}));
    EXPECT_EQ(m_out.sent, (std::vector<std::string>{inner, outer})) << "the later device still gets the first message whole";
    EXPECT_EQ(ToHex(out.GetLastMessage()), outer);
    // After the nested send, the same outer message is built again and has to come out unchanged.
    EXPECT_TRUE(out.SendDt1(CVeyAddress(0x3E00000), Hex("41 42")));
    EXPECT_EQ(m_out.sent.back(), outer) << "the port's own buffer is whole again after a nested send";
}

TEST_F(CPortTest, SendToDevicesReportsWhetherEveryDeviceTookTheMessage)
{
    CreateWired();
    CVeyMidiOut& out = Output();
    CRecordingOutDevice second("second");
    out.AttachDevice(&second);
    // A second attach of the same device is ignored: the list holds m_out and second.
    out.AttachDevice(&second);   // listed once
    EXPECT_EQ(out.GetDevices().size(), 2u);

    EXPECT_TRUE(out.SendToDevices(Hex("B0 07 64")));
    second.accept = false;
    // Refused by second only; SendToDevices still hands the message to every device and then
    // reports false.
    EXPECT_FALSE(out.SendToDevices(Hex("B0 07 65")));
    EXPECT_EQ(m_out.sent.size(), 2u) << "a refusing device does not keep the others from sending";
    EXPECT_EQ(second.sent.size(), 2u);

    out.DetachAllDevices();
    // With no device, nothing can refuse, so the result is true.
    EXPECT_TRUE(out.SendToDevices(Hex("B0 07 66")));
    EXPECT_EQ(ToHex(out.GetLastMessage()), "B0 07 66") << "kept even without a device";
}

TEST_F(CPortTest, RefusesDataSetsThatAreNoValidSysex)
{
    CreateWired();
    CVeyMidiOut& out = Output();
    // An 8-bit character in a text value, or a device ID above 7Fh, would end the message early
    // on the wire: nothing is sent.
    EXPECT_FALSE(out.SendDt1(CVeyAddress(0x4000200), Hex("41 E9 42")));
    out.SetDeviceId(0x80);
    // 80h does not fit seven bits.
    EXPECT_FALSE(out.SendRq1(CVeyAddress(0x4000200), CVeyAddress(1)));
    EXPECT_TRUE(m_out.sent.empty());
    // A refused message does not replace the last message.
    EXPECT_TRUE(out.GetLastMessage().empty());
}

// A message of the same kind, address and size as one built before is written over that one's
// start, which must follow every change of the identity and never outlive bytes written otherwise.
// The port builds into two buffers by turns, so every step is taken twice.
TEST_F(CPortTest, DataSetStepsFollowEveryChangeOfTheMessageStart)
{
    CreateWired();
    CVeyMidiOut& out = Output();
    const CVeyAddress at(0x3E00000);
    struct Step
    {
        const char* name;
        std::function<bool()> send;
        const char* sent;   // null: refused, nothing sent
    };
    // Steps come in pairs because the port alternates between two buffers, so every kept start is
    // checked in both. The refused 8-bit steps must leave no half-built buffer behind. The raw
    // SendToDevices takes one buffer, so the next data set built there must be written in full
    // again.
    const Step steps[] = {
        {"first", [&] { return out.SendDt1(at, Hex("41")); }, "F0 41 10 00 00 3C 12 1F 00 00 00 41 20 F7"},
        {"second buffer", [&] { return out.SendDt1(at, Hex("41")); }, "F0 41 10 00 00 3C 12 1F 00 00 00 41 20 F7"},
        {"device ID changed", [&] { out.SetDeviceId(0x11); return out.SendDt1(at, Hex("42")); },
         "F0 41 11 00 00 3C 12 1F 00 00 00 42 1F F7"},
        {"device ID, other buffer", [&] { return out.SendDt1(at, Hex("43")); },
         "F0 41 11 00 00 3C 12 1F 00 00 00 43 1E F7"},
        {"model ID of the same length", [&] { out.SetModelId(Hex("00 00 3D")); return out.SendDt1(at, Hex("44")); },
         "F0 41 11 00 00 3D 12 1F 00 00 00 44 1D F7"},
        {"model ID, other buffer", [&] { return out.SendDt1(at, Hex("45")); },
         "F0 41 11 00 00 3D 12 1F 00 00 00 45 1C F7"},
        {"8-bit data on a kept start", [&] { return out.SendDt1(at, Hex("E9")); }, nullptr},
        {"after it", [&] { return out.SendDt1(at, Hex("46")); }, "F0 41 11 00 00 3D 12 1F 00 00 00 46 1B F7"},
        {"8-bit data at another address", [&] { return out.SendDt1(CVeyAddress(0x3E00002), Hex("C0")); }, nullptr},
        {"its buffer built anew", [&] { return out.SendDt1(at, Hex("47")); },
         "F0 41 11 00 00 3D 12 1F 00 00 00 47 1A F7"},
        {"bytes sent as they are", [&] { return out.SendToDevices(Hex("B0 07 64")); }, "B0 07 64"},
        {"the other buffer", [&] { return out.SendDt1(at, Hex("48")); }, "F0 41 11 00 00 3D 12 1F 00 00 00 48 19 F7"},
        {"the buffer they took", [&] { return out.SendDt1(at, Hex("49")); },
         "F0 41 11 00 00 3D 12 1F 00 00 00 49 18 F7"},
        {"four data bytes", [&] { return out.SendDt1(at, Hex("00 00 00 4A")); },
         "F0 41 11 00 00 3D 12 1F 00 00 00 00 00 00 4A 17 F7"},
        {"a request as long", [&] { return out.SendRq1(at, CVeyAddress(1)); },
         "F0 41 11 00 00 3D 11 1F 00 00 00 00 00 00 01 60 F7"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        // Cleared per step, so each step sees only its own bytes.
        m_out.sent.clear();
        const std::string lastBefore = ToHex(out.GetLastMessage());
        // The return value must say exactly whether anything was sent.
        EXPECT_EQ(step.send(), step.sent != nullptr);
        if (step.sent)
        {
            EXPECT_EQ(m_out.sent, std::vector<std::string>{step.sent});
            EXPECT_EQ(ToHex(out.GetLastMessage()), step.sent);
        }
        else
        {
            EXPECT_TRUE(m_out.sent.empty());
            // A refused step keeps the last message from the step before.
            EXPECT_EQ(ToHex(out.GetLastMessage()), lastBefore);
        }
    }
}

// The model sends a value's bytes only when the whole message fits the limit, whichever way the
// port builds it.
TEST_F(CPortTest, DataSetWithinTheLimitIsRefusedWhenTooLong)
{
    CreateWired();
    CVeyMidiOut& out = Output();
    // 13 bytes of frame: F0, maker, device ID, three model ID bytes, command, four address bytes,
    // checksum and F7.
    ASSERT_EQ(out.GetDt1FrameSize(), 13u);
    const CVeyAddress at(0x3E00000);
    // 13 frame bytes plus this data is exactly kVeyMaxMessageSize; tooLong is one byte more.
    const std::vector<uint8_t> longest(kVeyMaxMessageSize - 13, 0x01);
    const std::vector<uint8_t> tooLong(longest.size() + 1, 0x01);
    // Run twice, so that both buffers are tried.
    for (int time = 0; time < 2; ++time)
    {
        SCOPED_TRACE(time);
        EXPECT_FALSE(out.SendDt1WithinLimit(at, tooLong.data(), tooLong.size()));
        EXPECT_TRUE(out.SendDt1WithinLimit(at, longest.data(), longest.size()));
    }
    EXPECT_EQ(m_out.sent.size(), 2u);
    EXPECT_EQ(out.GetLastMessage().size(), kVeyMaxMessageSize);

    // Sent without the limit, twice, so that both buffers hold its start.
    EXPECT_TRUE(out.SendDt1(at, tooLong));
    // Without the limit, tooLong is sent anyway, twice, so both buffers keep a start of that
    // length. The next limited send must still measure the whole message instead of trusting a
    // kept start.
    EXPECT_TRUE(out.SendDt1(at, tooLong));
    m_out.sent.clear();
    EXPECT_FALSE(out.SendDt1WithinLimit(at, tooLong.data(), tooLong.size()));
    EXPECT_TRUE(m_out.sent.empty());
    // A longer model ID makes a message that fitted too long.
    EXPECT_TRUE(out.SendDt1WithinLimit(at, longest.data(), longest.size()));
    EXPECT_TRUE(out.SendDt1WithinLimit(at, longest.data(), longest.size()));
    // A four-byte model ID makes the frame 14 bytes, so longest now gives kVeyMaxMessageSize + 1.
    out.SetModelId(Hex("00 00 00 3C"));
    EXPECT_FALSE(out.SendDt1WithinLimit(at, longest.data(), longest.size()));
    // Only the two limited sends made after the clear arrived.
    EXPECT_EQ(m_out.sent.size(), 2u);
}

TEST_F(CPortTest, MessageValueShowsTheLastMessage)
{
    CreateWired();
    CVeyBufferManager& manager = CVeyBufferManager::GetInstance();
    CVeyValue* message = Value("fm.display.message");
    // The size attribute 14 is hex, giving 20 characters.
    ASSERT_EQ(message->GetSize(), 20);
    const auto& link = manager.GetMidiMessageValueLinks().at(0);
    struct Case
    {
        const char* name;
        const char* bytes;
        std::string shown;
    };
    // n bytes take 3n − 1 characters: 7 bytes need exactly 20, 8 need 23. A message that does not
    // fit, like an empty one, leaves the text from the case before, so the order of the cases
    // matters. Shorter texts are padded with blanks.
    const Case cases[] = {
        {"6 bytes padded", "F0 41 10 42 12 F7", "F0 41 10 42 12 F7   "},
        {"7 bytes fit exactly", "F0 41 10 42 12 01 F7", "F0 41 10 42 12 01 F7"},
        {"8 bytes do not fit", "F0 41 10 42 12 01 02 F7", "F0 41 10 42 12 01 F7"},
        {"empty message", "", "F0 41 10 42 12 01 F7"},
        {"short message", "B0 07 64", "B0 07 64            "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Output().SendToDevices(Hex(c.bytes));
        // Cleared before the flush, so the change list holds only what this flush changed.
        manager.ClearChanges();
        manager.Flush();
        EXPECT_EQ(message->GetText(), c.shown);
        // The link keeps the text without its trailing blanks.
        EXPECT_EQ(link->GetText(), c.shown.substr(0, c.shown.find_last_not_of(' ') + 1));
    }
    // The change list holds the value only when the text changed.
    manager.ClearChanges();
    manager.Flush();
    EXPECT_TRUE(manager.GetChangeList().empty());
    // Text written over the blanks by something else is put right by the next flush.
    message->SetText("B0 07 64          XY");
    manager.Flush();
    EXPECT_EQ(message->GetText(), "B0 07 64            ");
    EXPECT_EQ(manager.GetChangeList().size(), 1u);
}

namespace
{
// The fixture with a display of 96 characters (messages up to 32 bytes, several words of them) and
// a number value over its first character, as a script may lay values over each other.
CFixtureScript WideDisplayScript()
{
    // The message size 00 60 gives 96 characters, enough for 32 bytes (95 characters) but not for
    // 33 (98). The number value "first" sits at the leaf's address 0, over the message's first
    // character.
    CFixtureScript script;
    for (CVeyTypeDefinition& type : script.structTypes)
    {
        if (type.GetTypeName() != "display")
            continue;
        for (auto& attribute : type.GetLeafChildren().at(0).GetAttributes())
            if (attribute.first == "size")
                attribute.second = "00 60";
        CVeyElementDefinition first("int1x7");
        first.Add("name", "first");
        first.Add("address", "00 00 00 00");
        type.GetLeafChildren().push_back(first);
    }
    return script;
}

// `hex` ("F0 41 ...") padded with blanks to the display's 96 characters.
std::string Shown(const std::string& hex)
{
    // Assumes the hex text is no longer than 96 characters.
    return hex + std::string(96 - hex.size(), ' ');
}
}

// The display rewrites only what changed since its own last write, as long as nothing else wrote
// into its leaf: every way of writing into the leaf must make the next flush put the whole text
// right again, whether the message stayed or changed.
TEST_F(CPortTest, MessageValueIsPutRightAfterEveryOtherWriteIntoItsLeaf)
{
    CVeyBufferManager& manager = CVeyBufferManager::GetInstance();
    // Found again for each case, on a model of its own.
    CVeyValue* message = nullptr;
    CVeyStruct* leaf = nullptr;
    CVeyRootStruct* root = nullptr;
    std::vector<uint8_t> garbage;
    struct Case
    {
        const char* name;
        std::function<void()> write;
    };
    // Each case writes into the display's leaf by another route. The flush after it must notice
    // the write and put the whole text back, not just the characters the message changed.
    const Case cases[] = {
        {"text set on the value", [&] { message->SetText(std::string(96, 'Z')); }},
        {"text set through the manager", [&] { manager.SetText(message, "XY"); }},
        {"value reverted to its default", [&] { message->RevertToDefault(); }},
        {"number value over the first character", [&] { Value("fm.display.first")->SetNumber('Q'); }},
        {"leaf's bytes replaced", [&] { manager.SetStructData(leaf, garbage); }},
        {"data file body read into the leaf",
         [&] {
             std::istringstream body(std::string(garbage.begin(), garbage.end()));
             manager.ReadStructData(leaf, body);
         }},
        {"data set received over the blanks", [&] { root->ReceiveDt1({0x10, 0x00, 0x02, 0x50}, {'R', 'R', 'R'}); }},
        {"bytes written through GetBytesToWrite", [&] { message->GetBytesToWrite()[95] = 'B'; }},
        {"leaf's bytes written through GetData", [&] { (*leaf->GetData())[1] = 'D'; }},
    };
    // 20 bytes. The second message differs only in its last data byte (77 to 78) and its checksum
    // (0B to 0A).
    const std::string first = "F0 41 10 00 00 3C 12 10 00 02 00 11 22 33 44 55 66 77 0B F7";
    const std::string second = "F0 41 10 00 00 3C 12 10 00 02 00 11 22 33 44 55 66 78 0A F7";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Torn down first, so that each case writes into a fresh model. The first time, this runs
        // before any Create.
        TearDown();
        CreateWired(WideDisplayScript());
        message = Value("fm.display.message");
        ASSERT_EQ(message->GetSize(), 96);
        leaf = message->GetParent();
        root = static_cast<CVeyRootStruct*>(manager.FindStructOrNull("fm"));
        ASSERT_NE(root, nullptr);
        // Sized without asking for the bytes writable, which would count as a write of its own.
        garbage.assign(std::as_const(*leaf).GetData()->size(), 'W');
        // Shown once in full, so that the next flushes only touch what changes.
        ASSERT_TRUE(Output().SendToDevices(Hex(first)));
        manager.ClearChanges();
        manager.Flush();
        ASSERT_EQ(message->GetText(), Shown(first));

        // The message stays the same here, so only the stray write can cause a change.
        c.write();
        manager.ClearChanges();
        manager.Flush();
        EXPECT_EQ(message->GetText(), Shown(first)) << "the same message";
        // Listed once, because the write had altered the text and the flush changed it back.
        EXPECT_EQ(manager.GetChangeList(), CVeyValueList{message});

        ASSERT_TRUE(Output().SendToDevices(Hex(second)));
        // The write comes after the new message and before the flush, so the flush must deal with
        // both at once.
        c.write();
        manager.ClearChanges();
        manager.Flush();
        EXPECT_EQ(message->GetText(), Shown(second)) << "a message two bytes apart";
        EXPECT_EQ(manager.GetChangeList(), CVeyValueList{message});
    }
}

// Messages of every length that fits, each a few bytes apart from the one before or not at all,
// between writes from elsewhere: after every flush the display holds the last message that fits,
// and is listed as changed exactly when its text changed.
TEST_F(CPortTest, MessageValueFollowsEveryMessage)
{
    CreateWired(WideDisplayScript());
    CVeyBufferManager& manager = CVeyBufferManager::GetInstance();
    CVeyValue* message = Value("fm.display.message");
    // Fixed seed, so a failing step repeats with the same bytes.
    std::mt19937 random(33);
    const auto below = [&](size_t n) { return static_cast<size_t>(random() % n); };
    std::vector<uint8_t> bytes{0xF0, 0xF7};
    std::string shown(96, ' ');
    for (int step = 0; step < 3000; ++step)
    {
        SCOPED_TRACE("step " + std::to_string(step));
        switch (below(8))
        {
        // Lengths 1 through 33; added bytes are 55h. 33 bytes need 98 characters, so they never
        // fit.
        case 0: bytes.resize(1 + below(33), 0x55); break;   // 33 bytes do not fit
        case 1: break;                                     // the same again
        default:
            // Up to three random bytes changed, F0 and F7 included: SendToDevices sends any bytes
            // as they are.
            for (size_t n = below(4); n > 0; --n)
                bytes[below(bytes.size())] = static_cast<uint8_t>(random());
            break;
        }
        if (below(10) == 0)
            message->GetBytesToWrite()[below(96)] = static_cast<uint8_t>('!' + below(90));
        const std::string before = message->GetText();
        ASSERT_TRUE(Output().SendToDevices(bytes));
        manager.ClearChanges();
        manager.Flush();
        // A message that does not fit leaves the text as it is.
        shown = bytes.size() <= 32 ? Shown(ToHex(bytes)) : before;
        ASSERT_EQ(message->GetText(), shown);
        // Listed exactly when the flush changed the text.
        EXPECT_EQ(manager.GetChangeList().size(), before != shown ? 1u : 0u);
    }
}

// ---------------------------------------------------------------------------------------------
// Receiving

TEST_F(CPortTest, ReceivePath)
{
    struct Case
    {
        const char* name;
        const char* bytes;
        std::vector<std::string> heard;
        bool thru;
        // Expected level, pan and cc[7] after the message; cases that leave them out expect zero.
        int32_t level = 0, pan = 0;
        int32_t cc7 = 0;
        bool viewsRefreshed = false;
    };
    const char* identityRequest = "F0 7E 10 06 01 F7";
    // The data set with checksum 6C instead of 6D is dropped, as are 7Fh and any device ID other
    // than 10h, and a model ID of another value or length. Only data sets reach the listener. A
    // data set outside the model is heard and forwarded but changes no value. Universal messages
    // other than the identity request are heard as long messages and forwarded; active sensing is
    // forwarded but not heard. Control 7 on channel 1 sets cc[7] to 64h = 100.
    const Case cases[] = {
        {"data set", kDataSet, {std::string("dt1 ") + kDataSet}, true, 0x41, 0x42, 0, true},
        {"wrong checksum", "F0 41 10 00 00 3C 12 10 00 00 00 41 42 6C F7", {}, false},
        {"broadcast device ID", "F0 41 7F 00 00 3C 12 10 00 00 00 41 42 6D F7", {}, false},
        {"other device ID", "F0 41 11 00 00 3C 12 10 00 00 00 41 42 6D F7", {}, false},
        {"other model ID", "F0 41 10 00 00 3D 12 10 00 00 00 41 42 6D F7", {}, false},
        {"shorter model ID", "F0 41 10 00 3C 12 10 00 00 00 41 42 6D F7", {}, false},
        {"data request", "F0 41 10 00 00 3C 11 10 00 00 00 00 00 00 02 6E F7", {}, false},
        {"other command", "F0 41 10 00 00 3C 13 10 00 00 00 41 42 6D F7", {}, false},
        {"data set too short to parse", "F0 41 10 00 00 3C 12 10 00 F7", {}, false},
        {"data set with a status byte inside", "F0 41 10 00 00 3C 12 10 00 00 00 C1 42 6D F7", {}, false},
        {"data set outside the model", "F0 41 10 00 00 3C 12 20 00 00 00 41 42 5D F7",
         {"dt1 F0 41 10 00 00 3C 12 20 00 00 00 41 42 5D F7"}, true},
        {"identity request", identityRequest, {}, false},
        {"universal of three bytes", "F0 7E F7", {"long F0 7E F7"}, true},
        {"universal of five bytes", "F0 7E 10 06 F7", {"long F0 7E 10 06 F7"}, true},
        {"universal real-time", "F0 7F 7F 04 01 00 7F F7", {"long F0 7F 7F 04 01 00 7F F7"}, true},
        {"other maker", "F0 43 10 4C 00 00 7E 00 F7", {}, false},
        {"unterminated sysex", "F0 7E 10 06 01", {}, false},
        {"lone F0", "F0", {}, false},
        {"active sensing", "FE", {}, true},
        {"control change", "B0 07 64", {"short B0 07 64"}, true, 0, 0, 100, true},
        {"program change", "C0 05", {"short C0 05"}, true, 0, 0, 0, true},
        {"continuation piece of a long sysex", "41 42 43 44 F7", {}, false},
        {"data byte 80h", "B0 87 40", {}, false},
        {"channel message cut short", "B0 07", {}, false},
        {"channel message too long", "B0 07 40 41", {}, false},
        {"empty", "", {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case gets fresh managers, so values set by one case do not count for the next.
        CreateWired();
        CRecordingViews views;
        CVeyBufferManager::GetInstance().SetViewUpdater(&views);
        Input().OnMessage(Hex(c.bytes));
        CVeyBufferManager::GetInstance().SetViewUpdater(nullptr);

        EXPECT_EQ(m_listener.heard, c.heard);
        // Round-tripped through Hex so the expected text has the recorder's spacing.
        EXPECT_EQ(m_thru.sent, c.thru ? std::vector<std::string>{ToHex(Hex(c.bytes))} : std::vector<std::string>{});
        EXPECT_EQ(Number("fm.common.level"), c.level);
        EXPECT_EQ(Number("fm.common.pan"), c.pan);
        EXPECT_EQ(Number("ms.ch[0].cc[7]"), c.cc7);
        EXPECT_EQ(!views.updates.empty(), c.viewsRefreshed);
        // Received data is never sent back, and the thru output's last message stays its own.
        EXPECT_TRUE(m_out.sent.empty());
        EXPECT_TRUE(CVeyMidiOutputs::GetInstance().Find("thru")->GetLastMessage().empty());
        // Received values do not enter the change list, so nothing is sent back to the instrument.
        EXPECT_TRUE(CVeyBufferManager::GetInstance().GetChangeList().empty());

        // Torn down per case, and the recorders cleared, since they outlive the managers.
        TearDown();
        m_thru.sent.clear();
        m_listener.heard.clear();
    }
}

TEST_F(CPortTest, ReceivedDataSetRefreshesTheViewsOfItsValues)
{
    CreateWired();
    CRecordingViews views;
    CVeyBufferManager& manager = CVeyBufferManager::GetInstance();
    manager.SetViewUpdater(&views);
    Input().OnMessage(Hex(kDataSet));
    manager.SetViewUpdater(nullptr);
    // Both values arrive in one update call.
    EXPECT_EQ(views.updates, std::vector<std::string>{"fm.common.level fm.common.pan"});
    EXPECT_TRUE(m_out.sent.empty());
    EXPECT_TRUE(manager.GetChangeList().empty());
}

TEST_F(CPortTest, PortWithAddressSizeThreeSplitsTheSameBytesOtherwise)
{
    CFixtureScript script;
    // With three address bytes, the same message has address 10 00 00 and data 00 41 42. The
    // checksum is unchanged, since it covers the same bytes.
    script.Input().Add("addressSize", "3");
    ASSERT_TRUE(Create(script));
    // 10 00 00 with data 00 41 42: three bytes from address 10 00 00 (packed 40000h).
    CRecordingListener listener;
    Input().SetListener(&listener);
    Input().OnMessage(Hex(kDataSet));
    EXPECT_EQ(listener.heard, std::vector<std::string>{std::string("dt1 ") + kDataSet});
    // 10 00 00 packed is 40000h, not fm's 2000000h, so level stays 0.
    EXPECT_EQ(Number("fm.common.level"), 0);
}

TEST_F(CPortTest, PollDeviceAsksTheServingInputDevice)
{
    class CPolledDevice : public CVeyMidiInDevice
    {
    public:
        explicit CPolledDevice(int& polls) : CVeyMidiInDevice("polled"), m_polls(polls) {}
        void Poll() override { ++m_polls; }

    private:
        int& m_polls;
    };
    CreateWired();
    // The device list is still empty.
    Input().PollDevice();   // no device: nothing
    int polls = 0;
    auto* device = new CPolledDevice(polls);
    // Not deleted here: the device list owns it from now on, and TearDown removes it.
    CVeyMidiInDevices::GetInstance().push_back(device);
    Input().PollDevice();
    EXPECT_EQ(polls, 0) << "the device does not serve the port yet";
    device->AttachPort(&Input());
    // A second attach of the same port is ignored.
    device->AttachPort(&Input());
    EXPECT_EQ(device->GetPorts().size(), 1u);
    Input().PollDevice();
    EXPECT_EQ(polls, 1);

    // Deliver hands the bytes to the ports the device serves, and so on to the input's listener.
    device->Deliver(Hex("B0 07 64"));
    EXPECT_EQ(m_listener.heard, std::vector<std::string>{"short B0 07 64"});
    // DestroyPorts deletes the devices of the lists.
    TearDown();
    EXPECT_TRUE(CVeyMidiInDevices::GetInstance().empty());
}

TEST_F(CPortTest, DestroyPortsUnbindsTheStructs)
{
    CreateWired();
    CVeyStruct* fm = CVeyBufferManager::GetInstance().FindStructOrNull("fm");
    CVeyMidiManager::GetInstance().DestroyPorts();
    EXPECT_TRUE(CVeyMidiInputs::GetInstance().empty());
    EXPECT_TRUE(CVeyMidiOutputs::GetInstance().empty());
    // DestroyPorts also empties the MIDI group of the script definitions.
    EXPECT_TRUE(CVeyScriptDefinitions::GetInstance().GetMidiGroup().IsEmpty());
    EXPECT_EQ(dynamic_cast<CVeyRootStruct*>(fm)->GetMidiOut(), nullptr);
    // A value change after the ports are gone goes nowhere, and the message value link is idle.
    CVeyBufferManager::GetInstance().SetValue(Value("fm.common.level"), 5);
    // With no output bound to fm, the flush has nowhere to send the change and still succeeds.
    EXPECT_TRUE(CVeyBufferManager::GetInstance().Flush());
}

TEST_F(CPortTest, LibrarianPortsWithoutScript)
{
    CVeyMidiManager& manager = CVeyMidiManager::GetInstance();
    // Builds two inputs and two outputs without a script. A second call fails while the ports
    // exist.
    ASSERT_TRUE(manager.CreatePorts(2, 2, "Talvarix", Hex("00 00 3C")));
    EXPECT_FALSE(manager.CreatePorts(1, 1, "again", {}));
    ASSERT_EQ(CVeyMidiInputs::GetInstance().size(), 2u);
    CVeyMidiOut& second = CVeyMidiOutputs::GetInstance()[1];
    EXPECT_EQ(second.GetName(), "Talvarix");
    CRecordingOutDevice device;
    second.AttachDevice(&device);
    // 6094000h = 30h × 200000h + 25h × 4000h, giving address 30 25 00 00. Checksum: 30+25+4F =
    // A4h, leaving 24h, and 80h − 24h = 5Ch.
    EXPECT_TRUE(second.SendRq1(CVeyAddress(0x6094000), CVeyAddress(0x4F)));
    EXPECT_EQ(device.sent, std::vector<std::string>{"F0 41 10 00 00 3C 11 30 25 00 00 00 00 00 4F 5C F7"});
    // The recorder is local to the test, so it is detached before the ports are destroyed.
    second.DetachAllDevices();
    manager.DestroyPorts();
}

// Random and mutated messages through the whole receive path: no crash, and nothing reaches the
// output that serves the model.
TEST_F(CPortTest, ReceiveFuzz)
{
    CreateWired();
    // Fixed seed, so any crash repeats.
    std::mt19937 random(4242);
    const std::vector<ML::Bytes> seeds = {Hex(kDataSet), Hex("F0 7E 10 06 01 F7"), Hex("B0 07 64"), Hex("93 3C 64"),
                                          Hex("F0 41 10 00 00 3C 11 10 00 00 00 00 00 00 02 6E F7")};
    for (int round = 0; round < 3000; ++round)
    {
        ML::Bytes bytes = seeds[random() % seeds.size()];
        const int mutations = static_cast<int>(random() % 4);
        // Zero to three mutations: replace a byte, erase one, or cut the message at a random
        // point. The loop stops once a cut leaves nothing.
        for (int m = 0; m < mutations && !bytes.empty(); ++m)
        {
            const size_t at = random() % bytes.size();
            switch (random() % 3)
            {
            case 0: bytes[at] = static_cast<uint8_t>(random()); break;
            case 1: bytes.erase(bytes.begin() + static_cast<long>(at)); break;
            default: bytes.resize(at); break;
            }
        }
        Input().OnMessage(bytes);
    }
    // Nothing received may come back out through "out", and no value may be left marked as
    // changed.
    EXPECT_TRUE(m_out.sent.empty());
    EXPECT_TRUE(CVeyBufferManager::GetInstance().GetChangeList().empty());
}

// ---------------------------------------------------------------------------------------------
// From script text to the wire and back, with an export through the data-block file writer

namespace
{
// Defines only the blocks, without the display, so "out" has no message value link.
const char* kScript = R"(<?xml version="1.0"?><script>
<structType><type>block</type><name>$name</name><address>$address</address>
<value><type>int1x7</type><name>level</name></value>
<value><type>int1x7</type><name>pan</name></value>
</structType>
<structType><type>root</type><name>$name</name><address>$address</address>
<struct><type>block</type><name>common</name><address>00 00 00 00</address></struct>
<struct><type>block</type><name>tone</name><address>00 00 01 00</address></struct>
</structType>
<struct><type>root</type><name>fm</name><address>10 00 00 00</address></struct>
<midiStruct><name>ms</name></midiStruct>
<midiIn><name>in</name><modelID>00 00 3C</modelID><rootStructRef>fm</rootStructRef><midiStructRef>ms</midiStructRef></midiIn>
<midiOut><name>out</name><modelID>00 00 3C</modelID><rootStructRef>fm</rootStructRef><midiStructRef>ms</midiStructRef></midiOut>
</script>)";

// Hands every system-exclusive event of a file to an input, as an import does.
class CImportReader : public ML::CSmfMemoryReader
{
public:
    CImportReader(const ML::Bytes& image, CVeyMidiIn& input) : ML::CSmfMemoryReader(image), m_input(input) {}

protected:
    // Each system-exclusive event goes to the input as if it came from an instrument; other events
    // are not passed on.
    bool OnSysex(uint32_t, const ML::CSysexView& message) override
    {
        m_input.OnMessage(message.ToBytes());
        return true;
    }

private:
    CVeyMidiIn& m_input;
};
}

TEST_F(CPortTest, ScriptExportAndImport)
{
    // Follows the steps of Create, but the definitions come from the script reader instead of the
    // fixture's lists.
    CVeyScriptDefinitions::GetInstance().Clear();
    ASSERT_TRUE(CVeyScriptReader::GetInstance().ReadText(kScript));
    CVeyBufferManager::RegisterManagerStep();
    CVeyMidiManager::RegisterManagerStep();
    CTraceCapture trace;
    ASSERT_TRUE(VeyCreateManagers());
    EXPECT_EQ(trace.Text(), "");

    CVeyBufferManager& manager = CVeyBufferManager::GetInstance();
    manager.SetValue(Value("fm.common.level"), 0x41);
    manager.SetValue(Value("fm.tone.pan"), 0x42);
    // Cleared so that only the Transmit below writes to the file.
    manager.ClearChanges();

    // Export: the writer is the output's only device while the root transmits itself.
    CVeyDataSmfWriter writer;
    Output().AttachDevice(&writer);
    ASSERT_TRUE(writer.Begin());
    ASSERT_TRUE(writer.BeginTrack());
    // The root transmits each block as one data set. Common sends 41 00 (level, pan) at 10 00 00
    // 00, and tone sends 00 42 at 10 00 01 00. Checksums: 10+41 = 51h gives 2Fh, and 10+01+42 =
    // 53h gives 2Dh.
    ASSERT_TRUE(manager.FindStructOrNull("fm")->Transmit());
    ASSERT_TRUE(writer.EndTrack());
    ASSERT_GT(writer.End(), 0u);
    // The writer is local, so it is detached before the fixture's TearDown.
    Output().DetachAllDevices();

    CRecordingSmfReader events(writer.GetImage());
    ASSERT_TRUE(events.Parse());
    const std::vector<std::string> expected = {
        "header 00 00 00 01 00 60",
        "track 0",
        "sysex 0 F0 41 10 00 00 3C 12 10 00 00 00 41 00 2F F7",
        "sysex 5 F0 41 10 00 00 3C 12 10 00 01 00 00 42 2D F7",
        "meta 0 2F",
    };
    EXPECT_EQ(events.events, expected);
    EXPECT_EQ(MidiCsvOf(writer.GetImage()).size(), 6u);

    // Import into a cleared model: the data sets arrive through the input as from the instrument.
    manager.SetValue(Value("fm.common.level"), 0);
    manager.SetValue(Value("fm.tone.pan"), 0);
    manager.ClearChanges();
    CImportReader import(writer.GetImage(), Input());
    ASSERT_TRUE(import.Parse());
    EXPECT_EQ(Number("fm.common.level"), 0x41);
    EXPECT_EQ(Number("fm.tone.pan"), 0x42);
}
