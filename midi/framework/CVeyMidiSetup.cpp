/*
 * Binds the script's MIDI ports to devices and keeps those choices in the settings profile. Load
 * reads one row of keys per port index and matches each row to a port by its stored name. It then
 * sets that port's device ID, attaches the named device and opens every device. Save writes the
 * rows back from the ports' current devices. Devices are found by name in the process-wide device
 * lists and made through the device factory on first use, so Load, Save and the dialog choices all
 * work from the same lists.
 */
#include "midi/framework/CVeyMidiSetup.h"

#include "midi/framework/CVeyMidi.h"
#include "midi/framework/CVeyMidiDeviceFactory.h"
#include "midi/framework/CVeyMidiInDevice.h"
#include "midi/framework/CVeyMidiPortLists.h"
#include "midi/framework/CVeyMidiSetupState.h"
#include "toolkit/gt/Format.h"
#include "toolkit/gt/IniProfile.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Builds the key of one row field: Key("InDevice", 2) formats "InDevice2" and then, through
// kKeyFormat, "MIDIConnection/MIDIInDevice2".
std::string Key(const char* name, size_t index)
{
    std::string entry;
    GT::Format(entry, "%s%d", name, static_cast<int>(index));
    std::string key;
    GT::Format(key, CVeyMidiSetup::kKeyFormat, entry.c_str());
    return key;
}

// The port a stored row belongs to: the port at the row's own index when its name matches, so
// that two ports of one name keep their rows apart; otherwise the first port of that name that
// no earlier row has taken.
template <class TList, class TPort>
TPort* MatchPort(TList& ports, size_t index, const std::string& name, std::vector<const TPort*>& matched)
{
    // A port already given to an earlier row is skipped, so each port takes at most one row.
    auto isTaken = [&](const TPort* port) { return std::find(matched.begin(), matched.end(), port) != matched.end(); };
    // With ports A, B, A and stored rows B, A, A: row 0 finds no B at index 0 and takes port 1;
    // row 1 finds B at index 1 and takes port 0; row 2 takes port 2 at its own index.
    if (index < ports.size() && ports[index].GetName() == name && !isTaken(&ports[index]))
        return &ports[index];
    for (TPort& port : ports)
        if (port.GetName() == name && !isTaken(&port))
            return &port;
    return nullptr;
}

// The 0 to 7Fh range of a MIDI data byte; an integer read from the profile can hold anything.
bool IsDataByte(int32_t value)
{
    return value >= 0 && value <= 0x7F;
}
}

CVeyMidiSetup& CVeyMidiSetup::GetInstance()
{
    static CVeyMidiSetup setup;
    return setup;
}

CVeyMidiInDevice* CVeyMidiSetup::GetInputDevice(const std::string& shownName)
{
    // The shown name may carry a display suffix, so both the lookup and the factory get the bare
    // device name.
    const std::string name = VeyMidiStripDisplayName(shownName);
    CVeyMidiInDevices& devices = CVeyMidiInDevices::GetInstance();
    if (CVeyMidiInDevice* device = devices.Find(name))
        return device;
    IVeyMidiDeviceFactory* factory = GetVeyMidiDeviceFactory();
    CVeyMidiInDevice* device = factory ? factory->CreateInputDevice(name) : nullptr;
    // Added to the list, so the next request for this name returns this device instead of making
    // another.
    if (device)
        devices.push_back(device);
    return device;
}

CVeyMidiOutDevice* CVeyMidiSetup::GetOutputDevice(const std::string& shownName)
{
    const std::string name = VeyMidiStripDisplayName(shownName);
    CVeyMidiOutDevices& devices = CVeyMidiOutDevices::GetInstance();
    if (CVeyMidiOutDevice* device = devices.Find(name))
        return device;
    IVeyMidiDeviceFactory* factory = GetVeyMidiDeviceFactory();
    CVeyMidiOutDevice* device = factory ? factory->CreateOutputDevice(name) : nullptr;
    if (device)
        devices.push_back(device);
    return device;
}

void CVeyMidiSetup::AttachInput(CVeyMidiIn& port, const std::string& shownName)
{
    // The "(none)" choice leaves the port without a device; nothing is looked up or made.
    if (shownName == kVeyMidiNoDevice)
        return;
    // An input device holds the ports it serves, while an output port holds its devices;
    // GetDeviceOf follows the same split.
    if (CVeyMidiInDevice* device = GetInputDevice(shownName))
        device->AttachPort(&port);
}

void CVeyMidiSetup::AttachOutput(CVeyMidiOut& port, const std::string& shownName)
{
    if (shownName == kVeyMidiNoDevice)
        return;
    if (CVeyMidiOutDevice* device = GetOutputDevice(shownName))
        port.AttachDevice(device);
}

CVeyMidiInDevice* CVeyMidiSetup::GetDeviceOf(const CVeyMidiIn& port)
{
    // Found by asking each input device whether it serves the port; when several do, the first in
    // the list wins.
    for (CVeyMidiInDevice* device : CVeyMidiInDevices::GetInstance())
        if (device->Serves(&port))
            return device;
    return nullptr;
}

CVeyMidiOutDevice* CVeyMidiSetup::GetDeviceOf(const CVeyMidiOut& port)
{
    // An output may hold several devices; the first one attached is the one shown and saved.
    return port.GetDevices().empty() ? nullptr : port.GetDevices().front();
}

std::string CVeyMidiSetup::GetSettingName(const CVeyMidiIn& port)
{
    CVeyMidiInDevice* device = GetDeviceOf(port);
    return device ? device->GetName() : kVeyMidiNoDevice;
}

std::string CVeyMidiSetup::GetSettingName(const CVeyMidiOut& port)
{
    CVeyMidiOutDevice* device = GetDeviceOf(port);
    return device ? device->GetName() : kVeyMidiNoDevice;
}

std::string CVeyMidiSetup::GetShownName(const CVeyMidiIn& port)
{
    CVeyMidiInDevice* device = GetDeviceOf(port);
    return device ? VeyMidiDisplayName(*device) : kVeyMidiNoDevice;
}

std::string CVeyMidiSetup::GetShownName(const CVeyMidiOut& port)
{
    CVeyMidiOutDevice* device = GetDeviceOf(port);
    return device ? VeyMidiDisplayName(*device) : kVeyMidiNoDevice;
}

bool CVeyMidiSetup::IsConnected() const
{
    CVeyMidiInputs& inputs = CVeyMidiInputs::GetInstance();
    CVeyMidiOutputs& outputs = CVeyMidiOutputs::GetInstance();
    // Only the first port of each list is checked; a script without inputs or outputs is never
    // connected.
    return !inputs.empty() && !outputs.empty() && GetDeviceOf(inputs[0]) && GetDeviceOf(outputs[0]);
}

bool CVeyMidiSetup::OpenAllDevices()
{
    bool allOpen = true;
    // Open runs before the &&, so every device is still tried after a failure. The loop walks a
    // copy of the list, so a change to the list inside Open does not disturb it.
    for (CVeyMidiInDevice* device : std::vector<CVeyMidiInDevice*>(CVeyMidiInDevices::GetInstance()))
        allOpen = device->Open() && allOpen;
    for (CVeyMidiOutDevice* device : std::vector<CVeyMidiOutDevice*>(CVeyMidiOutDevices::GetInstance()))
        allOpen = device->Open() && allOpen;
    return allOpen;
}

void CVeyMidiSetup::CloseAllDevices()
{
    // Outputs keep pointers to their devices, so they let go of them before the devices are
    // deleted.
    for (CVeyMidiOut& output : CVeyMidiOutputs::GetInstance())
        output.DetachAllDevices();
    CVeyMidiInDevices::GetInstance().DeleteAll();
    CVeyMidiOutDevices::GetInstance().DeleteAll();
}

void CVeyMidiSetup::Load()
{
    // Every device goes first, so a port whose row is missing or unmatched ends with no device.
    CloseAllDevices();
    GT::IProfile& profile = *GT::CIniProfile::GetProfile();

    CVeyMidiInputs& inputs = CVeyMidiInputs::GetInstance();
    std::vector<const CVeyMidiIn*> matchedInputs;
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        // Defaults: a missing row names the port at its own index, chooses "(none)" and keeps the
        // port's device ID.
        const std::string name = profile.GetString(Key("In", i), inputs[i].GetName());
        const std::string device = profile.GetString(Key("InDevice", i), kVeyMidiNoDevice);
        const int32_t deviceId = profile.GetInt(Key("InVantorMessageDeviceId", i), inputs[i].GetDeviceId());
        CVeyMidiIn* port = MatchPort<CVeyMidiInputs, CVeyMidiIn>(inputs, i, name, matchedInputs);
        if (!port)
            continue;
        // Recorded before attaching, so a later row of the same name moves on to the next free
        // port of that name.
        matchedInputs.push_back(port);
        // Only a data byte can go out as the device ID of a message; anything else keeps the port's.
        if (IsDataByte(deviceId))
            port->SetDeviceId(static_cast<uint8_t>(deviceId));
        AttachInput(*port, device);
    }

    CVeyMidiOutputs& outputs = CVeyMidiOutputs::GetInstance();
    std::vector<const CVeyMidiOut*> matchedOutputs;
    for (size_t i = 0; i < outputs.size(); ++i)
    {
        const std::string name = profile.GetString(Key("Out", i), outputs[i].GetName());
        const std::string device = profile.GetString(Key("OutDevice", i), kVeyMidiNoDevice);
        const int32_t deviceId = profile.GetInt(Key("OutVantorMessageDeviceId", i), outputs[i].GetDeviceId());
        CVeyMidiOut* port = MatchPort<CVeyMidiOutputs, CVeyMidiOut>(outputs, i, name, matchedOutputs);
        if (!port)
            continue;
        matchedOutputs.push_back(port);
        if (IsDataByte(deviceId))
            port->SetDeviceId(static_cast<uint8_t>(deviceId));
        AttachOutput(*port, device);
    }

    // Stored silently: a load shows no message, whatever the result.
    CVeyMidiSetupState::GetInstance().SetStateSilently(OpenAllDevices());
}

bool CVeyMidiSetup::ChoosesAnyDevice() const
{
    GT::IProfile& profile = *GT::CIniProfile::GetProfile();
    const auto chosen = [&profile](const char* key, size_t index) {
        // A missing key reads as "(none)", so only a row that names a device counts.
        return profile.GetString(Key(key, index), kVeyMidiNoDevice) != kVeyMidiNoDevice;
    };
    for (size_t i = 0; i < CVeyMidiInputs::GetInstance().size(); ++i)
        if (chosen("InDevice", i))
            return true;
    for (size_t i = 0; i < CVeyMidiOutputs::GetInstance().size(); ++i)
        if (chosen("OutDevice", i))
            return true;
    return false;
}

void CVeyMidiSetup::Save()
{
    GT::IProfile& profile = *GT::CIniProfile::GetProfile();
    CVeyMidiInputs& inputs = CVeyMidiInputs::GetInstance();
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        // Rows are written by current index together with the port's name, so Load can find the
        // port again after the script reorders its ports.
        profile.SetString(Key("In", i), inputs[i].GetName());
        // A port without a device writes "(none)", which Load reads back as no device.
        profile.SetString(Key("InDevice", i), GetSettingName(inputs[i]));
        profile.SetInt(Key("InVantorMessageDeviceId", i), inputs[i].GetDeviceId());
    }
    CVeyMidiOutputs& outputs = CVeyMidiOutputs::GetInstance();
    for (size_t i = 0; i < outputs.size(); ++i)
    {
        profile.SetString(Key("Out", i), outputs[i].GetName());
        profile.SetString(Key("OutDevice", i), GetSettingName(outputs[i]));
        profile.SetInt(Key("OutVantorMessageDeviceId", i), outputs[i].GetDeviceId());
    }
}

std::vector<std::string> CVeyMidiSetup::GetInputChoices(const CVeyMidiIn& port)
{
    IVeyMidiDeviceFactory* factory = GetVeyMidiDeviceFactory();
    std::vector<std::string> choices;
    if (factory)
        choices = factory->GetInputNames();
    // "(none)" always follows the factory's names; without a factory it is the only choice besides
    // the port's own.
    choices.push_back(kVeyMidiNoDevice);
    const std::string shown = GetShownName(port);
    // Added only when absent. A port on a device the factory no longer lists still shows its
    // choice, and a port on "(none)" gets no second "(none)".
    if (std::find(choices.begin(), choices.end(), shown) == choices.end())
        choices.push_back(shown);
    return choices;
}

std::vector<std::string> CVeyMidiSetup::GetOutputChoices(const CVeyMidiOut& port)
{
    IVeyMidiDeviceFactory* factory = GetVeyMidiDeviceFactory();
    std::vector<std::string> choices;
    if (factory)
        choices = factory->GetOutputNames();
    choices.push_back(kVeyMidiNoDevice);
    const std::string shown = GetShownName(port);
    if (std::find(choices.begin(), choices.end(), shown) == choices.end())
        choices.push_back(shown);
    return choices;
}

bool CVeyMidiSetup::ParseShownDeviceId(const std::string& text, int lowest, int highest, uint8_t& deviceId)
{
    // strtol would consume nothing from an empty text and leave end on its terminator, so the end
    // check alone would not refuse it.
    if (text.empty())
        return false;
    char* end = nullptr;
    const long shown = std::strtol(text.c_str(), &end, 10);
    // The whole text must be the number, so "12a" fails at 'a'. With lowest 0 and highest 127,
    // "17" passes and stores ID 16, while "0" and "129" fail the range; with highest 200, "150"
    // fails because 149 is no data byte.
    if (!end || *end != '\0' || shown < lowest + 1L || shown > highest + 1L || !IsDataByte(static_cast<int32_t>(shown - 1)))
        return false;
    deviceId = static_cast<uint8_t>(shown - 1);
    return true;
}
