// The MIDI setup kept in the settings: which device serves which port, the ports' device IDs,
// opening, and the choices a dialog row offers. Over a temporary settings file and the virtual
// backend.
#include "midi/devices/CNormalMidiDeviceFactory.h"
#include "midi/framework/CVeyMidi.h"
#include "midi/framework/CVeyMidiPortLists.h"
#include "midi/framework/CVeyMidiSetup.h"
#include "midi/framework/CVeyMidiSetupState.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/VirtualMidiBackend.h"
#include "tests/midi/framework/PortFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
// Builds one port definition for a fixture script. Every port made here carries the same modelID,
// so ports differ only in their name.
CVeyElementDefinition Port(const std::string& name)
{
    CVeyElementDefinition element;
    element.Add("name", name);
    element.Add("modelID", "00 00 3C");
    return element;
}

// Each test runs against a fresh settings folder and a virtual backend. The backend offers an
// input and an output for each of two devices, "Talvarix" and "Thru Box", which are the names
// passed to AttachInput and AttachOutput and kept in the stored rows.
class MidiSetup : public CPortTest
{
protected:
    void SetUp() override
    {
        SetProfileFolder(m_folder.Path());
        SetVeyMidiDeviceFactory(&CNormalMidiDeviceFactory::GetInstance());
        for (const char* name : {"Talvarix", "Thru Box"})
        {
            m_backend.AddInput(name);
            m_backend.AddOutput(name, nullptr);
        }
    }

    // Devices are closed first, and the messages that closing posts are pumped until none is left.
    // Only then does the base fixture tear down. The device factory and the settings folder are
    // unset last, the reverse of SetUp.
    void TearDown() override
    {
        CVeyMidiSetup::GetInstance().CloseAllDevices();
        while (PumpAllMessages())
        {
        }
        CPortTest::TearDown();
        SetVeyMidiDeviceFactory(nullptr);
        SetProfileFolder("");
    }

    // The librarian's ports: two inputs and two outputs, all named "Talvarix".
    bool CreateTwins()
    {
        CFixtureScript script;
        script.inputs = {Port("Talvarix"), Port("Talvarix")};
        script.outputs = {Port("Talvarix"), Port("Talvarix")};
        return Create(script);
    }

    // Returns "<absent>" for an entry the settings lack, so a missing row can be told apart from
    // one that stores "(none)".
    static std::string Stored(const std::string& entry)
    {
        return GetProfileString("MIDIConnection", entry, "<absent>");
    }

    CTempDir m_folder;
    CVirtualMidiBackend m_backend;
    // Declared after m_backend, so it is built after the backend it points at and destroyed before
    // it.
    CScopedMidiBackend m_scoped{&m_backend};
    CVeyMidiSetup& m_setup = CVeyMidiSetup::GetInstance();
};

TEST_F(MidiSetup, WithoutSettingsNoDeviceIsAttached)
{
    ASSERT_TRUE(Create());
    // With no stored rows, Load leaves every port detached, keeps the input's default device ID
    // 0x10 and opens no device.
    m_setup.Load();
    EXPECT_FALSE(m_setup.IsConnected());
    EXPECT_TRUE(CVeyMidiInDevices::GetInstance().empty());
    EXPECT_EQ(CVeyMidiInputs::GetInstance()[0].GetDeviceId(), 0x10);
    EXPECT_EQ(CVeyMidiSetup::GetShownName(CVeyMidiOutputs::GetInstance()[0]), "(none)");
}

TEST_F(MidiSetup, SavedChoicesComeBackOpened)
{
    ASSERT_TRUE(Create());
    CVeyMidiIn& in = *CVeyMidiInputs::GetInstance().Find("in");
    CVeyMidiOut& out = *CVeyMidiOutputs::GetInstance().Find("out");
    m_setup.AttachInput(in, "Talvarix");
    m_setup.AttachOutput(out, "Talvarix (Unconnected)");
    // Changed before Save, so the stored 17 (0x11) differs from the 16 (0x10) that the input
    // keeps.
    out.SetDeviceId(0x11);
    m_setup.Save();
    EXPECT_EQ(Stored("MIDIIn0"), "in");
    EXPECT_EQ(Stored("MIDIInDevice0"), "Talvarix");
    EXPECT_EQ(Stored("MIDIInVantorMessageDeviceId0"), "16");
    EXPECT_EQ(Stored("MIDIOut0"), "out");
    EXPECT_EQ(Stored("MIDIOutDevice0"), "Talvarix") << "stored without the suffix";
    EXPECT_EQ(Stored("MIDIOutVantorMessageDeviceId0"), "17");
    EXPECT_EQ(Stored("MIDIOutDevice1"), "(none)");

    m_setup.CloseAllDevices();
    // Set back to the default, so the 0x11 checked after Load can only come from the settings.
    out.SetDeviceId(0x10);
    EXPECT_FALSE(m_setup.IsConnected());
    m_setup.Load();
    EXPECT_TRUE(m_setup.IsConnected());
    EXPECT_TRUE(CVeyMidiSetupState::GetInstance().GetState()) << "both devices opened";
    EXPECT_EQ(out.GetDeviceId(), 0x11);
    EXPECT_EQ(CVeyMidiSetup::GetShownName(out), "Talvarix");
}

// Whether the settings choose any device tells a start whether Load will open one (and so ask
// the MIDI systems for their ports) before it runs.
TEST_F(MidiSetup, ChoosesAnyDeviceTellsWhetherLoadOpensADevice)
{
    ASSERT_TRUE(Create());
    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> stored;
        bool chosen;
    } cases[] = {
        {"no settings", {}, false},
        {"none for every port", {{"MIDIInDevice0", "(none)"}, {"MIDIOutDevice0", "(none)"}}, false},
        {"an input", {{"MIDIInDevice0", "Talvarix"}, {"MIDIOutDevice0", "(none)"}}, true},
        {"an output", {{"MIDIInDevice0", "(none)"}, {"MIDIOutDevice0", "Thru Box"}}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh settings file, which is removed when the iteration ends. After
        // the loop, the fixture's own folder is restored.
        const CTempDir settings;
        SetProfileFolder(settings.Path());
        for (const auto& [entry, value] : c.stored)
            WriteProfileString("MIDIConnection", entry, value);
        // ChoosesAnyDevice only reads the stored rows, so it is checked before Load. A row holding
        // "(none)" counts as no choice.
        EXPECT_EQ(m_setup.ChoosesAnyDevice(), c.chosen);
        m_setup.Load();
        EXPECT_EQ(!CVeyMidiInDevices::GetInstance().empty() || !CVeyMidiOutDevices::GetInstance().empty(), c.chosen);
        // Closing leaves no device behind, so the next case's emptiness check starts clean.
        m_setup.CloseAllDevices();
    }
    SetProfileFolder(m_folder.Path());
}

TEST_F(MidiSetup, StoredRowsApplyOnlyToPortsOfTheirName)
{
    ASSERT_TRUE(Create());
    // Index 0 names a port the script no longer has; "out" sits at index 0 now.
    WriteProfileString("MIDIConnection", "MIDIOut0", "old port");
    WriteProfileString("MIDIConnection", "MIDIOutDevice0", "Talvarix");
    WriteProfileString("MIDIConnection", "MIDIOut1", "out");
    WriteProfileString("MIDIConnection", "MIDIOutDevice1", "Thru Box");
    // Rows are matched by the port name they store, not by their index. Row 0's "old port" matches
    // no port, so its "Talvarix" is skipped. Row 1 names "out" and gives it "Thru Box", so exactly
    // one output device is opened.
    m_setup.Load();
    CVeyMidiOut& out = *CVeyMidiOutputs::GetInstance().Find("out");
    EXPECT_EQ(CVeyMidiSetup::GetSettingName(out), "Thru Box");
    EXPECT_EQ(CVeyMidiOutDevices::GetInstance().size(), 1u);
}

TEST_F(MidiSetup, OnlyDataBytesAreTakenAsDeviceIds)
{
    ASSERT_TRUE(Create());
    const struct
    {
        const char* stored;
        uint8_t expected;
    } cases[] = {
        {"16", 0x10}, {"0", 0x00}, {"127", 0x7F},
        {"128", 0x10}, {"200", 0x10}, {"255", 0x10}, {"-1", 0x10}, {"65552", 0x10},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        // Reset before each case, so a rejected stored value shows up as the 0x10 left in place.
        CVeyMidiInputs::GetInstance()[0].SetDeviceId(0x10);
        // The row names "in", so it applies to the input at index 0.
        WriteProfileString("MIDIConnection", "MIDIIn0", "in");
        // Only 0 to 127 are taken. "128" reads back as 0x10, not 0x00 or 0x80, which shows that
        // values beyond a data byte are refused rather than masked.
        WriteProfileString("MIDIConnection", "MIDIInVantorMessageDeviceId0", c.stored);
        m_setup.Load();
        EXPECT_EQ(CVeyMidiInputs::GetInstance()[0].GetDeviceId(), c.expected);
    }
}

TEST_F(MidiSetup, PortsOfOneNameKeepTheirOwnRows)
{
    ASSERT_TRUE(CreateTwins());
    CVeyMidiInputs& inputs = CVeyMidiInputs::GetInstance();
    CVeyMidiOutputs& outputs = CVeyMidiOutputs::GetInstance();
    m_setup.AttachInput(inputs[0], "Talvarix");
    m_setup.AttachInput(inputs[1], "Thru Box");
    m_setup.AttachOutput(outputs[0], "Talvarix");
    m_setup.AttachOutput(outputs[1], "Thru Box");
    // Only the second same-named input gets its own ID, and it is reset after Save. Load must
    // therefore restore 0x1F to that port and not to its namesake.
    inputs[1].SetDeviceId(0x1F);
    m_setup.Save();
    m_setup.CloseAllDevices();
    inputs[1].SetDeviceId(0x10);

    m_setup.Load();
    EXPECT_EQ(CVeyMidiSetup::GetSettingName(inputs[0]), "Talvarix");
    EXPECT_EQ(CVeyMidiSetup::GetSettingName(inputs[1]), "Thru Box");
    EXPECT_EQ(CVeyMidiSetup::GetSettingName(outputs[0]), "Talvarix");
    EXPECT_EQ(CVeyMidiSetup::GetSettingName(outputs[1]), "Thru Box");
    EXPECT_EQ(outputs[0].GetDevices().size(), 1u) << "the instrument's output does not also feed the Thru box";
    EXPECT_EQ(inputs[0].GetDeviceId(), 0x10);
    EXPECT_EQ(inputs[1].GetDeviceId(), 0x1F);
    // Saving again after Load must write back the per-index rows that Load restored.
    m_setup.Save();
    EXPECT_EQ(Stored("MIDIOutDevice1"), "Thru Box") << "the second row's choice survives another save";
}

TEST_F(MidiSetup, ChoicesListPresentDevicesNoneAndAnAbsentChoice)
{
    ASSERT_TRUE(Create());
    CVeyMidiOut& out = *CVeyMidiOutputs::GetInstance().Find("out");
    // "Gone" is offered by no backend port, so it is listed last, with the suffix, after the
    // present devices and "(none)".
    m_setup.AttachOutput(out, "Gone");
    m_setup.OpenAllDevices();
    EXPECT_EQ(m_setup.GetOutputChoices(out),
              (std::vector<std::string>{"Talvarix", "Thru Box", "(none)", "Gone (Unconnected)"}));
    m_setup.CloseAllDevices();
    // Once devices are closed, even a device the backend offers is appended with the suffix,
    // because the attached output has not opened it.
    m_setup.AttachOutput(out, "Talvarix");
    EXPECT_EQ(m_setup.GetOutputChoices(out), (std::vector<std::string>{"Talvarix", "Thru Box", "(none)", "Talvarix (Unconnected)"}))
        << "a device not opened yet shows as unconnected";
}

TEST_F(MidiSetup, ShownDeviceIdsAreOneBasedAndChecked)
{
    const struct
    {
        const char* text;
        bool accepted;
        uint8_t id;
    } cases[] = {
        {"17", true, 0x10}, {"32", true, 0x1F}, {"16", false, 0}, {"33", false, 0},
        {"", false, 0}, {"0", false, 0}, {"17x", false, 0}, {"abc", false, 0},
    };
    // Shown IDs count from 1. "17" gives 0x10 and "32" gives 0x1F inside 16 to 31, while "16" and
    // "33" fall just outside. Empty text, zero and text with letters are refused.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // 0x55 marks an untouched result: a rejected text must leave id as it was.
        uint8_t id = 0x55;
        EXPECT_EQ(CVeyMidiSetup::ParseShownDeviceId(c.text, 16, 31, id), c.accepted);
        EXPECT_EQ(id, c.accepted ? c.id : 0x55);
    }
    uint8_t id = 0x55;
    // "200" becomes 199, which lies inside the given range of 0 to 255, yet it is refused because
    // it exceeds 127.
    EXPECT_FALSE(CVeyMidiSetup::ParseShownDeviceId("200", 0, 255, id)) << "never beyond a data byte";
}
}
