#include "midi/devices/CMidiOutDevice.h"

#include "midi/framework/CVeyMidiInDevice.h"
#include "midi/framework/CVeyMidiSetupState.h"
#include "midi/ml/CShortMessage.h"

CMidiOutDevice::CMidiOutDevice(const std::string& name) : CVeyMidiOutDevice(name)
{
}

CMidiOutDevice::~CMidiOutDevice()
{
    ML::COut::Close();
}

inline bool CMidiOutDevice::Reopen()
{
    if (ML::COut::IsOpen())
        return true;
    ML::COut::Close();
    return ML::COut::Open(GetName());
}

bool CMidiOutDevice::Open()
{
    return Reopen();
}

bool CMidiOutDevice::IsOpen()
{
    return ML::COut::IsOpen();
}

bool CMidiOutDevice::Send(const std::vector<uint8_t>& bytes)
{
    // Every send opens again what has closed (a device unplugged and back). Indexed, as opening
    // may change the lists; this device's own answer is kept rather than asked for twice.
    bool allOpen = true;
    int selfOpen = -1;
    // The lists are the program's singletons: found once.
    static const CVeyMidiInDevices& inputs = CVeyMidiInDevices::GetInstance();
    for (size_t i = 0; i < inputs.size(); ++i)
        allOpen = inputs[i]->Open() && allOpen;
    static const CVeyMidiOutDevices& outputs = CVeyMidiOutDevices::GetInstance();
    for (size_t i = 0; i < outputs.size(); ++i)
    {
        CVeyMidiOutDevice* device = outputs[i];
        if (device == this)
        {
            selfOpen = Reopen() ? 1 : 0;
            allOpen = selfOpen == 1 && allOpen;
        }
        else
            allOpen = device->Open() && allOpen;
    }
    CVeyMidiSetupState::GetInstance().SetState(allOpen);

    if (bytes.empty() || !(selfOpen < 0 ? IsOpen() : selfOpen == 1))
        return false;
    if (bytes.front() == 0xF0)
        return SendLong(bytes);
    // A byte below 80h is no status: nothing to send.
    if (bytes.front() < 0x80)
        return false;
    return SendShort(ML::CShortMessage(bytes).Pack());
}
